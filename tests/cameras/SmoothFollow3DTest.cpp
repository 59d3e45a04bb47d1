/*
 * Checks how the follow camera chases its target's heading, height and distance. A rig places a
 * target and a camera at chosen headings, a test changes a damping or the target and steps the
 * world, and the result is read from where the camera ends up. Heading and height both move by a
 * share of the remaining gap, damping times frame time, held at 1 so that long frames land on the
 * goal without overshooting. The tables therefore pair dampings with step lengths on both sides of
 * that limit.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TestNames.h"
#include "cameras/SmoothFollow3D.h"
#include "engine/core/World.h"

namespace {
namespace smooth_follow3_dtest {

using engine::Vec3;
using engine::World;

namespace {

// A half turn built as the quaternion (0, 1, 0, 0) reads back as exactly 180 (Euler(0, 180, 0)
// carries float noise that would decide the fold).
void setHeading(engine::GameObject& o, float heading) {
    if (heading == 180) o.transform().setRotation(engine::math::makeQuat(0, 1, 0, 0));
    else o.transform().setEulerAngles(Vec3{0, heading, 0});
}

// The camera starts 10 behind and 5 above a target at height 20. That is already the wanted
// height, so height changes only in tests that move the target.
struct FollowRig {
    World world;
    engine::GameObject* target;
    engine::GameObject* camera;
    SmoothFollow3D* follow;

    FollowRig(float targetHeading, float cameraHeading) {
        target = world.createObject("Target");
        target->transform().setPosition(Vec3{0, 20, 0});
        setHeading(*target, targetHeading);
        camera = world.createObject("Camera");
        camera->transform().setPosition(Vec3{0, 25, -10});
        setHeading(*camera, cameraHeading);
        follow = camera->addComponent<SmoothFollow3D>();
        follow->target = engine::Ref<engine::Transform>(&target->transform());
    }
    // The heading the camera sits at, seen from the target: where "behind" points.
    float placedHeading() const {
        // Uses positions alone, so it shows where the camera was placed and not where it looks.
        // Swapping the usual atan2 arguments to (x, z) makes 0 degrees point along +z, and a
        // negative result wraps, for example -10 to 350.
        const Vec3 d = target->transform().position() - camera->transform().position();
        float h = std::atan2(d.x, d.z) * engine::math::kRad2Deg;
        return h < 0 ? h + 360 : h;
    }
};

// A signed shortest difference, so going from 350 to 10 counts as +20 and not as -340.
float signedDelta(float from, float to) { return engine::math::deltaAngle(from, to); }

struct HeadingCase {
    const char* name;
    float wanted, current, rotationDamping, dt;
    float expectedChange;   // signed degrees this frame
};

class FollowHeading : public ::testing::TestWithParam<HeadingCase> {};

// The heading blends the shorter way by rotationDamping * dt; exactly 180 is not folded and turns
// positive; a long frame snaps.
TEST_P(FollowHeading, BlendsTheShorterWayByDampingTimesFrameTime) {
    const HeadingCase& c = GetParam();
    FollowRig rig(c.wanted, c.current);
    rig.follow->rotationDamping = c.rotationDamping;
    rig.world.step(c.dt);
    EXPECT_NEAR(signedDelta(c.current, rig.placedHeading()), c.expectedChange, 1e-3f);
}

// From 350 to 10 the short way is +20, and 3 * 0.1 takes 0.3 of it, so the camera moves 6 degrees
// to 356. In the long frame 3 * 0.5 is 1.5, held at 1, which covers the full 80 degrees. The two
// half turns both expect +54, since exactly 180 keeps its positive sign in either direction.
INSTANTIATE_TEST_SUITE_P(Cameras, FollowHeading, ::testing::Values(
    HeadingCase{"ForwardThroughZero", 10, 350, 3, 0.1f, 20 * 0.3f},
    HeadingCase{"BackThroughZero", 350, 10, 3, 0.1f, -20 * 0.3f},
    HeadingCase{"Exactly180Up", 180, 0, 3, 0.1f, 180 * 0.3f},
    HeadingCase{"Exactly180Down", 0, 180, 3, 0.1f, 180 * 0.3f},
    HeadingCase{"LongFrameSnaps", 100, 20, 3, 0.5f, 80},
    HeadingCase{"NoDampingNoTurn", 100, 20, 0, 0.1f, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SmoothFollow3D, KeepsDistanceBehindOnTheHorizontalAndLooksAtTheTarget) {
    FollowRig rig(0, 0);
    rig.follow->distance = 12;
    rig.target->transform().setEulerAngles(Vec3{-30, 0, 40});   // pitch and roll do not move the camera
    rig.world.step(1.0f / 60);
    const Vec3 cam = rig.camera->transform().position();
    const Vec3 tgt = rig.target->transform().position();
    // The distance is measured in the horizontal plane, leaving the height difference out. The
    // next check adds the direction: all 12 units lie along z despite the target's pitch and roll.
    EXPECT_NEAR(std::hypot(tgt.x - cam.x, tgt.z - cam.z), 12.0f, 1e-4f);
    EXPECT_NEAR(tgt.z - cam.z, 12.0f, 1e-4f);
    // A dot product of 1 between unit vectors means the camera looks exactly at the target,
    // including the tilt down from its greater height.
    EXPECT_NEAR(glm::dot(rig.camera->transform().forward(), glm::normalize(tgt - cam)), 1.0f, 1e-5f);
}

struct HeightCase {
    float heightDamping, dt;
    float expectedY;   // from 25 toward 20 + 5 + 10 (the target climbs by 10 first)
};

class FollowHeight : public ::testing::TestWithParam<HeightCase> {};

TEST_P(FollowHeight, TheHeightLagsTheTargetByTheDamping) {
    const HeightCase& c = GetParam();
    FollowRig rig(0, 0);
    rig.follow->heightDamping = c.heightDamping;
    rig.target->transform().setPosition(Vec3{0, 30, 0});
    rig.world.step(c.dt);
    EXPECT_NEAR(rig.camera->transform().position().y, c.expectedY, 1e-4f);
}

// The wanted height is 30 + 5 = 35, a gap of 10 from 25. Damping 2 over 0.1 s closes 0.2 of it and
// gives 27; over 0.5 s the share is exactly 1; over 2 s it would be 4 and is held at 1.
INSTANTIATE_TEST_SUITE_P(Cameras, FollowHeight, ::testing::Values(
    HeightCase{2, 0.1f, 25 + 10 * 0.2f}, HeightCase{2, 0.5f, 35}, HeightCase{2, 2.0f, 35}, HeightCase{0, 0.5f, 25}),
    testnames::by([](const HeightCase& c) { return testnames::join("damping", c.heightDamping, "dt", c.dt); }));

TEST(SmoothFollow3D, HeightDampingZeroNeverChangesTheHeight) {
    FollowRig rig(0, 0);
    rig.follow->heightDamping = 0;
    for (int i = 0; i < 120; ++i) {
        rig.target->transform().setPosition(Vec3{0, 20.0f + i, i * 0.5f});
        rig.world.step(1.0f / 60);
        // An exact comparison in each frame, so that even a tiny drift fails while the target
        // climbs one unit per frame.
        ASSERT_EQ(rig.camera->transform().position().y, 25.0f);
    }
}

TEST(SmoothFollow3D, WithoutATargetOrWhileDisabledTheCameraStaysPut) {
    // The target's heading differs from the camera's by 90 degrees, so a follower that still ran
    // while disabled would visibly move the camera.
    FollowRig rig(90, 0);
    rig.follow->setEnabled(false);
    rig.world.step(0.1f);
    EXPECT_EQ(rig.camera->transform().position(), Vec3(0, 25, -10));
    rig.follow->setEnabled(true);
    rig.world.destroy(rig.target);
    rig.world.step(0.1f);   // destroyed at the end of this frame
    // Read after the step in which the target goes away, since the follower may still move the
    // camera during it. From here on the reference is empty and the position must hold.
    const Vec3 at = rig.camera->transform().position();
    rig.world.step(0.1f);
    EXPECT_EQ(rig.camera->transform().position(), at);
}

}  // namespace

}  // namespace smooth_follow3_dtest
}  // namespace
