#include "engine/render/CoveredRows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

namespace {
namespace covered_rows_test {

using engine::CoveredRows;
using engine::isClosedBox;
using engine::Mesh;
using engine::Vec3;
using engine::Vec4;

namespace {

constexpr int kWidth = 320, kHeight = 180;

struct Box {
    Vec3 centre, size;
    float yaw = 0;                    // degrees about y
    glm::mat4 model() const {
        glm::mat4 m = glm::translate(glm::mat4(1.0f), centre);
        m = glm::rotate(m, glm::radians(yaw), Vec3(0, 1, 0));
        return glm::scale(m, size);
    }
};

struct View {
    Vec3 eye, target;
    float nearPlane = 0.1f, farPlane = 1500;
    glm::mat4 viewProj() const {
        return glm::perspective(glm::radians(60.0f), float(kWidth) / kHeight, nearPlane, farPlane) *
               glm::lookAt(eye, target, Vec3(0, 1, 0));
    }
};

// Where the segment from a to b enters the box from outside, as a fraction of the way; infinity when
// it never does.
float entry(const Box& box, const Vec3& a, const Vec3& b) {
    const glm::mat4 toBox = glm::inverse(box.model());
    const Vec3 o = Vec3(toBox * Vec4(a, 1)), d = Vec3(toBox * Vec4(b, 1)) - o;
    float enter = -INFINITY, leave = INFINITY;
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(d[axis]) < 1e-12f) {
            if (std::fabs(o[axis]) > 0.5f) return INFINITY;
            continue;
        }
        float t0 = (-0.5f - o[axis]) / d[axis], t1 = (0.5f - o[axis]) / d[axis];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    return enter > 0 && enter <= leave ? enter : INFINITY;
}

// Whether the ray through a pixel's centre meets one of the boxes from outside between the near and
// the far plane: what a rasteriser shows there is then a box's face, never what lies behind.
bool boxAt(const View& view, const std::vector<Box>& boxes, float x, float y) {
    const glm::mat4 inv = glm::inverse(view.viewProj());
    const float nx = x / kWidth * 2 - 1, ny = y / kHeight * 2 - 1;
    Vec4 a = inv * Vec4(nx, ny, -1, 1), b = inv * Vec4(nx, ny, 1, 1);
    const Vec3 p0 = Vec3(a) / a.w, p1 = Vec3(b) / b.w;
    for (const Box& box : boxes)
        if (entry(box, p0, p1) <= 1) return true;
    return false;
}

int coveredRows(const View& view, const std::vector<Box>& boxes, int& first, int& last) {
    CoveredRows rows;
    rows.begin(view.viewProj(), view.eye, kWidth, kHeight);
    for (const Box& b : boxes) rows.addBox(b.model());
    rows.uncovered(first, last);
    return kHeight - (last - first);
}

struct Case {
    std::string name;
    View view;
    std::vector<Box> boxes;
    int minCovered, maxCovered;       // rows covered end to end
};

// The menu's apron seen from its camera, lawns beside it, and the ways a box covers nothing.
const std::vector<Case> kCases = {
    {"ApronFillsTheLowerRows", {{4, 16, -52}, {8, 0, 40}}, {{{10, -1.03f, 8}, {130, 2, 120}}}, 60, 150},
    {"ApronAndLawnTogether", {{-40, 10, -40}, {-30, 0, 40}},
     {{{10, -1.03f, 8}, {130, 2, 120}}, {{-62, -0.05f, 0}, {40, 0.1f, 200}}}, 40, 150},
    {"TurnedBox", {{0, 20, -80}, {0, 0, 0}}, {{{0, -1, 0}, {150, 2, 150}, 30}}, 40, 170},
    {"EyeInsideTheBox", {{0, 0, 0}, {0, 0, 10}}, {{{0, 0, 0}, {10, 10, 10}}}, 0, 0},
    {"BoxBeyondTheFarPlane", {{0, 10, 0}, {0, 0, 100}, 0.1f, 50}, {{{0, 0, 300}, {400, 400, 10}}}, 0, 0},
    {"BoxBehindTheEye", {{0, 0, 0}, {0, 0, 10}}, {{{0, 0, -50}, {400, 400, 10}}}, 0, 0},
    {"TwoBoxesWithAGap", {{0, 0, -100}, {0, 0, 0}}, {{{-101, 0, 0}, {200, 400, 10}}, {{101, 0, 0}, {200, 400, 10}}}, 0, 0},
    {"TwoBoxesThatOverlap", {{0, 0, -100}, {0, 0, 0}}, {{{-99, 0, 0}, {200, 400, 10}}, {{99, 0, 0}, {200, 400, 10}}},
     kHeight, kHeight},
    // The box reaches behind the eye, so the near plane cuts it; just above its top, the near plane
    // cuts the top away under the lowest rows and they see into the box: nothing is covered end to end.
    {"NearPlaneCutsTheBox", {{0, 3, 0}, {0, 0.5f, 10}}, {{{0, 0, 20}, {200, 1.9f, 41}}}, 20, 150},
    {"NearPlaneCutsTheTopAway", {{0, 1, 0}, {0, 0.5f, 10}}, {{{0, 0, 20}, {200, 1.9f, 41}}}, 0, 0},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CoveredRowsCases : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(CoveredRowsCases, RowsCountedCoveredShowABoxAtEveryPixel) {
    const Case& c = GetParam();
    int first = 0, last = 0;
    const int covered = coveredRows(c.view, c.boxes, first, last);
    EXPECT_GE(covered, c.minCovered);
    EXPECT_LE(covered, c.maxCovered);
    ASSERT_LE(first, last);
    for (int row = 0; row < kHeight; ++row) {
        if (row >= first && row < last) continue;
        for (int x = 0; x < kWidth; ++x)
            ASSERT_TRUE(boxAt(c.view, c.boxes, x + 0.5f, row + 0.5f)) << "row " << row << " pixel " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Views, CoveredRowsCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// Whether the segment from the eye to p enters one of the boxes from outside on its way, past the near
// plane: a box's face is then drawn in front of p.
bool boxBefore(const View& view, const std::vector<Box>& boxes, const Vec3& p) {
    const float length = glm::length(p - view.eye);
    for (const Box& box : boxes) {
        const float t = entry(box, view.eye, p);
        if (t < 1 && t * length > view.nearPlane) return true;
    }
    return false;
}

struct HiddenCase {
    std::string name;
    Box item;                         // what may lie hidden
    bool hidden;
};

// The menu's apron and lawn from the menu's camera, and ground under, beside and above them.
const View kMenuView{{4, 16, -52}, {8, 0, 40}};
const std::vector<Box> kMenuBoxes = {{{10, -1.03f, 8}, {130, 2, 120}}, {{-62, -0.05f, 0}, {40, 0.1f, 200}}};
const std::vector<HiddenCase> kHiddenCases = {
    {"GroundUnderTheApron", {{10, -2, 0}, {40, 1, 30}}, true},
    {"GroundUnderApronAndLawnBoth", {{-50, -1.5f, -10}, {30, 1, 20}}, true},
    {"GroundReachingPastTheApron", {{60, -2, 0}, {60, 1, 30}}, false},
    {"PostStandingThroughTheApron", {{10, 0, 20}, {2, 6, 2}}, false},
    {"JetOnTheApron", {{1.5f, 1.5f, -14.5f}, {8, 2, 8}}, false},
    {"GroundBehindTheEye", {{4, -2, -60}, {10, 1, 10}}, false},
};

void PrintTo(const HiddenCase& c, std::ostream* os) { *os << c.name; }

class HiddenCases : public ::testing::TestWithParam<HiddenCase> {};

TEST_P(HiddenCases, WhatIsHiddenHasABoxInFrontOfEveryPoint) {
    const HiddenCase& c = GetParam();
    CoveredRows rows;
    rows.begin(kMenuView.viewProj(), kMenuView.eye, kWidth, kHeight);
    for (const Box& b : kMenuBoxes) rows.addBox(b.model());
    const glm::mat4 m = c.item.model();
    const bool hidden = rows.hides(Vec3(m[3]), Vec3(m[0]) * 0.5f, Vec3(m[1]) * 0.5f, Vec3(m[2]) * 0.5f);
    EXPECT_EQ(hidden, c.hidden);
    if (!hidden) return;
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j)
            for (int k = 0; k <= 8; ++k) {
                const Vec3 p = Vec3(m * Vec4(i / 8.0f - 0.5f, j / 8.0f - 0.5f, k / 8.0f - 0.5f, 1));
                ASSERT_TRUE(boxBefore(kMenuView, kMenuBoxes, p)) << i << " " << j << " " << k;
            }
}

INSTANTIATE_TEST_SUITE_P(MenuGround, HiddenCases, ::testing::ValuesIn(kHiddenCases),
                         [](const ::testing::TestParamInfo<HiddenCase>& info) { return info.param.name; });

// Only a mesh that is exactly its box may stand for one.
TEST(CoveredRows, ABoxMeshIsOneWithEveryFaceWholeAndTurnedOut) {
    std::unique_ptr<Mesh> cube = Mesh::makeBuiltin("cube");
    ASSERT_TRUE(cube);
    EXPECT_TRUE(isClosedBox(*cube));

    Mesh open = *cube;                // one face missing
    open.positions.resize(30);
    open.computeBounds();
    EXPECT_FALSE(isClosedBox(open));

    Mesh inward = *cube;              // one triangle wound the other way
    std::swap(inward.positions[1], inward.positions[2]);
    EXPECT_FALSE(isClosedBox(inward));

    Mesh doubled = *cube;             // a face's triangle twice and its other half missing
    for (int k = 0; k < 3; ++k) doubled.positions[3 + k] = doubled.positions[k];
    EXPECT_FALSE(isClosedBox(doubled));

    Mesh dented = *cube;              // a corner pushed in
    dented.positions[0] *= 0.5f;
    EXPECT_FALSE(isClosedBox(dented));

    for (const char* other : {"quad", "sphere"}) EXPECT_FALSE(isClosedBox(*Mesh::makeBuiltin(other))) << other;
}

}  // namespace covered_rows_test
}  // namespace
