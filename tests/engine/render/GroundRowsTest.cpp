#include "engine/render/GroundRows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

namespace {
namespace ground_rows_test {

using engine::HeightField;
using engine::heightFieldOf;
using engine::narrowToOpenRows;
using engine::Vec3;
using engine::Vec4;

namespace {

constexpr int kWidth = 160, kHeight = 90;
constexpr int kCells = 24;
constexpr float kCell = 10;           // the ground spans -120..120 on x and z

// Rolling ground with a hill 40 high at (30, 40) and its lowest point at 0.
float groundHeight(int i, int j) {
    const float x = -120 + i * kCell, z = -120 + j * kCell;
    const float hill = 40 * std::exp(-((x - 30) * (x - 30) + (z - 40) * (z - 40)) / 800.0f);
    const float ripple = 2 + 2 * std::sin(x * 0.11f) * std::cos(z * 0.07f);
    return hill + ripple;
}

// Two triangles a cell, wound to face up as the models' outward faces are.
std::vector<Vec3> groundTriangles() {
    std::vector<Vec3> p;
    auto at = [](int i, int j) { return Vec3(-120 + i * kCell, groundHeight(i, j), -120 + j * kCell); };
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i) {
            p.insert(p.end(), {at(i, j), at(i + 1, j + 1), at(i + 1, j)});
            p.insert(p.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1)});
        }
    return p;
}

struct View {
    Vec3 eye, target;
    Vec3 up{0, 1, 0};
    float nearPlane = 0.3f, farPlane = 1000;
    glm::mat4 viewProj() const {
        return glm::perspective(glm::radians(60.0f), float(kWidth) / kHeight, nearPlane, farPlane) * glm::lookAt(eye, target, up);
    }
};

// Whether the ray through a pixel's centre meets a triangle's front face between the near and the far
// plane: that pixel then holds the ground's depth, and no sky can show there.
bool groundAt(const View& view, const glm::mat4& model, const std::vector<Vec3>& triangles, float x, float y) {
    const glm::mat4 inv = glm::inverse(view.viewProj());
    const float nx = x / kWidth * 2 - 1, ny = y / kHeight * 2 - 1;
    const Vec4 a = inv * Vec4(nx, ny, -1, 1), b = inv * Vec4(nx, ny, 1, 1);
    const Vec3 from = Vec3(a) / a.w, dir = Vec3(b) / b.w - from;
    for (std::size_t i = 0; i < triangles.size(); i += 3) {
        const Vec3 p0 = Vec3(model * Vec4(triangles[i], 1)), p1 = Vec3(model * Vec4(triangles[i + 1], 1)),
                   p2 = Vec3(model * Vec4(triangles[i + 2], 1));
        const Vec3 e1 = p1 - p0, e2 = p2 - p0;
        if (!(glm::dot(glm::cross(e1, e2), dir) < 0)) continue;   // seen from behind: culled
        const Vec3 h = glm::cross(dir, e2);
        const float det = glm::dot(e1, h);
        const Vec3 s = from - p0;
        const float u = glm::dot(s, h) / det;
        const Vec3 q = glm::cross(s, e1);
        const float v = glm::dot(dir, q) / det;
        const float t = glm::dot(e2, q) / det;
        if (u >= 0 && v >= 0 && u + v <= 1 && t >= 0 && t <= 1) return true;
    }
    return false;
}

struct Case {
    std::string name;
    View view;
    glm::mat4 model{1.0f};
    int minFilled, maxFilled;         // rows left out at the two ends together
};

const glm::mat4 kMoved = glm::scale(glm::translate(glm::mat4(1.0f), Vec3(500, -20, 300)), Vec3(2, 1.5f, 2));

// A jet's views over the ground, and the ways the ground fills no row.
const std::vector<Case> kCases = {
    {"LowOverTheGround", {{0, 25, -100}, {0, 15, 0}}, glm::mat4(1.0f), 25, 60},
    {"FacingTheHill", {{0, 12, -60}, {30, 20, 40}}, glm::mat4(1.0f), 10, 60},
    {"ThroughTheValleyBesideTheHill", {{-20, 8, 0}, {60, 8, 40}}, glm::mat4(1.0f), 5, 60},
    {"LookingStraightDown", {{0, 60, 0}, {0, 0, 0.1f}}, glm::mat4(1.0f), kHeight, kHeight},
    {"Banked", {{0, 40, -100}, {0, 0, 0}, {0.3f, 1, 0}}, glm::mat4(1.0f), 5, 60},
    {"UpsideDown", {{0, 25, -100}, {0, 15, 0}, {0, -1, 0}}, glm::mat4(1.0f), 25, 60},
    {"MovedAndScaledGround", {{500, 30, 100}, {500, 10, 300}}, kMoved, 25, 70},
    {"LookingUp", {{0, 30, 0}, {0, 80, 100}}, glm::mat4(1.0f), 0, 0},
    {"InsideTheHill", {{30, 20, 40}, {30, 20, 100}}, glm::mat4(1.0f), 0, 0},
    {"JustOverTheHilltop", {{30, 43, 40}, {30, 30, 100}}, glm::mat4(1.0f), 0, kHeight},
    {"BeyondTheEdge", {{0, 30, -200}, {0, 0, 0}}, glm::mat4(1.0f), 0, 0},
    {"FarPlaneShortOfTheLowestGround", {{0, 25, -100}, {0, 15, 0}, {0, 1, 0}, 0.3f, 20}, glm::mat4(1.0f), 0, 0},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class GroundRowsCases : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(GroundRowsCases, RowsLeftOutShowTheGroundAtEveryPixel) {
    const Case& c = GetParam();
    const std::vector<Vec3> triangles = groundTriangles();
    const HeightField ground = heightFieldOf(triangles);
    ASSERT_TRUE(ground.valid);
    int first = 0, last = kHeight;
    narrowToOpenRows(ground, c.model, c.view.viewProj(), kHeight, first, last);
    ASSERT_LE(0, first);
    ASSERT_LE(first, last);
    ASSERT_LE(last, kHeight);
    const int filled = kHeight - (last - first);
    EXPECT_GE(filled, c.minFilled);
    EXPECT_LE(filled, c.maxFilled);
    for (int row = 0; row < kHeight; ++row) {
        if (row >= first && row < last) continue;
        for (int x = 0; x < kWidth; ++x)
            ASSERT_TRUE(groundAt(c.view, c.model, triangles, x + 0.5f, row + 0.5f)) << "row " << row << " pixel " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Views, GroundRowsCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// Rows already left out by something else stay out, the sky's rows stay in, and an invalid height
// field changes nothing.
TEST(GroundRows, NarrowsOnlyWhatItIsGiven) {
    const HeightField ground = heightFieldOf(groundTriangles());
    const View view{{0, 25, -100}, {0, 15, 0}};
    int first = 70, last = 80;        // the sky above the ground's far edge
    narrowToOpenRows(ground, glm::mat4(1.0f), view.viewProj(), kHeight, first, last);
    EXPECT_EQ(first, 70);
    EXPECT_EQ(last, 80);
    first = 10;                       // from inside the rows the ground fills
    narrowToOpenRows(ground, glm::mat4(1.0f), view.viewProj(), kHeight, first, last);
    EXPECT_GT(first, 25);
    EXPECT_EQ(last, 80);
    int none = 0, all = kHeight;
    narrowToOpenRows(HeightField{}, glm::mat4(1.0f), view.viewProj(), kHeight, none, all);
    EXPECT_EQ(none, 0);
    EXPECT_EQ(all, kHeight);
}

struct ShapeCase {
    std::string name;
    void (*change)(std::vector<Vec3>&);
    bool valid;
};

// Only one surface over the whole rectangle, joined edge to edge and facing up, counts as ground.
const std::vector<ShapeCase> kShapes = {
    {"TheGround", [](std::vector<Vec3>&) {}, true},
    {"OneTriangleFacingDown", [](std::vector<Vec3>& p) { std::swap(p[301], p[302]); }, false},
    {"AHoleInside", [](std::vector<Vec3>& p) { p.erase(p.begin() + 300, p.begin() + 306); }, false},
    {"ACellTwice", [](std::vector<Vec3>& p) {
         std::vector<Vec3> cell(p.begin() + 300, p.begin() + 306);
         p.insert(p.end(), cell.begin(), cell.end());
     }, false},
    // A corner of one triangle raised: a crack along its two edges, though every face still faces up.
    {"ACrack", [](std::vector<Vec3>& p) { p[300].y += 1; }, false},
    // The ground's edge pulled in on one triangle: an open edge inside the rectangle.
    {"AnOpenEdgeInside", [](std::vector<Vec3>& p) { p[1] = (p[0] + p[1]) * 0.5f; }, false},
    {"NotTriangles", [](std::vector<Vec3>& p) { p.pop_back(); }, false},
    {"Nothing", [](std::vector<Vec3>& p) { p.clear(); }, false},
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class ShapeCases : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeCases, IsAHeightFieldOnlyWhenWhole) {
    const ShapeCase& c = GetParam();
    std::vector<Vec3> p = groundTriangles();
    c.change(p);
    const HeightField f = heightFieldOf(p);
    EXPECT_EQ(f.valid, c.valid);
    if (!c.valid) return;
    EXPECT_FLOAT_EQ(f.x0, -120);
    EXPECT_FLOAT_EQ(f.x1, 120);
    EXPECT_FLOAT_EQ(f.z0, -120);
    EXPECT_FLOAT_EQ(f.z1, 120);
    float low = INFINITY, high = -INFINITY;
    for (const Vec3& v : p) {
        low = std::min(low, v.y);
        high = std::max(high, v.y);
    }
    EXPECT_FLOAT_EQ(f.low, low);
    // The coarse grid bounds the ground from above everywhere and knows the hill from the plain.
    EXPECT_GE(f.highestOver(-120, -120, 120, 120), high);
    EXPECT_LT(f.highestOver(-110, -110, -100, -100), 10);
    EXPECT_GE(f.highestOver(25, 35, 35, 45), groundHeight(15, 16));
    EXPECT_EQ(f.highestOver(-130, 0, 0, 10), INFINITY);   // reaches outside the ground
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeCases, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

}  // namespace ground_rows_test
}  // namespace
