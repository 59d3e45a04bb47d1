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

Vec3 skyColour(const RenderSettings& rs, const Vec3& direction) {
    const float len = glm::length(direction);
    const float y = len > 0 ? direction.y / len : 0.0f;
    return y >= 0 ? glm::mix(rs.skyHorizon, rs.skyTop, std::sqrt(y)) : glm::mix(rs.skyHorizon, rs.skyBottom, std::sqrt(-y));
}

}  // namespace engine
