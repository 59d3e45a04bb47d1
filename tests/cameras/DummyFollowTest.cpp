/*
 * Checks that a camera with DummyFollow takes its pivot's position after a world step, with or
 * without its starting placement added and the pivot's rotation copied. A parameterised test runs
 * the combinations of the two flags on a pivot that is a child of a moving, turning jet. A last
 * test leaves the pivot unset and expects the camera to stay put.
 */
#include <gtest/gtest.h>

#include "TestNames.h"
#include "cameras/DummyFollow.h"
#include "engine/core/World.h"

namespace {
namespace dummy_follow_test {

using engine::Vec3;
using engine::World;

namespace {

struct PivotCase {
    bool keepStartOffset;
    bool followRotation;
};

class CockpitCamera : public ::testing::TestWithParam<PivotCase> {};

// Rigidly on the pivot, plus the starting placement when keepStartOffset is set; the rotation is
// copied only with followRotation.
TEST_P(CockpitCamera, SitsOnThePivot) {
    const PivotCase& c = GetParam();
    World world;
    auto* jet = world.createObject("Jet");
    auto* pivot = world.createObject("Pivot", &jet->transform());
    pivot->transform().setLocalPosition(Vec3{0, 0.5f, 0.2f});
    jet->transform().setPosition(Vec3{100, 40, -30});
    auto* camera = world.createObject("Camera");
    // Placed before DummyFollow is added, since this placement is what startOffset is expected to
    // hold.
    camera->transform().setPosition(Vec3{1, 2, 3});
    camera->transform().setEulerAngles(Vec3{0, 10, 0});
    auto* follow = camera->addComponent<DummyFollow>();
    follow->fpsCameraPivot = engine::Ref<engine::Transform>(&pivot->transform());
    follow->keepStartOffset = c.keepStartOffset;
    follow->followRotation = c.followRotation;

    for (int i = 0; i < 3; ++i) {
        jet->transform().setEulerAngles(Vec3{5.0f * i, 30.0f * i, 10.0f});
        // The jet moves before the step, so a camera using the previous frame's pivot would be
        // about 7 units off.
        jet->transform().setPosition(jet->transform().position() + Vec3{0, 0, 7});
        world.step(1.0f / 60);
        // The offset is added along the world axes: it stays (1, 2, 3) however the pivot is
        // turned.
        const Vec3 expected = pivot->transform().position() + (c.keepStartOffset ? Vec3{1, 2, 3} : Vec3{0, 0, 0});
        EXPECT_NEAR(glm::length(camera->transform().position() - expected), 0.0f, 1e-4f);
        const engine::Quat expectedRotation = c.followRotation ? pivot->transform().rotation() : engine::math::euler(0, 10, 0);
        EXPECT_LT(engine::math::angle(camera->transform().rotation(), expectedRotation), 0.01f);
    }
    // The offset is recorded whether or not keepStartOffset puts it to use.
    EXPECT_EQ(follow->startOffset, Vec3(1, 2, 3));
}

INSTANTIATE_TEST_SUITE_P(Cameras, CockpitCamera, ::testing::Values(
    PivotCase{false, true}, PivotCase{true, true}, PivotCase{false, false}, PivotCase{true, false}),
    testnames::by([](const PivotCase& c) { return testnames::join(c.keepStartOffset ? "keepsStartOffset" : "onThePivot", c.followRotation ? "turnsWithIt" : "keepsItsRotation"); }));

TEST(DummyFollow, WithoutAPivotNothingMoves) {
    World world;
    auto* camera = world.createObject("Camera");
    camera->transform().setPosition(Vec3{4, 5, 6});
    camera->addComponent<DummyFollow>();
    world.step(0.1f);
    EXPECT_EQ(camera->transform().position(), Vec3(4, 5, 6));
}

}  // namespace

}  // namespace dummy_follow_test
}  // namespace
