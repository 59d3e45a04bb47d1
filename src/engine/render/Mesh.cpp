// Sections: OBJ subset · normals and bounds · built-in shapes
#include "engine/render/Mesh.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string_view>

namespace engine {
namespace {

// Numbers as the models write them ("-587.5000", "0.352") in one float division: the digits as a whole
// number below 2^24 and a power of ten up to 10^10 are both exact floats, so their quotient is the
// correctly rounded value, the same float strtof gives. Anything else (exponents, long fractions,
// hexadecimal, words) goes through strtof itself.
bool parseFloatFast(std::string_view token, float& out) {
    static constexpr float kPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    std::size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '-' || token[i] == '+')) negative = token[i++] == '-';
    std::uint32_t digits = 0;
    int fraction = -1, count = 0;   // fraction: digits after the point, -1 before it
    for (; i < token.size(); ++i) {
        char c = token[i];
        if (c == '.' && fraction < 0) {
            fraction = 0;
            continue;
        }
        if (c < '0' || c > '9') return false;
        digits = digits * 10 + static_cast<std::uint32_t>(c - '0');
        if (digits > (1u << 24)) return false;
        ++count;
        if (fraction >= 0 && ++fraction > 10) return false;
    }
    if (count == 0) return false;
    float value = static_cast<float>(digits) / kPowers[fraction < 0 ? 0 : fraction];
    out = negative ? -value : value;
    return true;
}

bool parseFloat(std::string_view token, float& out) {
    if (token.empty()) return false;
    if (parseFloatFast(token, out)) return true;
    std::string copy(token);
    errno = 0;
    char* end = nullptr;
    out = std::strtof(copy.c_str(), &end);
    return end == copy.c_str() + copy.size() && errno == 0 && std::isfinite(out);
}

bool parseIndex(std::string_view token, long& out) {
    // "7", "7/2", "7//3", "7/2/3": only the position index matters here.
    std::string_view head = token.substr(0, token.find('/'));
    if (head.empty()) return false;
    std::size_t i = head[0] == '-' || head[0] == '+' ? 1 : 0;
    if (i < head.size() && head.size() - i <= 9 &&
        std::all_of(head.begin() + static_cast<std::ptrdiff_t>(i), head.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        long value = 0;
        for (std::size_t k = i; k < head.size(); ++k) value = value * 10 + (head[k] - '0');
        out = head[0] == '-' ? -value : value;
        return true;
    }
    std::string copy(head);   // signs alone, long numbers: strtol says
    errno = 0;
    char* end = nullptr;
    out = std::strtol(copy.c_str(), &end, 10);
    return end == copy.c_str() + copy.size() && errno == 0;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Splits on the blanks a stream's >> skips into views of the line (the terrain alone has 28,000 lines,
// so nothing is copied).
void tokens(std::string_view line, std::vector<std::string_view>& out) {
    out.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && blank(line[i])) ++i;
        std::size_t start = i;
        while (i < line.size() && !blank(line[i])) ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
}

}  // namespace

// ---------------------------------------------------------------- OBJ subset

bool Mesh::parseObj(const std::string& text, const std::string& label, Mesh& out, std::string& error) {
    std::vector<Vec3> vertexPositions;
    std::vector<Vec4> vertexColors;
    Mesh mesh;
    mesh.name = out.name;
    int lineNumber = 0, lastStatement = 1;
    std::size_t start = 0;
    auto fail = [&](const std::string& what) {
        error = label + ":" + std::to_string(lineNumber) + ": " + what;
        return false;
    };
    auto quoted = [](std::string_view token) { return "'" + std::string(token) + "'"; };
    const std::string_view all(text);
    std::vector<std::string_view> t;
    std::vector<std::size_t> corners;
    while (start <= all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        std::string_view line = all.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::size_t hash = line.find('#');
        if (hash != std::string_view::npos) line = line.substr(0, hash);
        tokens(line, t);
        if (t.empty()) continue;
        lastStatement = lineNumber;
        const std::string_view kind = t[0];
        if (kind == "v") {
            if (t.size() != 4 && t.size() != 7)
                return fail("a vertex needs \"v x y z\" or \"v x y z r g b\", got " + std::to_string(t.size() - 1) + " numbers");
            float f[6] = {0, 0, 0, 1, 1, 1};
            for (std::size_t i = 1; i < t.size(); ++i)
                if (!parseFloat(t[i], f[i - 1])) return fail(quoted(t[i]) + " is not a number");
            vertexPositions.push_back({f[0], f[1], f[2]});
            vertexColors.push_back({f[3], f[4], f[5], 1});
        } else if (kind == "f") {
            if (t.size() < 4) return fail("a face needs at least three vertices");
            corners.clear();
            for (std::size_t i = 1; i < t.size(); ++i) {
                long index = 0;
                if (!parseIndex(t[i], index) || index == 0) return fail(quoted(t[i]) + " is not a vertex index (1-based)");
                long count = static_cast<long>(vertexPositions.size());
                long resolved = index > 0 ? index - 1 : count + index;   // negative: counted back from the last
                if (resolved < 0 || resolved >= count)
                    return fail("vertex " + std::string(t[i]) + " does not exist (" + std::to_string(count) + " defined so far)");
                corners.push_back(static_cast<std::size_t>(resolved));
            }
            for (std::size_t i = 1; i + 1 < corners.size(); ++i) {
                for (std::size_t c : {corners[0], corners[i], corners[i + 1]}) {
                    mesh.positions.push_back(vertexPositions[c]);
                    mesh.colors.push_back(vertexColors[c]);
                }
            }
        } else if (kind == "o" || kind == "g" || kind == "s" || kind == "vn" || kind == "vt" || kind == "usemtl" ||
                   kind == "mtllib") {
            continue;
        } else {
            return fail("unknown statement " + quoted(kind) + " (expected v, f or a # comment)");
        }
    }
    if (mesh.positions.empty()) {
        lineNumber = lastStatement;
        return fail("no faces");
    }
    mesh.computeFlatNormals();
    mesh.computeBounds();
    out = std::move(mesh);
    return true;
}

// ---------------------------------------------------------------- normals and bounds

void Mesh::computeFlatNormals() {
    normals.assign(positions.size(), Vec3{0, 1, 0});
    for (std::size_t i = 0; i + 2 < positions.size(); i += 3) {
        const Vec3 &a = positions[i], &b = positions[i + 1], &c = positions[i + 2];
        Vec3 n = glm::cross(b - a, c - a);   // outward for the models' winding
        float len = glm::length(n);
        Vec3 unit = len > 0 ? n / len : Vec3{0, 1, 0};   // a degenerate face still gets a usable normal
        normals[i] = normals[i + 1] = normals[i + 2] = unit;
    }
}

void Mesh::computeBounds() {
    if (positions.empty()) {
        bounds = Bounds{};
        return;
    }
    bounds.min = bounds.max = positions[0];
    for (const Vec3& p : positions) {
        bounds.min = glm::min(bounds.min, p);
        bounds.max = glm::max(bounds.max, p);
    }
}

// ---------------------------------------------------------------- built-in shapes

namespace {

// Adds a triangle turned so that its normal points away from the origin (closed shapes around 0).
void addOutward(Mesh& m, Vec3 a, Vec3 b, Vec3 c) {
    if (glm::dot(glm::cross(b - a, c - a), a + b + c) < 0) std::swap(b, c);
    for (const Vec3& p : {a, b, c}) {
        m.positions.push_back(p);
        m.colors.push_back({1, 1, 1, 1});
    }
}

std::unique_ptr<Mesh> makeCube() {
    auto m = std::make_unique<Mesh>();
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {-0.5f, 0.5f}) {
            Vec3 corner[4];
            int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const float s[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
            for (int i = 0; i < 4; ++i) {
                corner[i][axis] = side;
                corner[i][u] = s[i][0];
                corner[i][v] = s[i][1];
            }
            addOutward(*m, corner[0], corner[1], corner[2]);
            addOutward(*m, corner[0], corner[2], corner[3]);
        }
    }
    return m;
}

std::unique_ptr<Mesh> makeQuad() {
    auto m = std::make_unique<Mesh>();
    const Vec3 p[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Facing -z (towards a viewer looking along +z), then the same square facing +z.
    const int faces[4][3] = {{0, 3, 2}, {0, 2, 1}, {0, 2, 3}, {0, 1, 2}};
    for (const auto& f : faces)
        for (int i : f) {
            m->positions.push_back(p[i]);
            m->colors.push_back({1, 1, 1, 1});
            m->uvs.push_back(uv[i]);
        }
    return m;
}

std::unique_ptr<Mesh> makeSphere() {
    // Icosphere of two subdivisions, radius 0.5.
    const float g = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::vector<Vec3> v = {{-1, g, 0}, {1, g, 0}, {-1, -g, 0}, {1, -g, 0}, {0, -1, g}, {0, 1, g},
                           {0, -1, -g}, {0, 1, -g}, {g, 0, -1}, {g, 0, 1}, {-g, 0, -1}, {-g, 0, 1}};
    for (Vec3& p : v) p = glm::normalize(p);
    std::vector<std::array<int, 3>> f = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                                         {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8},
                                         {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
    for (int level = 0; level < 2; ++level) {
        std::map<std::pair<int, int>, int> middle;
        auto mid = [&](int a, int b) {
            auto key = std::minmax(a, b);
            auto it = middle.find(key);
            if (it != middle.end()) return it->second;
            v.push_back(glm::normalize(v[a] + v[b]));
            return middle[key] = static_cast<int>(v.size()) - 1;
        };
        std::vector<std::array<int, 3>> next;
        for (const auto& t : f) {
            int ab = mid(t[0], t[1]), bc = mid(t[1], t[2]), ca = mid(t[2], t[0]);
            next.push_back({t[0], ab, ca});
            next.push_back({t[1], bc, ab});
            next.push_back({t[2], ca, bc});
            next.push_back({ab, bc, ca});
        }
        f = std::move(next);
    }
    auto m = std::make_unique<Mesh>();
    for (const auto& t : f) addOutward(*m, v[t[0]] * 0.5f, v[t[1]] * 0.5f, v[t[2]] * 0.5f);
    return m;
}

}  // namespace

std::unique_ptr<Mesh> Mesh::makeBuiltin(const std::string& name) {
    std::unique_ptr<Mesh> m;
    if (name == "cube") m = makeCube();
    else if (name == "quad") m = makeQuad();
    else if (name == "sphere") m = makeSphere();
    else return nullptr;
    m->name = name;
    m->computeFlatNormals();
    m->computeBounds();
    return m;
}

}  // namespace engine
