#include "engine/render/GroundRows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace engine {

namespace {

// The coarse grid of highest ground: enough to tell the air above a plane from a hill beside it.
constexpr int kHighCells = 32;

// Whether the edge from a to b lies on the rectangle's border.
bool onBorder(const Vec3& a, const Vec3& b, const HeightField& f) {
    return (a.x == f.x0 && b.x == f.x0) || (a.x == f.x1 && b.x == f.x1) || (a.z == f.z0 && b.z == f.z0) ||
           (a.z == f.z1 && b.z == f.z1);
}

}  // namespace

float HeightField::highestOver(float xa, float za, float xb, float zb) const {
    if (!valid || !(xa >= x0 && xb <= x1 && za >= z0 && zb <= z1)) return INFINITY;
    auto cell = [](float v, float from, float to, int cells) {
        return std::clamp(static_cast<int>((v - from) / (to - from) * float(cells)), 0, cells - 1);
    };
    const int i0 = cell(xa, x0, x1, cellsX), i1 = cell(xb, x0, x1, cellsX);
    const int j0 = cell(za, z0, z1, cellsZ), j1 = cell(zb, z0, z1, cellsZ);
    float h = -INFINITY;
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) h = std::max(h, high[static_cast<std::size_t>(j * cellsX + i)]);
    return h;
}

// Up-facing triangles whose projections add up to the rectangle, joined edge to edge with the border
// as the only open edges, cover each point of the rectangle once: a single surface over it, which a
// ray coming down from above it must cross before it gets below the surface's lowest point.
HeightField heightFieldOf(const std::vector<Vec3>& p) {
    HeightField f;
    const std::size_t n = p.size();
    if (n < 3 || n % 3 != 0) return f;
    Vec3 lo = p[0], hi = p[0];
    for (const Vec3& v : p) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    if (!(hi.x > lo.x && hi.z > lo.z) || !std::isfinite(hi.y - lo.y)) return f;
    f.x0 = lo.x;
    f.z0 = lo.z;
    f.x1 = hi.x;
    f.z1 = hi.z;
    f.low = lo.y;
    double area = 0;
    for (std::size_t i = 0; i < n; i += 3) {
        // Wound as the models are, the edges' cross product points out of the surface.
        const float up = glm::cross(p[i + 1] - p[i], p[i + 2] - p[i]).y;
        if (!(up > 0)) return f;
        area += 0.5 * double(up);
    }
    const double whole = double(hi.x - lo.x) * double(hi.z - lo.z);
    if (std::fabs(area - whole) > whole * 1e-4) return f;

    // The corners by position, the same number for the same point, and each edge once in each
    // direction, one for each of the two triangles it joins; a border edge once. Open-addressed
    // tables: sorting the terrain's 55,000 corners took 10 ms of the first frame.
    std::size_t size = 1;
    while (size < 2 * n) size <<= 1;
    const std::size_t mask = size - 1;
    auto mix = [](std::uint64_t k) {
        k ^= k >> 30;
        k *= 0xbf58476d1ce4e5b9ull;
        k ^= k >> 27;
        k *= 0x94d049bb133111ebull;
        return k ^ (k >> 31);
    };
    std::vector<std::uint32_t> slotOf(size, UINT32_MAX);   // each slot's corner
    std::vector<Vec3> corner;
    std::vector<std::uint32_t> id(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t bits[3];
        std::memcpy(bits, &p[i].x, 12);
        const std::uint64_t key = (std::uint64_t(bits[0]) << 32 | bits[2]) ^ mix(bits[1]);
        std::size_t s = mix(key) & mask;
        while (slotOf[s] != UINT32_MAX && corner[slotOf[s]] != p[i]) s = (s + 1) & mask;
        if (slotOf[s] == UINT32_MAX) {
            slotOf[s] = static_cast<std::uint32_t>(corner.size());
            corner.push_back(p[i]);
        }
        id[i] = slotOf[s];
    }
    constexpr std::uint64_t kEmpty = ~std::uint64_t(0);
    std::vector<std::uint64_t> edges(size, kEmpty);
    auto find = [&](std::uint64_t e) {
        std::size_t s = mix(e) & mask;
        while (edges[s] != kEmpty && edges[s] != e) s = (s + 1) & mask;
        return s;
    };
    for (std::size_t i = 0; i < n; i += 3)
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint64_t e = std::uint64_t(id[i + k]) << 32 | id[i + (k + 1) % 3];
            const std::size_t s = find(e);
            if (edges[s] == e) return f;   // two triangles the same way along one edge: folded over
            edges[s] = e;
        }
    for (std::size_t i = 0; i < n; i += 3)
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint32_t a = id[i + k], b = id[i + (k + 1) % 3];
            if (edges[find(std::uint64_t(b) << 32 | a)] != kEmpty) continue;
            if (!onBorder(corner[a], corner[b], f)) return f;
        }

    f.cellsX = f.cellsZ = kHighCells;
    f.high.assign(static_cast<std::size_t>(f.cellsX * f.cellsZ), -INFINITY);
    f.valid = true;   // for highestOver's cells; every cell is under some triangle
    const float sx = float(f.cellsX) / (f.x1 - f.x0), sz = float(f.cellsZ) / (f.z1 - f.z0);
    auto cell = [](float v, float from, float scale, int cells) { return std::clamp(static_cast<int>((v - from) * scale), 0, cells - 1); };
    for (std::size_t i = 0; i < n; i += 3) {
        const Vec3 a = glm::min(glm::min(p[i], p[i + 1]), p[i + 2]), b = glm::max(glm::max(p[i], p[i + 1]), p[i + 2]);
        const int i0 = cell(a.x, f.x0, sx, f.cellsX), i1 = cell(b.x, f.x0, sx, f.cellsX);
        const int j0 = cell(a.z, f.z0, sz, f.cellsZ), j1 = cell(b.z, f.z0, sz, f.cellsZ);
        for (int j = j0; j <= j1; ++j)
            for (int ic = i0; ic <= i1; ++ic) {
                float& h = f.high[static_cast<std::size_t>(j * f.cellsX + ic)];
                h = std::max(h, b.y);
            }
    }
    return f;
}

// A row is filled when the rays through its two ends (and so every ray between: the conditions hold
// along the row as soon as they hold at both ends) come down from the near plane to below the
// lowest ground inside the rectangle, short of the far plane. Starting above the ground, such a ray
// crosses the surface on the way, from above, through a face drawn toward the eye, at a depth the
// depth buffer holds in front of the far plane.
void narrowToOpenRows(const HeightField& ground, const glm::mat4& model, const glm::mat4& viewProj, int height, int& first, int& last) {
    if (!ground.valid || height <= 0 || first >= last) return;
    const glm::mat4 toMesh = glm::inverse(viewProj * model);
    auto at = [&](float x, float y, float z) {
        const Vec4 v = toMesh * Vec4(x, y, z, 1);
        return Vec3(v) / v.w;
    };
    // Margins larger than our projection and the rasteriser's can differ by.
    const float margin = 1e-3f * std::max(ground.x1 - ground.x0, ground.z1 - ground.z0);
    const float below = ground.low - margin;
    Vec3 lo{INFINITY}, hi{-INFINITY};
    for (int k = 0; k < 4; ++k) {
        const Vec3 c = at(k & 1 ? 1.0f : -1.0f, k & 2 ? 1.0f : -1.0f, -1.0f);
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) return;
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    if (!(lo.y > ground.highestOver(lo.x - margin, lo.z - margin, hi.x + margin, hi.z + margin) + margin)) return;
    auto reaches = [&](float x, float y) {
        const Vec3 n = at(x, y, -1.0f), f = at(x, y, 1.0f);
        if (!(f.y < below)) return false;
        const float t = (n.y - below) / (n.y - f.y);
        if (!(t <= 0.99f)) return false;
        const Vec3 h = n + (f - n) * t;
        return h.x > ground.x0 + margin && h.x < ground.x1 - margin && h.z > ground.z0 + margin && h.z < ground.z1 - margin;
    };
    auto filled = [&](int row) {
        const float y = (float(row) + 0.5f) / float(height) * 2.0f - 1.0f;
        return reaches(-1.0f, y) && reaches(1.0f, y);
    };
    while (first < last && filled(first)) ++first;
    while (last > first && filled(last - 1)) --last;
}

}  // namespace engine
