// The geometry of a picture of a map's still layers: the area it covers, the view that fills it from
// above, its size for a camera's pixels, and the ground heights its grid carries for the fog.
#include "engine/render/GlStaticPicture.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Mesh.h"

namespace {
namespace gl_static_picture_test {

using engine::GlStaticPicture;
using engine::Mesh;
using engine::Vec3;

namespace {

// A square of two triangles at height y, from (x0, z0) to (x1, z1), faces up.
Mesh square(float x0, float z0, float x1, float z1, float y) {
    Mesh m;
    m.positions = {{x0, y, z0}, {x1, y, z1}, {x1, y, z0}, {x0, y, z0}, {x0, y, z1}, {x1, y, z1}};
    m.computeBounds();
    return m;
}

GlStaticPicture::Item itemOf(const Mesh& mesh, const glm::mat4& model = glm::mat4(1.0f)) {
    GlStaticPicture::Item it;
    it.mesh = &mesh;
    it.vertexCount = mesh.positions.size();
    it.model = model;
    return it;
}

}  // namespace

TEST(GlStaticPicture, TheAreaHoldsEveryItemAndTheViewFillsItFromAbove) {
    const Mesh floor = square(-10, -5, 10, 5, 0);
    const Mesh block = square(-1, -1, 1, 1, 0);
    // The block raised to 4 and moved out past the floor's edge.
    const glm::mat4 moved = glm::translate(glm::mat4(1.0f), glm::vec3(12, 4, 0));
    const GlStaticPicture::Area a = GlStaticPicture::areaOf({itemOf(floor), itemOf(block, moved)});
    EXPECT_FLOAT_EQ(a.x0, -10);
    EXPECT_FLOAT_EQ(a.x1, 13);
    EXPECT_FLOAT_EQ(a.z0, -5);
    EXPECT_FLOAT_EQ(a.z1, 5);
    EXPECT_FLOAT_EQ(a.y0, 0);
    EXPECT_FLOAT_EQ(a.y1, 4);

    const glm::mat4 view = GlStaticPicture::topDown(a);
    auto clip = [&](Vec3 p) { return glm::vec3(view * glm::vec4(p, 1.0f)); };
    // +x to the right, +z up the picture, the area's edges on the picture's.
    EXPECT_NEAR(clip({-10, 0, -5}).x, -1, 1e-5);
    EXPECT_NEAR(clip({-10, 0, -5}).y, -1, 1e-5);
    EXPECT_NEAR(clip({13, 0, 5}).x, 1, 1e-5);
    EXPECT_NEAR(clip({13, 0, 5}).y, 1, 1e-5);
    // Higher is nearer, and both the floor and the block's top are inside the depth range.
    EXPECT_LT(clip({0, 4, 0}).z, clip({0, 0, 0}).z);
    EXPECT_GT(clip({0, 0, 0}).z, -1);
    EXPECT_LT(clip({0, 0, 0}).z, 1);
    EXPECT_GT(clip({0, 4, 0}).z, -1);
}

TEST(GlStaticPicture, ItsSizeFollowsTheCameraAndStaysWithinTheContextsLimit) {
    const GlStaticPicture::Area a{-700, -700, 700, 500, 0, 10};
    int w = 0, h = 0;
    // A 204-pixel map showing 480 units: 0.425 pixels a unit, twice that in texels.
    GlStaticPicture::sizeFor(a, 204.0f / 480.0f, 4096, w, h);
    EXPECT_NEAR(w, 1190, 1);
    EXPECT_NEAR(h, 1020, 1);
    GlStaticPicture::sizeFor(a, 4.0f, 2048, w, h);
    EXPECT_EQ(w, 2048);
    EXPECT_EQ(h, 2048);
    GlStaticPicture::sizeFor(a, 0.0f, 2048, w, h);
    EXPECT_EQ(w, 16) << "never empty";
}

TEST(GlStaticPicture, TheGroundGridCarriesTheHighestSurfaceSeenFromAbove) {
    // A floor at 2 over part of the area, a block top at 5 over a smaller part, a tilted face, and
    // nothing at all in the last quarter.
    const Mesh floor = square(0, 0, 8, 4, 2);
    const Mesh block = square(2, 0, 4, 2, 5);
    Mesh ramp;   // rising from 0 at x = 0 to 8 at x = 8, over z 4..8
    ramp.positions = {{0, 0, 4}, {8, 8, 8}, {8, 8, 4}, {0, 0, 4}, {0, 0, 8}, {8, 8, 8}};
    ramp.computeBounds();
    Mesh wall;   // seen edge-on from above: no ground
    wall.positions = {{6, 0, 1}, {6, 9, 1}, {6, 9, 3}};
    wall.computeBounds();
    const GlStaticPicture::Area area{0, 0, 8, 8, -1, 9};
    const int cells = 4, n = cells + 1;   // corners every 2 units
    const std::vector<float> h =
        GlStaticPicture::groundHeights({itemOf(floor), itemOf(block), itemOf(ramp), itemOf(wall)}, area, cells);
    ASSERT_EQ(h.size(), std::size_t(n * n));
    auto at = [&](int i, int j) { return h[std::size_t(j * n + i)]; };
    EXPECT_FLOAT_EQ(at(0, 0), 2) << "the floor";
    EXPECT_FLOAT_EQ(at(1, 0), 5) << "the block over the floor";
    EXPECT_FLOAT_EQ(at(2, 1), 5) << "the block's far corner, on its edge";
    EXPECT_FLOAT_EQ(at(3, 0), 2) << "the wall leaves the floor";
    EXPECT_FLOAT_EQ(at(1, 3), 2) << "the ramp, a quarter up";
    EXPECT_FLOAT_EQ(at(3, 4), 6) << "the ramp, three quarters up";
    EXPECT_FLOAT_EQ(at(2, 2), 4) << "where the floor's edge meets the ramp, the higher";

    // An area nothing covers lies at its floor.
    const std::vector<float> empty = GlStaticPicture::groundHeights({itemOf(floor)}, {20, 20, 28, 28, -1, 9}, cells);
    for (float v : empty) EXPECT_FLOAT_EQ(v, -1);
}

}  // namespace gl_static_picture_test
}  // namespace
