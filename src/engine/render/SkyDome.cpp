#include "engine/render/SkyDome.h"

#include <algorithm>
#include <cmath>

namespace engine {

SkyDome makeSkyDome(int ringsPerHalf, int segments) {
    // Rings evenly in the square root of the height (t = |y|^(1/2) steps by 1 / ringsPerHalf), from the
    // nadir to the zenith, plus one halfway into the band on each side of the horizon, where the square
    // root is steepest. Near the poles those bands grow wide in angle and their flat faces cut well
    // inside the sphere, so bands wider than kMaxBand of elevation are split evenly in elevation.
    constexpr float kMaxBand = 6.0f * math::kDeg2Rad;
    std::vector<float> heights;
    const auto addHeight = [&](float t) {
        const float y = t * std::fabs(t);
        if (!heights.empty()) {
            const float from = std::asin(heights.back()), to = std::asin(y);
            const int steps = static_cast<int>(std::ceil((to - from) / kMaxBand));
            for (int k = 1; k < steps; ++k) heights.push_back(std::sin(from + (to - from) * static_cast<float>(k) / static_cast<float>(steps)));
        }
        heights.push_back(y);
    };
    for (int r = -ringsPerHalf; r <= ringsPerHalf; ++r) {
        if (r == 0) addHeight(-0.5f / static_cast<float>(ringsPerHalf));
        addHeight(static_cast<float>(r) / static_cast<float>(ringsPerHalf));
        if (r == 0) addHeight(0.5f / static_cast<float>(ringsPerHalf));
    }
    SkyDome d;
    const int rings = static_cast<int>(heights.size());
    for (float y : heights) {
        const float radius = std::sqrt(std::max(0.0f, 1.0f - y * y));
        for (int s = 0; s < segments; ++s) {
            const float a = 2.0f * math::kPi * static_cast<float>(s) / static_cast<float>(segments);
            d.directions.push_back({radius * std::cos(a), y, radius * std::sin(a)});
        }
    }
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const auto at = [&](int ring, int seg) { return static_cast<std::uint16_t>(ring * segments + seg % segments); };
            const std::uint16_t a = at(r, s), b = at(r, s + 1), c = at(r + 1, s + 1), e = at(r + 1, s);
            d.indices.insert(d.indices.end(), {a, b, c, a, c, e});
        }
    return d;
}

void domeQuadsInView(const SkyDome& dome, const glm::mat4& viewProj, int height, int firstRow, int lastRow,
                     std::vector<std::uint16_t>& out) {
    const std::vector<std::uint16_t>& quads = dome.indices;
    for (std::size_t q = 0; q + 6 <= quads.size(); q += 6) {
        // A quad's two triangles are (a, b, c) and (a, c, e): its corners are the first three indices
        // and the last, and each of its points a blend of theirs with weights of one sign, so a quad
        // whose corners all lie beyond one clipping plane lies wholly beyond it.
        Vec4 clip[4];
        const std::size_t corner[4] = {q, q + 1, q + 2, q + 5};
        for (int k = 0; k < 4; ++k) clip[k] = viewProj * glm::vec4(dome.directions[quads[corner[k]]], 0.0f);
        auto allBeyond = [&](auto beyond) {
            for (const Vec4& c : clip)
                if (!beyond(c)) return false;
            return true;
        };
        if (allBeyond([](const Vec4& c) { return c.x > c.w; }) || allBeyond([](const Vec4& c) { return c.x < -c.w; }) ||
            allBeyond([](const Vec4& c) { return c.y > c.w; }) || allBeyond([](const Vec4& c) { return c.y < -c.w; }) ||
            allBeyond([](const Vec4& c) { return c.w <= 0; }))
            continue;
        // Its rows, when it lies wholly in front of the eye.
        bool front = true;
        float lo = INFINITY, hi = -INFINITY;
        for (const Vec4& c : clip) {
            front = front && c.w > 1e-6f;
            const float y = (c.y / c.w * 0.5f + 0.5f) * static_cast<float>(height);
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
        if (front && (hi < static_cast<float>(firstRow) - 1 || lo > static_cast<float>(lastRow) + 1)) continue;
        out.insert(out.end(), quads.begin() + static_cast<std::ptrdiff_t>(q), quads.begin() + static_cast<std::ptrdiff_t>(q + 6));
    }
}

Vec3 skyColour(const RenderSettings& rs, const Vec3& direction) {
    const float len = glm::length(direction);
    const float y = len > 0 ? direction.y / len : 0.0f;
    return y >= 0 ? glm::mix(rs.skyHorizon, rs.skyTop, std::sqrt(y)) : glm::mix(rs.skyHorizon, rs.skyBottom, std::sqrt(-y));
}

}  // namespace engine
