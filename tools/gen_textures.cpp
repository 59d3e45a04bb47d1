// Writes the missions screen's pictures as PNG files: gen_textures <output-dir> -> <output-dir>/textures/.
//
//   missions_background  1024 x 512: dusk sky over a mountain ridge, a faint radar grid, two jet
//                        silhouettes and the title "MISSIONS" in stencil letters; stretched over the
//                        whole screen, so nothing in it depends on the screen's shape
//   check_mark           64 x 64: a green tick with a dark outline on a transparent ground
//
// Every picture is drawn from shapes with 4 x 4 supersampling and fixed hashes, so every build writes
// the same bytes. Exit codes: 2 = wrong command line, 1 = a folder or file cannot be written.
//
// Sections: image helpers · the pictures · writing files.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_WINDOWS_UTF8 0
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

// ------------------------------------------------------------------------------------- image helpers

struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;
};

Rgba rgb(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
Rgba mix(const Rgba& x, const Rgba& y, double t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

class Image {
public:
    Image(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h) {}
    int width() const { return w_; }
    int height() const { return h_; }
    Rgba& at(int x, int y) { return px_[static_cast<size_t>(y) * w_ + x]; }

    // Paints `color` over the picture where `coverage(x, y)` says so (0..1 at a point in pixel units,
    // y down), averaged over 4 x 4 samples per pixel: source-over blending.
    void paint(const Rgba& color, const std::function<double(double, double)>& coverage) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                double sum = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx) sum += coverage(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
                const double a = color.a * sum / 16;
                if (a <= 0) continue;
                Rgba& d = at(x, y);
                const double outA = a + d.a * (1 - a);
                if (outA <= 0) continue;
                d.r = (color.r * a + d.r * d.a * (1 - a)) / outA;
                d.g = (color.g * a + d.g * d.a * (1 - a)) / outA;
                d.b = (color.b * a + d.b * d.a * (1 - a)) / outA;
                d.a = outA;
            }
    }

    std::vector<unsigned char> bytes() const {
        std::vector<unsigned char> out(px_.size() * 4);
        auto q = [](double v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
        for (size_t i = 0; i < px_.size(); ++i) {
            out[i * 4 + 0] = q(px_[i].r);
            out[i * 4 + 1] = q(px_[i].g);
            out[i * 4 + 2] = q(px_[i].b);
            out[i * 4 + 3] = q(px_[i].a);
        }
        return out;
    }

private:
    int w_, h_;
    std::vector<Rgba> px_;
};

double distanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
    const double vx = bx - ax, vy = by - ay;
    const double t = std::clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
    return std::hypot(px - (ax + t * vx), py - (ay + t * vy));
}

using Polygon = std::vector<std::array<double, 2>>;

bool insidePolygon(const Polygon& poly, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const auto& a = poly[i];
        const auto& b = poly[j];
        if ((a[1] > y) != (b[1] > y) && x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0]) in = !in;
    }
    return in;
}

// A fixed hash in [0, 1) of an integer, for the ridge's bumps.
double hash01(int i) {
    uint32_t h = static_cast<uint32_t>(i) * 0x9E3779B1u;
    h ^= h >> 15;
    h *= 0x85EBCA77u;
    h ^= h >> 13;
    return static_cast<double>(h & 0xFFFFFF) / 16777216.0;
}

// Smooth value noise along one axis.
double noise1(double x) {
    const int i = static_cast<int>(std::floor(x));
    const double f = x - i, s = f * f * (3 - 2 * f);
    return hash01(i) + (hash01(i + 1) - hash01(i)) * s;
}

// 5 x 7 stencil letters for the title, rows from the top.
const std::array<const char*, 7>* glyph(char c) {
    static const std::array<const char*, 7> kM = {"10001", "11011", "10101", "10101", "10001", "10001", "10001"};
    static const std::array<const char*, 7> kI = {"11111", "00100", "00100", "00100", "00100", "00100", "11111"};
    static const std::array<const char*, 7> kS = {"01111", "10000", "10000", "01110", "00001", "00001", "11110"};
    static const std::array<const char*, 7> kO = {"01110", "10001", "10001", "10001", "10001", "10001", "01110"};
    static const std::array<const char*, 7> kN = {"10001", "11001", "10101", "10011", "10001", "10001", "10001"};
    switch (c) {
        case 'M': return &kM;
        case 'I': return &kI;
        case 'S': return &kS;
        case 'O': return &kO;
        case 'N': return &kN;
        default: return nullptr;
    }
}

// Whether (x, y) lies on a lit cell of `text` set with cells of `cell` pixels from (left, top).
double titleCoverage(const std::string& text, double left, double top, double cell, double x, double y) {
    const double gap = cell * 0.14;   // the stencil's bridges between cells
    const double advance = cell * 6;
    const int letter = static_cast<int>(std::floor((x - left) / advance));
    if (x < left || letter < 0 || letter >= static_cast<int>(text.size())) return 0;
    const auto* g = glyph(text[static_cast<size_t>(letter)]);
    if (!g) return 0;
    const double lx = x - left - letter * advance, ly = y - top;
    const int col = static_cast<int>(std::floor(lx / cell)), row = static_cast<int>(std::floor(ly / cell));
    if (col < 0 || col >= 5 || row < 0 || row >= 7) return 0;
    if ((*g)[static_cast<size_t>(row)][col] != '1') return 0;
    const double cx = lx - col * cell, cy = ly - row * cell;
    return (cx > gap * 0.5 && cx < cell - gap * 0.5 && cy > gap * 0.5 && cy < cell - gap * 0.5) ? 1 : 0;
}

// A jet seen from below, nose toward -y, centred at (cx, cy), `size` pixels long.
Polygon jetSilhouette(double cx, double cy, double size, double turn) {
    const Polygon unit = {{0, -0.50}, {0.06, -0.30}, {0.08, -0.05}, {0.46, 0.16}, {0.46, 0.24}, {0.09, 0.18},
                          {0.08, 0.34}, {0.22, 0.46}, {0.22, 0.50}, {0, 0.46}, {-0.22, 0.50}, {-0.22, 0.46},
                          {-0.08, 0.34}, {-0.09, 0.18}, {-0.46, 0.24}, {-0.46, 0.16}, {-0.08, -0.05}, {-0.06, -0.30}};
    Polygon out;
    const double c = std::cos(turn), s = std::sin(turn);
    for (const auto& p : unit) out.push_back({cx + (p[0] * c - p[1] * s) * size, cy + (p[0] * s + p[1] * c) * size});
    return out;
}

// ------------------------------------------------------------------------------------- the pictures

Image missionsBackground() {
    const int w = 1024, h = 512;
    Image img(w, h);
    // Dusk sky: deep blue at the top, a warm band at the horizon.
    const Rgba top = rgb(0.03, 0.07, 0.15), middle = rgb(0.10, 0.20, 0.33), horizon = rgb(0.55, 0.38, 0.25);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double t = static_cast<double>(y) / (h - 1);
            img.at(x, y) = t < 0.6 ? mix(top, middle, t / 0.6) : mix(middle, horizon, (t - 0.6) / 0.4);
            img.at(x, y).a = 1;
        }

    // A faint radar grid and range rings about the centre of the list.
    const double gx = w * 0.5, gy = h * 0.55;
    img.paint(rgb(0.45, 0.85, 0.75, 0.10), [&](double x, double y) {
        const double r = std::hypot(x - gx, y - gy);
        const bool ring = std::fabs(std::fmod(r, 90.0) - 45.0) > 44.0;
        const bool line = std::fabs(std::fmod(x + 1000, 64.0) - 32.0) > 31.4 || std::fabs(std::fmod(y + 1000, 64.0) - 32.0) > 31.4;
        return (ring || line) ? 1.0 : 0.0;
    });

    // Two ridges: a far hazy one and a near dark one.
    auto ridge = [&](double base, double amplitude, double frequency, int seed) {
        return [=](double x, double y) {
            const double n = 0.55 * noise1(x * frequency + seed) + 0.30 * noise1(x * frequency * 2.3 + seed * 7) +
                             0.15 * noise1(x * frequency * 5.1 + seed * 13);
            return y > base - amplitude * n ? 1.0 : 0.0;
        };
    };
    img.paint(rgb(0.22, 0.24, 0.30, 0.85), ridge(h * 0.86, h * 0.22, 0.012, 3));
    img.paint(rgb(0.06, 0.07, 0.09, 1.0), ridge(h * 0.97, h * 0.16, 0.018, 11));

    // Two jets climbing away on the right.
    const Polygon lead = jetSilhouette(w * 0.90, h * 0.20, 62, 0.55);
    const Polygon wing = jetSilhouette(w * 0.955, h * 0.30, 46, 0.55);
    img.paint(rgb(0.04, 0.05, 0.08, 0.9), [&](double x, double y) { return insidePolygon(lead, x, y) ? 1.0 : 0.0; });
    img.paint(rgb(0.04, 0.05, 0.08, 0.8), [&](double x, double y) { return insidePolygon(wing, x, y) ? 1.0 : 0.0; });

    // The title, centred near the top with a drop shadow: below the strip an advert banner takes
    // (the top 11% of the screen) and above the missions list (from 31% down).
    const std::string title = "MISSIONS";
    const double cell = 8;
    const double width = (title.size() * 6 - 1) * cell;
    const double left = (w - width) * 0.5, topY = h * 0.13;
    img.paint(rgb(0, 0, 0, 0.6), [&](double x, double y) { return titleCoverage(title, left + 4, topY + 4, cell, x, y); });
    img.paint(rgb(0.96, 0.72, 0.20), [&](double x, double y) { return titleCoverage(title, left, topY, cell, x, y); });
    // A thin rule under the title.
    img.paint(rgb(0.96, 0.72, 0.20, 0.8), [&](double x, double y) {
        return (y > topY + 7 * cell + 10 && y < topY + 7 * cell + 13 && x > left && x < left + width) ? 1.0 : 0.0;
    });
    return img;
}

Image checkMark() {
    const int size = 64;
    Image img(size, size);
    // The tick: a short stroke down to the right, then a long one up to the right.
    const double ax = 12, ay = 34, bx = 26, by = 48, cx = 53, cy = 15;
    auto stroke = [&](double thickness) {
        return [=](double x, double y) {
            const double d = std::min(distanceToSegment(x, y, ax, ay, bx, by), distanceToSegment(x, y, bx, by, cx, cy));
            return d < thickness ? 1.0 : 0.0;
        };
    };
    img.paint(rgb(0.02, 0.12, 0.04, 0.95), stroke(8.5));
    img.paint(rgb(0.25, 0.90, 0.30), stroke(5.5));
    img.paint(rgb(0.75, 1.00, 0.70, 0.7), [&](double x, double y) {
        return distanceToSegment(x, y, bx - 1, by - 3, cx - 2, cy + 1) < 1.2 ? 1.0 : 0.0;   // a highlight
    });
    return img;
}

// ------------------------------------------------------------------------------------- writing files

bool writePng(const std::filesystem::path& path, const Image& img) {
    const std::vector<unsigned char> px = img.bytes();
    return stbi_write_png(path.string().c_str(), img.width(), img.height(), 4, px.data(), img.width() * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_textures <output-dir>\n");
        return 2;
    }
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / "textures";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "gen_textures: cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
        return 1;
    }
    struct Picture {
        const char* name;
        Image (*make)();
    };
    const Picture pictures[] = {{"missions_background", missionsBackground}, {"check_mark", checkMark}};
    for (const Picture& p : pictures) {
        const std::filesystem::path path = dir / (std::string(p.name) + ".png");
        if (!writePng(path, p.make())) {
            std::fprintf(stderr, "gen_textures: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    std::printf("gen_textures: %zu textures in %s\n", std::size(pictures), dir.string().c_str());
    return 0;
}
