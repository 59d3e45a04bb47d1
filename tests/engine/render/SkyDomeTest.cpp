#include "engine/render/SkyDome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include <glm/gtc/matrix_transform.hpp>

namespace {
namespace sky_dome_test {

using engine::domeQuadsInView;
using engine::makeSkyDome;
using engine::RenderSettings;
using engine::SkyDome;
using engine::skyColour;
using engine::Vec3;

namespace {

// Where a ray from the centre in direction d meets triangle (a, b, c): barycentric weights of b and
// c, or false when it misses.
bool hit(const Vec3& d, const Vec3& a, const Vec3& b, const Vec3& c, float& u, float& v) {
    const Vec3 e1 = b - a, e2 = c - a, p = glm::cross(d, e2);
    const float det = glm::dot(e1, p);
    if (std::fabs(det) < 1e-9f) return false;
    const float inv = 1.0f / det;
    u = glm::dot(-a, p) * inv;
    const Vec3 q = glm::cross(-a, e1);
    v = glm::dot(d, q) * inv;
    const float t = glm::dot(e2, q) * inv;
    const float eps = 1e-5f;
    return t > 0 && u >= -eps && v >= -eps && u + v <= 1 + eps;
}

float maxChannelGap(const Vec3& x, const Vec3& y) {
    return std::max({std::fabs(x.x - y.x), std::fabs(x.y - y.y), std::fabs(x.z - y.z)});
}

}  // namespace

TEST(SkyDome, CornersAreUnitDirectionsFromPoleToPole) {
    const SkyDome dome = makeSkyDome();
    ASSERT_FALSE(dome.indices.empty());
    float lowest = 1, highest = -1;
    for (const Vec3& d : dome.directions) {
        EXPECT_NEAR(glm::length(d), 1.0f, 1e-5f);
        lowest = std::min(lowest, d.y);
        highest = std::max(highest, d.y);
    }
    EXPECT_FLOAT_EQ(lowest, -1.0f);
    EXPECT_FLOAT_EQ(highest, 1.0f);
    for (std::uint16_t i : dome.indices) EXPECT_LT(i, dome.directions.size());
}

// The colour the rasteriser blends between the corners of the dome's faces stays within a level or
// two (of 255) of the exact gradient in every direction, the horizon's steep band included, for the
// flight's and the menu's skies.
TEST(SkyDome, BlendedCornerColoursMatchTheExactGradientEverywhere) {
    const SkyDome dome = makeSkyDome();
    RenderSettings flight, menu;
    flight.skyTop = {0.16f, 0.36f, 0.74f};
    flight.skyHorizon = {0.74f, 0.84f, 0.95f};
    flight.skyBottom = {0.56f, 0.62f, 0.66f};
    menu.skyTop = {0.18f, 0.36f, 0.72f};
    menu.skyHorizon = {0.8f, 0.8f, 0.84f};
    menu.skyBottom = {0.55f, 0.58f, 0.6f};
    std::mt19937 rng(5);
    std::normal_distribution<float> n(0, 1);
    std::uniform_real_distribution<float> nearHorizon(-0.02f, 0.02f);
    for (const RenderSettings* rs : {&flight, &menu}) {
        float worst = 0;
        for (int k = 0; k < 1500; ++k) {
            Vec3 d(n(rng), n(rng), n(rng));
            if (k % 3 == 0) d.y = nearHorizon(rng);   // a third of them where the gradient is steepest
            d = glm::normalize(d);
            bool found = false;
            for (std::size_t t = 0; t + 2 < dome.indices.size() && !found; t += 3) {
                const Vec3 &a = dome.directions[dome.indices[t]], &b = dome.directions[dome.indices[t + 1]],
                           &c = dome.directions[dome.indices[t + 2]];
                float u = 0, v = 0;
                if (!hit(d, a, b, c, u, v)) continue;
                found = true;
                const Vec3 blended = (1 - u - v) * skyColour(*rs, a) + u * skyColour(*rs, b) + v * skyColour(*rs, c);
                worst = std::max(worst, maxChannelGap(blended, skyColour(*rs, d)));
            }
            ASSERT_TRUE(found) << "no face of the dome in direction " << d.x << " " << d.y << " " << d.z;
        }
        EXPECT_LT(worst * 255, 2.0f);
    }
}

// The quads a view is sent are all it shows: the direction through every pixel centre of the rows asked
// for meets one of them, whatever way the camera looks (level, up at the zenith, down at the ground,
// rolled) and whichever rows are left open.
TEST(SkyDome, TheQuadsSentForAViewHoldEveryPixelOfItsOpenRows) {
    const SkyDome dome = makeSkyDome();
    constexpr int kWidth = 112, kHeight = 63;
    struct View {
        float pitch, yaw, roll;           // degrees
        int firstRow, lastRow;
    };
    const View views[] = {{0, 0, 0, 0, kHeight},   {-18, 8, 0, 35, kHeight}, {-18, 8, 0, 0, 28}, {85, 30, 0, 0, kHeight},
                          {-89, 200, 0, 0, kHeight}, {10, 120, 35, 15, 50},  {-40, 300, -60, 0, kHeight}};
    for (const View& v : views) {
        glm::mat4 turn(1.0f);
        turn = glm::rotate(turn, glm::radians(v.roll), Vec3(0, 0, 1));
        turn = glm::rotate(turn, glm::radians(v.pitch), Vec3(1, 0, 0));
        turn = glm::rotate(turn, glm::radians(v.yaw), Vec3(0, 1, 0));
        const glm::mat4 viewProj = glm::perspective(glm::radians(60.0f), float(kWidth) / kHeight, 0.1f, 1500.0f) * turn;
        std::vector<std::uint16_t> sent;
        domeQuadsInView(dome, viewProj, kHeight, v.firstRow, v.lastRow, sent);
        ASSERT_EQ(sent.size() % 6, 0u);
        EXPECT_LT(sent.size(), dome.indices.size()) << "a view leaves some of the dome out";
        const glm::mat4 inverse = glm::inverse(viewProj);
        for (int row = v.firstRow; row < v.lastRow; ++row)
            for (int x = 0; x < kWidth; ++x) {
                const float nx = (x + 0.5f) / kWidth * 2 - 1, ny = (row + 0.5f) / kHeight * 2 - 1;
                const glm::vec4 p = inverse * glm::vec4(nx, ny, 1, 1), o = inverse * glm::vec4(nx, ny, -1, 1);
                const Vec3 d = glm::normalize(Vec3(p) / p.w - Vec3(o) / o.w);
                bool found = false;
                for (std::size_t t = 0; t + 2 < sent.size() && !found; t += 3) {
                    float u = 0, w = 0;
                    found = hit(d, dome.directions[sent[t]], dome.directions[sent[t + 1]], dome.directions[sent[t + 2]], u, w);
                }
                ASSERT_TRUE(found) << "view " << (&v - views) << " row " << row << " pixel " << x;
            }
    }
}

}  // namespace sky_dome_test
}  // namespace
