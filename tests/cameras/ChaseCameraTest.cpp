// The chase camera and its target: the starting place, the follow rules at followFactor 1 and 0,
// the velocity lag, the pull-in against layer-0 scenery, the rumble, and the driver that runs both
// late steps every frame (target first) and rumbles on the player's hits.
#include <gtest/gtest.h>

#include <cmath>

#include "../opponents/PickupTestWorld.h"
#include "cameras/ChaseCamera.h"
#include "cameras/ChaseCameraDriver.h"
#include "cameras/ChaseTarget.h"

namespace {
namespace chase_camera_test {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;

namespace {

namespace math = engine::math;

// At the turn rate of 10 per second, one step of this length covers about a sixth of the remaining
// angle, so the camera visibly lags; the test of a large step passes 0.1 s instead.
constexpr float kDt = 1.0f / 60;

float degreesBetween(const Quat& a, const Quat& b) { return math::angle(a, b); }

// The tolerance holds per axis, not for the length of the difference, so a failure names the axis
// that is off.
void expectNear(const Vec3& a, const Vec3& b, float tolerance, const char* what = "") {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// ChaseTarget and ChaseCamera keep their shared state in statics, which outlive the world of a
// single test. SetUp puts them back to a target at rest at the origin, full following and no
// rumble; a new static in either class needs its reset here too, or one test's values reach the
// next.
class ChaseCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        ChaseTarget::position = {0, 0, 0};
        ChaseTarget::rotation = math::identity();
        ChaseTarget::velocity = {0, 0, 0};
        ChaseCamera::rumble = 0;
        ChaseCamera::followFactor = 1;
        ChaseCamera::rumbleRotation = math::identity();
    }
    // Resets again on the way out, so that tests of other suites in the same process do not start
    // with a leftover rumble or followFactor.
    void TearDown() override { SetUp(); }

    world_test::TestWorld w;

    // The pose is set before ChaseTarget is added, so the first pose the component can publish is
    // already the wanted one.
    GameObject* makeTarget(const Vec3& position, const Vec3& euler) {
        GameObject* t = w.world.createObject("Target");
        t->transform().setPosition(position);
        t->transform().setEulerAngles(euler);
        t->addComponent<ChaseTarget>();
        return t;
    }
    ChaseCamera* makeCamera() { return w.world.createObject("Chase Camera")->addComponent<ChaseCamera>(); }

    // Where the rules put the camera for a followed point and rotation, and how it is turned.
    static Vec3 wantedPosition(const Vec3& point, const Quat& rotation, float pitch = 13, float distance = 7) {
        // In the followed frame the defaults give an offset of 7 * sin 13 = 1.57 up and 7 * cos 13
        // = 6.82 back, which the rotation then carries into the world.
        const float p = pitch * math::kDeg2Rad;
        return point + math::rotate(rotation, Vec3{0, distance * std::sin(p), -distance * std::cos(p)});
    }
    static Quat wantedRotation(const Vec3& point, const Quat& rotation, const Vec3& cameraPosition) {
        // The camera looks at a point 50 ahead of the followed point, not at the point itself, and
        // takes its up direction from the followed rotation, so a roll of the jet rolls the view.
        return math::lookRotation(point - cameraPosition + math::rotate(rotation, {0, 0, 50}), math::rotate(rotation, math::kUp));
    }
};

TEST_F(ChaseCameraTest, StartsExactlyBehindAndAboveThePublishedTarget) {
    const Vec3 p{10, 20, 30};
    makeTarget(p, {0, 90, 0});
    ChaseCamera* cam = makeCamera();
    w.step();
    const Quat r = math::euler(0, 90, 0);
    expectNear(ChaseTarget::position, p, 1e-5f, "published before the first frame");
    const Vec3 at = cam->transform().position();
    expectNear(at, wantedPosition(p, r), 1e-3f);
    // Worked out by hand, so a mistake in wantedPosition cannot hide itself: heading 90 turns
    // "back" into -x, which puts the camera near (3.18, 21.57, 30).
    expectNear(at, p + Vec3{-7 * std::cos(13 * math::kDeg2Rad), 7 * std::sin(13 * math::kDeg2Rad), 0}, 1e-3f, "behind a jet heading +x");
    EXPECT_LT(degreesBetween(cam->transform().rotation(), wantedRotation(p, r, at)), 1e-2f);
}

// With no ChaseTarget in the world, the camera can only read the statics as SetUp left them: the
// origin, no turn, no velocity.
TEST_F(ChaseCameraTest, ACameraSetUpBeforeAnyTargetUsesTheInitialState) {
    ChaseCamera* cam = makeCamera();
    w.step();
    const Vec3 at = cam->transform().position();
    expectNear(at, {0, 7 * std::sin(13 * math::kDeg2Rad), -7 * std::cos(13 * math::kDeg2Rad)}, 1e-4f);
    const Vec3 aimed = glm::normalize(Vec3{0, 0, 50} - at);
    EXPECT_GT(glm::dot(cam->transform().forward(), aimed), 0.99999f) << "aims at (0, 0, 50)";
}

TEST_F(ChaseCameraTest, FollowFactorOneHoldsThePublishedRotationAfterEveryStep) {
    makeTarget({0, 0, 0}, {0, 0, 0});
    ChaseCamera* cam = makeCamera();
    w.step();
    for (int i = 1; i <= 8; ++i) {
        // Written straight into the static. Calling UpdateTransform by hand, with no world step
        // between, keeps the value from being replaced by the target object's own pose.
        ChaseTarget::rotation = math::euler(5.0f * i, 37.0f * i, -11.0f * i);
        cam->UpdateTransform(kDt);
        EXPECT_LT(degreesBetween(cam->mTargetRot, ChaseTarget::rotation), 1e-2f) << "step " << i;
        // Tells the two rotations apart: mTargetRot jumps to the published one, while mCurrentRot
        // only turns part of the way in a step.
        EXPECT_GT(degreesBetween(cam->mCurrentRot, cam->mTargetRot), 0.1f) << "the camera itself lags";
    }
}

TEST_F(ChaseCameraTest, FollowFactorZeroKeepsTheHeldRotationAndTheCameraTurnsTowardIt) {
    makeTarget({0, 0, 0}, {0, 0, 0});
    ChaseCamera* cam = makeCamera();
    w.step();
    ChaseTarget::rotation = math::euler(0, 60, 0);
    cam->UpdateTransform(kDt);   // a little way toward heading 60
    const Quat held = cam->mTargetRot;
    ChaseCamera::followFactor = 0;
    // Half a turn away from the held heading of 60, so even a small share of the published
    // rotation leaking in would exceed the tolerance.
    ChaseTarget::rotation = math::euler(0, -120, 0);
    float last = degreesBetween(cam->mCurrentRot, held);
    for (int i = 0; i < 40; ++i) {
        cam->UpdateTransform(kDt);
        EXPECT_LT(degreesBetween(cam->mTargetRot, held), 1e-3f) << "the published rotation is ignored";
        const float now = degreesBetween(cam->mCurrentRot, held);
        // The small allowance is for rounding once the angle is nearly zero and stops shrinking
        // measurably.
        EXPECT_LT(now, last + 1e-4f) << "turning toward the held rotation";
        last = now;
    }
    // The camera starts about 50 degrees short of the held heading; closing a sixth per step
    // leaves roughly 0.03 after 40 steps, well under the limit.
    EXPECT_LT(last, 1.0f);

    ChaseCamera::followFactor = 3;   // acts as 1
    cam->UpdateTransform(kDt);
    EXPECT_LT(degreesBetween(cam->mTargetRot, ChaseTarget::rotation), 1e-2f);
}

TEST_F(ChaseCameraTest, ALargeStepSnapsTheCameraRotation) {
    makeTarget({0, 0, 0}, {0, 0, 0});
    ChaseCamera* cam = makeCamera();
    w.step();
    ChaseTarget::rotation = math::euler(20, 150, 30);
    cam->UpdateTransform(0.1f);   // 10 per second times 0.1 s reaches 1
    EXPECT_LT(degreesBetween(cam->mCurrentRot, ChaseTarget::rotation), 1e-2f);
}

TEST_F(ChaseCameraTest, AtConstantVelocityTheFollowedPointTrailsByTheLag) {
    makeTarget({0, 0, 0}, {0, 0, 0});
    ChaseCamera* cam = makeCamera();
    w.step();
    const Vec3 v{0, 4, 30};
    ChaseTarget::velocity = v;
    // Four seconds of steps give mCurrentVel time to settle on v. The position moves before the
    // update, so the camera works from the current frame's point.
    for (int i = 0; i < 240; ++i) {
        ChaseTarget::position += v * kDt;
        cam->UpdateTransform(kDt);
    }
    expectNear(cam->mCurrentVel, v, 1e-3f);
    // The lag is 0.05 s of travel: at (0, 4, 30) the followed point ends up 0.2 lower and 1.5
    // further back than the target.
    expectNear(cam->mCurrentPos, ChaseTarget::position - v * 0.05f, 1e-3f);
}

TEST_F(ChaseCameraTest, OnlyLayerZeroSceneryPullsTheCameraIn) {
    for (int layer : {0, 12}) {
        // The statics still hold the previous pass's values, so they are reset by hand; the
        // separate world keeps the first wall and camera out of the second pass.
        SetUp();
        world_test::TestWorld local;
        GameObject* wall = local.world.createObject("Wall");
        wall->layer = layer;
        wall->transform().setPosition({0, 0, -4});
        wall->addComponent<engine::BoxCollider>()->size = {20, 20, 1};
        GameObject* t = local.world.createObject("Target");
        t->addComponent<ChaseTarget>();
        auto* cam = local.world.createObject("Chase Camera")->addComponent<ChaseCamera>();
        local.world.step(kDt);
        const Vec3 at = cam->transform().position();
        if (layer == 0) {
            // The wall is centred at z = -4 and 1 thick, so its face toward the target is at -3.5,
            // short of the unobstructed -6.82. The camera slides along its line to the target,
            // which lowers it from 1.57 to 3.5 * tan 13 = 0.81.
            EXPECT_NEAR(at.z, -3.5f, 1e-3f) << "on the wall's near face";
            EXPECT_NEAR(at.y, 3.5f * std::tan(13 * math::kDeg2Rad), 1e-3f) << "on the pitched line";
        } else {
            expectNear(at, wantedPosition({0, 0, 0}, math::identity()), 1e-4f, "other layers never pull in");
        }
    }
}

TEST_F(ChaseCameraTest, NoRumbleAtOneThousandthOfASecond) {
    makeTarget({0, 0, 0}, {0, 0, 0});
    ChaseCamera* cam = makeCamera();
    w.step();
    ChaseCamera::rumble = 0.001f;
    // A leftover jitter, there to show that the late step clears the rotation even when it does
    // not count rumble down.
    ChaseCamera::rumbleRotation = math::euler(3, 3, 0);
    cam->OnLateUpdate();
    EXPECT_FLOAT_EQ(ChaseCamera::rumble, 0.001f);
    EXPECT_TRUE(math::approxEqual(ChaseCamera::rumbleRotation, math::identity()));
    EXPECT_LT(degreesBetween(cam->transform().rotation(), wantedRotation({0, 0, 0}, math::identity(), cam->transform().position())), 1e-2f);
}

TEST_F(ChaseCameraTest, ARumbleJittersUpToFiveDegreesFadesOverItsLastFifthAndStops) {
    makeTarget({0, 0, 0}, {0, 0, 0});
    ChaseCamera* cam = makeCamera();
    w.step();
    ChaseCamera::rumble = 1;
    float largest = 0;
    int frames = 0;
    // The frame cap turns a rumble that fails to run out into a failed test instead of an endless
    // loop.
    while (ChaseCamera::rumble > 0.001f && frames < 200) {
        const float before = ChaseCamera::rumble;
        // The world step supplies deltaTime but takes nothing off rumble itself, as there is no
        // driver here; the call below does the counting, and the check expects exactly one
        // deltaTime less.
        w.step();
        cam->OnLateUpdate();
        ++frames;
        EXPECT_NEAR(ChaseCamera::rumble, before - w.world.time().deltaTime, 1e-5f);
        const Vec3 e = math::eulerAngles(ChaseCamera::rumbleRotation);
        // Euler angles may come back as 358 rather than -2; deltaAngle folds them to the short way
        // round before they are compared.
        const float pitch = std::fabs(math::deltaAngle(0, e.x)), yaw = std::fabs(math::deltaAngle(0, e.y));
        // The limit is 25 degrees per second left, capped at 0.2 s: with 0.5 s left it is 5
        // degrees, with 0.1 s left 2.5.
        const float limit = std::min(before, 0.2f) * 25 + 1e-3f;
        EXPECT_LE(pitch, limit) << "frame " << frames;
        EXPECT_LE(yaw, limit) << "frame " << frames;
        largest = std::max({largest, pitch, yaw});
        // The jitter is a turn in the camera's own frame on top of the follow step.
        const Quat followed = wantedRotation(cam->mCurrentPos, cam->mCurrentRot, cam->transform().position());
        EXPECT_LT(degreesBetween(cam->transform().rotation(), math::multiply(followed, ChaseCamera::rumbleRotation)), 1e-2f);
    }
    EXPECT_EQ(frames, 60) << "one second of frames";
    EXPECT_GT(largest, 1.0f) << "it does shake";
    // The loop ends with the last jitter still stored; it takes one more late step to put the
    // rotation back to identity.
    cam->OnLateUpdate();
    EXPECT_TRUE(math::approxEqual(ChaseCamera::rumbleRotation, math::identity())) << "stopped";
}

TEST_F(ChaseCameraTest, TheDriverMovesTheTargetFirstThenTheCameraEveryFrame) {
    GameObject* jet = w.world.createObject("Jet");   // no ChaseTarget of its own: the driver adds one
    jet->transform().setPosition({0, 30, 0});
    GameObject* camObject = w.world.createObject("Chase Camera");
    auto* cam = camObject->addComponent<ChaseCamera>();
    auto* driver = camObject->addComponent<ChaseCameraDriver>();
    driver->target = &jet->transform();   // set after creation, as a script would
    w.step();
    ASSERT_NE(jet->getComponent<ChaseTarget>(), nullptr);
    for (int i = 1; i <= 30; ++i) {
        jet->transform().setPosition({0, 30, 2.0f * i});
        jet->transform().setEulerAngles({0, 3.0f * i, 0});
        w.step();
        // The jet moves 2 units a frame, so a camera stepped before its target would be 2 behind
        // and fail this check.
        expectNear(cam->mCurrentPos, jet->transform().position(), 1e-4f, "the same frame's target");
    }
    // Measured from the camera's own lagging rotation, since the jet keeps turning 3 degrees a
    // frame and mCurrentRot has not caught up.
    expectNear(cam->transform().position(), wantedPosition(cam->mCurrentPos, cam->mCurrentRot), 1e-3f);
}

TEST_F(ChaseCameraTest, TheDriverRumblesOnThePlayersHitsOnly) {
    w.makePlayer({0, 50, 0}, 100);
    GameObject* camObject = w.world.createObject("Chase Camera");
    camObject->addComponent<ChaseCamera>();
    auto* driver = camObject->addComponent<ChaseCameraDriver>();
    driver->rumbleOnHit = 0.4f;
    w.step(3);
    // The first sight of the player's health must not count as a hit.
    EXPECT_EQ(ChaseCamera::rumble, 0);
    w.player->healthScript->health = 85;   // a missile hit
    w.step();
    EXPECT_FLOAT_EQ(ChaseCamera::rumble, 0.4f);
    // 40 frames are about 0.67 s, enough for the 0.4 s rumble to run out before the armor changes.
    w.step(40);
    EXPECT_LE(ChaseCamera::rumble, 0.001f);
    w.player->SetArmorCount(50);   // a pickup
    w.step(5);
    EXPECT_LE(ChaseCamera::rumble, 0.001f);
}

}  // namespace

}  // namespace chase_camera_test
}  // namespace
