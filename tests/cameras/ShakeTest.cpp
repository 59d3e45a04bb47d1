/*
 * Drives the camera shake through whole frames and checks what it moves, what it suspends and when
 * it ends. A rig builds a world with a jet, a follow camera and the shake on that camera; a test
 * takes a first step, starts a shake by call or by scripted key, and reads positions and enabled
 * flags after further steps. The shared instance is static, so the rig clears it before creating
 * its own shake. The timings rest on step length against shakingTime: at 0.05 s per step, half a
 * second is about ten frames.
 */
#include <gtest/gtest.h>

#include <set>

#include "TestNames.h"
#include "cameras/Shake.h"
#include "cameras/SmoothFollow3D.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "flight/FighterController.h"

namespace {
namespace shake_test {

using engine::Vec3;
using engine::World;

namespace {

// Scripted keyboard for the world. It writes the key's state on each poll, so K is up again on a
// frame that is not in the set.
class KeySource : public engine::InputSource {
public:
    std::set<long> kFrames;   // frames on which K goes down
    void poll(engine::Input& input, long frame) override { input.setKey(engine::KeyCode::K, kFrames.count(frame) > 0); }
};

struct ShakeRig {
    World world;
    // Borrowed from the world, which owns the input source; tests use it to schedule key presses
    // after the rig is built.
    KeySource* keys;
    engine::GameObject* camera;
    Shake* shake;
    SmoothFollow3D* follow;
    FighterController* motion;

    // With withReferences false the follower and the jet's motion still exist but the shake is not
    // told of them, so a test can check that they are left alone.
    explicit ShakeRig(bool withReferences = true) {
        // The instance is static and outlives a rig, so a registration from an earlier test is
        // dropped before the new shake registers itself.
        Shake::instance.reset();
        auto source = std::make_unique<KeySource>();
        // Taken before the move, because the unique_ptr is empty once the world has the source.
        keys = source.get();
        world.setInputSource(std::move(source));
        auto* jet = world.createObject("Jet");
        motion = jet->addComponent<FighterController>();
        motion->speed = 6;
        motion->maximumY = 1000;
        camera = world.createObject("Main Camera");
        camera->transform().setPosition(Vec3{10, 20, 30});
        follow = camera->addComponent<SmoothFollow3D>();   // no target: it never moves the camera itself
        shake = camera->addComponent<Shake>();
        shake->shakeOnX = 0.3f;
        shake->shakeOnY = 0.2f;
        shake->shakeOnZ = 0.1f;
        shake->shakingTime = 0.5f;
        if (withReferences) {
            shake->smoothFollow3D = engine::Ref<SmoothFollow3D>(follow);
            shake->fighterController = engine::Ref<FighterController>(motion);
        }
    }
    Vec3 position() const { return camera->transform().position(); }
};

// These two repeat the camera position and the amplitudes set in the rig and must change together
// with them.
const Vec3 kHome{10, 20, 30};
const Vec3 kAmplitude{0.3f, 0.2f, 0.1f};

TEST(Shake, RegistersItselfAtCreation) {
    ShakeRig rig;
    EXPECT_EQ(Shake::sharedInstance(), rig.shake);
    ShakeRig later;
    EXPECT_EQ(Shake::sharedInstance(), later.shake) << "a later instance replaces the earlier one";
}

// One frame displaced by the amplitudes, two at the starting position, for shakingTime; meanwhile
// the follow camera and the aircraft's motion are off, and both come back on at the end.
TEST(Shake, AThreeFrameCycleWhileTheFollowerAndTheMotionAreSuspended) {
    ShakeRig rig;
    rig.world.step(0.1f);
    rig.shake->startShake();
    EXPECT_TRUE(rig.shake->shakeEnabled);
    EXPECT_FALSE(rig.follow->enabled());
    EXPECT_FALSE(rig.motion->enabled());

    std::vector<int> displaced;
    int frame = 0;
    // The cap of 100 frames ends the loop if the shake never stops, so that the test fails instead
    // of hanging.
    while (rig.shake->shakeEnabled && frame < 100) {
        rig.world.step(0.05f);
        const Vec3 p = rig.position();
        // A frame counts as displaced once it leaves the start position, and it must then be off
        // by the full amplitude on all three axes; a partial displacement fails.
        if (glm::length(p - kHome) > 1e-5f) {
            EXPECT_NEAR(glm::length(p - (kHome + kAmplitude)), 0.0f, 1e-5f) << "frame " << frame;
            displaced.push_back(frame);
        }
        ++frame;
    }
    // The spacing loop below compares neighbours, so with fewer than two displaced frames it would
    // check nothing.
    ASSERT_GE(displaced.size(), 2u);
    for (std::size_t i = 1; i < displaced.size(); ++i) EXPECT_EQ(displaced[i] - displaced[i - 1], 3);
    // Half a second at 0.05 s is 10 frames, and the tolerance admits 9 to 11.
    EXPECT_NEAR(frame * 0.05f, 0.5f, 0.051f) << "ends on the first frame after shakingTime";
    EXPECT_EQ(rig.position(), kHome);
    EXPECT_TRUE(rig.follow->enabled());
    EXPECT_TRUE(rig.motion->enabled());
}

TEST(Shake, TheAircraftStandsStillDuringTheShake) {
    ShakeRig rig;
    rig.world.step(0.1f);
    auto& jet = rig.motion->transform();
    rig.shake->startShake();
    const Vec3 at = jet.position();
    rig.world.step(0.1f);
    rig.world.step(0.1f);
    EXPECT_EQ(jet.position(), at);
    // Two steps used 0.2 s of the 0.5 s shake. Five more reach 0.7 s, which leaves about two
    // frames for the jet to fly again.
    for (int i = 0; i < 5; ++i) rig.world.step(0.1f);
    EXPECT_GT(jet.position().z, at.z + 1.0f) << "moving again after the shake";
}

TEST(Shake, EndsWithBothSuspendedComponentsEnabledWhateverTheyWereBefore) {
    ShakeRig rig;
    // The end of a shake does not restore the earlier state: a follower that was off beforehand
    // comes back on as well.
    rig.follow->setEnabled(false);   // e.g. the cockpit view, or the camera frozen at death
    rig.world.step(0.1f);
    rig.shake->startShake();
    for (int i = 0; i < 8; ++i) rig.world.step(0.1f);
    EXPECT_TRUE(rig.follow->enabled());
    EXPECT_TRUE(rig.motion->enabled());
}

TEST(Shake, ThePhaseCarriesOverIntoTheNextShake) {
    ShakeRig rig;
    rig.shake->shakingTime = 0.1f;
    rig.world.step(0.05f);
    rig.shake->startShake();
    for (int i = 0; i < 6 && rig.shake->shakeEnabled; ++i) rig.world.step(0.05f);
    ASSERT_FALSE(rig.shake->shakeEnabled);
    // The phase is compared with whatever the first shake left behind, so the test does not depend
    // on which phase that is.
    const Shake::ShakePhase left = rig.shake->shakePhase;
    rig.shake->startShake();
    EXPECT_EQ(rig.shake->shakePhase, left) << "not reset by a new shake";
}

// A shake started during another takes the current (displaced) position as the start of both, since
// there is one originalPosition; the first one's end re-enables both suspended components and ends
// the jolting while the second's wait still runs.
TEST(Shake, ASecondShakeDuringTheFirst) {
    ShakeRig rig;
    rig.world.step(0.05f);
    rig.shake->startShake();
    rig.world.step(0.05f);   // neutral
    rig.world.step(0.05f);   // displaced
    // The rest of the test needs the second shake to start on a displaced frame, so it stops here
    // if the cycle has shifted.
    ASSERT_NEAR(glm::length(rig.position() - (kHome + kAmplitude)), 0.0f, 1e-5f);
    rig.shake->startShake();
    // The start position is now {10.3, 20.2, 30.1}, so the end of the shake returns the camera
    // there and not to its first place.
    EXPECT_EQ(rig.shake->originalPosition, kHome + kAmplitude) << "the displaced position";
    while (!rig.follow->enabled()) rig.world.step(0.05f);
    EXPECT_TRUE(rig.motion->enabled());
    EXPECT_FALSE(rig.shake->shakeEnabled);
    EXPECT_EQ(rig.position(), kHome + kAmplitude);
    rig.world.step(0.05f);
    EXPECT_EQ(rig.position(), kHome + kAmplitude) << "no more jolts";
    // Twelve frames are 0.6 s, long enough for the second shake's own 0.5 s wait to run out too.
    for (int i = 0; i < 12; ++i) rig.world.step(0.05f);
    EXPECT_EQ(rig.position(), kHome + kAmplitude);
    EXPECT_TRUE(rig.follow->enabled());
}

TEST(Shake, WithoutItsReferencesItStillJoltsAndLeavesEverythingEnabled) {
    ShakeRig rig(false);
    rig.world.step(0.1f);
    rig.shake->startShake();
    EXPECT_TRUE(rig.follow->enabled());
    EXPECT_TRUE(rig.motion->enabled());
    for (int i = 0; i < 10; ++i) rig.world.step(0.1f);
    EXPECT_EQ(rig.position(), kHome);
    EXPECT_TRUE(rig.follow->enabled());
}

struct TriggerCase {
    bool developmentBuild;
    bool shakes;
};

class ShakeKey : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(ShakeKey, KStartsAShakeOnlyInDevelopmentBuilds) {
    const TriggerCase& c = GetParam();
    ShakeRig rig;
    rig.world.device().developmentBuild = c.developmentBuild;
    // Frames count from 0: the three steps below poll frames 0 to 2 and the fourth polls frame 3,
    // where K goes down.
    rig.keys->kFrames = {3};
    for (int i = 0; i < 3; ++i) rig.world.step(0.02f);
    EXPECT_FALSE(rig.shake->shakeEnabled);
    rig.world.step(0.02f);
    EXPECT_EQ(rig.shake->shakeEnabled, c.shakes);
    // A started shake suspends the jet's motion, so this flag is the opposite of the shake's.
    EXPECT_EQ(rig.motion->enabled(), !c.shakes);
}

INSTANTIATE_TEST_SUITE_P(Cameras, ShakeKey, ::testing::Values(TriggerCase{true, true}, TriggerCase{false, false}),
    testnames::by([](const TriggerCase& c) { return std::string(c.developmentBuild ? "developmentBuild" : "releaseBuild"); }));

}  // namespace

}  // namespace shake_test
}  // namespace
