#include "engine/render/FontAtlas.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include "engine/core/BuildPaths.h"
#include "engine/core/World.h"

namespace engine {

std::string fontPath(bool bold) {
    const World* world = World::currentOrNull();
    std::string folder = world ? world->options().assetDir : std::string(builtAssetDir());
    return folder + "/" + (bold ? kFontBoldFile : kFontRegularFile);
}

std::vector<std::vector<std::uint32_t>> splitLines(const std::string& s) {
    std::vector<std::vector<std::uint32_t>> lines(1);
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = '?';
        std::size_t len = 1;
        if (c < 0x80) cp = c;
        else if ((c >> 5) == 0x6) { len = 2; cp = c & 0x1f; }
        else if ((c >> 4) == 0xe) { len = 3; cp = c & 0x0f; }
        else if ((c >> 3) == 0x1e) { len = 4; cp = c & 0x07; }
        else len = 0;
        bool ok = len > 0 && i + len <= s.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 0x2) ok = false;
            else cp = (cp << 6) | (cc & 0x3f);
        }
        if (!ok) { cp = '?'; len = 1; }
        i += len;
        if (cp == '\n') { lines.emplace_back(); continue; }
        if (cp == '\r') continue;
        lines.back().push_back(cp);
    }
    return lines;
}

bool FontAtlas::load(const std::string& path, int emPixels, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "font " + path + " cannot be read";
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string ttf = buffer.str();
    const auto* data = reinterpret_cast<const unsigned char*>(ttf.data());
    stbtt_fontinfo info;
    if (ttf.empty() || !stbtt_InitFont(&info, data, stbtt_GetFontOffsetForIndex(data, 0))) {
        error = "font " + path + " is not a TrueType font";
        return false;
    }
    const float em = static_cast<float>(std::max(emPixels, 4));
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    float unit = stbtt_ScaleForMappingEmToPixels(&info, em) / em;   // font units to em units
    ascent_ = asc * unit;
    descent_ = desc * unit;
    lineHeight_ = (asc - desc + gap) * unit;

    struct Range { int first, count; };
    const Range ranges[] = {{32, 95}, {160, 96}};   // printable ASCII, Latin-1
    std::vector<stbtt_packedchar> packed(256);
    // Start from the smallest square that can hold the glyphs (each about 0.8 em square with its
    // padding), so the packer does not rasterise most of them into a square too small first.
    int first = 64;
    const double need = 191.0 * (0.8 * em + 2) * (0.8 * em + 2);
    while (first < 4096 && static_cast<double>(first) * first < need) first *= 2;
    for (int size = first; size <= 4096; size *= 2) {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size);
        stbtt_pack_context pack;
        if (!stbtt_PackBegin(&pack, pixels.data(), size, size, 0, 2, nullptr)) break;
        bool ok = true;
        for (const Range& r : ranges)
            ok = ok && stbtt_PackFontRange(&pack, data, 0, STBTT_POINT_SIZE(em), r.first, r.count, &packed[r.first]);
        stbtt_PackEnd(&pack);
        if (!ok) continue;
        width_ = height_ = size;
        coverage_ = std::move(pixels);
        glyphs_.assign(256, Glyph{});
        for (const Range& r : ranges)
            for (int cp = r.first; cp < r.first + r.count; ++cp) {
                float x = 0, y = 0;
                stbtt_aligned_quad q;
                stbtt_GetPackedQuad(packed.data(), size, size, cp, &x, &y, &q, 0);
                Glyph& g = glyphs_[cp];
                g.x0 = q.x0 / em;
                g.x1 = q.x1 / em;
                g.y0 = -q.y1 / em;
                g.y1 = -q.y0 / em;
                g.u0 = q.s0;
                g.v0 = q.t1;
                g.u1 = q.s1;
                g.v1 = q.t0;
                g.advance = x / em;
                g.present = true;
            }
        return true;
    }
    error = "font " + path + " does not fit an atlas at " + std::to_string(emPixels) + " pixels per em";
    return false;
}

const FontAtlas::Glyph& FontAtlas::glyphFor(std::uint32_t cp) const {
    static const Glyph kNone{};
    if (cp == '\t') cp = ' ';
    if (cp < glyphs_.size() && glyphs_[cp].present) return glyphs_[cp];
    if (glyphs_.size() > '?' && glyphs_['?'].present) return glyphs_['?'];
    return kNone;
}

float FontAtlas::lineWidth(const std::vector<std::uint32_t>& line) const {
    float w = 0;
    for (std::uint32_t cp : line) w += glyphFor(cp).advance;
    return w;
}

Vec2 FontAtlas::measure(const std::string& utf8) const {
    auto lines = splitLines(utf8);
    float w = 0;
    for (const auto& l : lines) w = std::max(w, lineWidth(l));
    return {w, ascent_ - descent_ + static_cast<float>(lines.size() - 1) * lineHeight_};
}

void FontAtlas::layout(const std::string& utf8, TextAnchor anchor, std::vector<GlyphQuad>& out) const {
    auto lines = splitLines(utf8);
    int column = static_cast<int>(anchor) % 3;   // left, centre, right
    int row = static_cast<int>(anchor) / 3;      // upper, middle, lower
    float block = ascent_ - descent_ + static_cast<float>(lines.size() - 1) * lineHeight_;
    float top = row == 0 ? 0 : row == 1 ? block * 0.5f : block;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        float w = lineWidth(lines[i]);
        float x = column == 0 ? 0 : column == 1 ? -w * 0.5f : -w;
        float baseline = top - ascent_ - static_cast<float>(i) * lineHeight_;
        for (std::uint32_t cp : lines[i]) {
            const Glyph& g = glyphFor(cp);
            if (g.x1 > g.x0 && g.y1 > g.y0)
                out.push_back({x + g.x0, baseline + g.y0, x + g.x1, baseline + g.y1, g.u0, g.v0, g.u1, g.v1});
            x += g.advance;
        }
    }
}

}  // namespace engine
