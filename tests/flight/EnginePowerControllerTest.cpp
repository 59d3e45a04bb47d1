/*
 * Aims at throttle buttons on screen and checks the target speed, engine pitch, lit buttons and
 * the jet's speed that follow. A JSON scene supplies camera, column, jet and controller;
 * ThrottleRig loads it and runs one frame before a test begins. Direct tests project a button to a
 * screen point and hand it to processTouchPoint, stepping the world afterwards where the repeating
 * updateSpeed call matters. The last two send touches and clicks through an input source instead.
 */
#include <gtest/gtest.h>

#include "TestNames.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Json.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "flight/EnginePowerController.h"
#include "flight/FighterController.h"

namespace {
namespace engine_power_controller_test {

using engine::Json;
using engine::Vec2;
using engine::Vec3;

namespace {

// Ordered from full power down. The index is both the level in LevelCase and lit() and the
// button's row in the scene, so they all depend on this order.
const char* kLevels[5] = {"ButtonPower100", "ButtonPower75", "ButtonPower50", "ButtonPower25", "ButtonPower10"};

// A HUD camera looking at a column of five throttle buttons far below the world, a jet, and an
// optional slab in front of the 75 button that catches rays first.
Json throttleScene(bool blocker) {
    Json column = Json::array();
    for (int i = 0; i < 5; ++i)
        column.push_back({{"name", kLevels[i]}, {"position", {0, 2.4 - 1.2 * i, 0}}, {"scale", {1.7, 0.9, 0.3}},
                          {"components", {{"MeshRenderer", {{"mesh", "button_box"}}}, {"BoxCollider", Json::object()}}}});
    // The controller's references are object names or paths, so renaming a button or its parent
    // means changing the matching field below as well.
    Json objects = {
        {{"name", "HUD Camera"}, {"position", {0, -1000, 0}},
         {"components", {{"Camera", {{"orthographic", true}, {"orthographicSize", 7}, {"nearClipPlane", 0.3}, {"farClipPlane", 60}}}}}},
        {{"name", "Column"}, {"position", {0, -1000, 10}}, {"children", column}},
        {{"name", "Jet"}, {"components", {{"FighterController", {{"speed", 3}, {"maximumY", 1000}}},
                                          {"AudioSource", {{"clip", "engine"}, {"loop", true}}}}}},
        {{"name", "Throttle"},
         {"components", {{"EnginePowerController",
                          {{"buttonPower100", "Column/ButtonPower100"}, {"buttonPower75", "Column/ButtonPower75"},
                           {"buttonPower50", "Column/ButtonPower50"}, {"buttonPower25", "Column/ButtonPower25"},
                           {"buttonPower10", "Column/ButtonPower10"}, {"cameraHUD", "HUD Camera"},
                           {"fighterController", "Jet"}, {"engineSound", "Jet"},
                           {"listOfFighterSpeedFactor", {1.0, 2.0, 3.0}}}}}}}};
    // Sits between camera and column at the height of the 75 button. Spanning 0.95 to 1.45, it
    // leaves the ray to the 50 button, at height 0, clear.
    if (blocker)
        objects.push_back({{"name", "Blocker"}, {"position", {0, -1000 + 1.2, 5}}, {"scale", {3, 0.5, 0.2}},
                           {"components", {{"BoxCollider", Json::object()}}}});
    return Json{{"name", "Throttle"}, {"objects", objects}};
}

struct ThrottleRig {
    engine::World world;
    EnginePowerController* throttle;
    FighterController* jet;
    engine::AudioSource* sound;
    engine::Camera* camera;

    explicit ThrottleRig(bool blocker = false, int storedFighter = 0) {
        // Stored before the scene loads, so the choice is there when the components start. It
        // selects from listOfFighterSpeedFactor: 0 gives factor 1, 2 gives factor 3.
        world.prefs().setInt("currentFighter", storedFighter);
        world.loadSceneFromJson(throttleScene(blocker), "throttle.json");
        throttle = world.find("Throttle")->getComponent<EnginePowerController>();
        jet = world.find("Jet")->getComponent<FighterController>();
        sound = world.find("Jet")->getComponent<engine::AudioSource>();
        camera = world.find("HUD Camera")->getComponent<engine::Camera>();
        world.step(1.0f / 60);   // starts, and the colliders join the physics world
    }
    Vec2 screenPointOf(const char* button) {
        Vec3 s = camera->worldToScreenPoint(world.findPath(std::string("Column/") + button)->transform().position());
        return {s.x, s.y};
    }
    bool lit(int level) { return world.findPath(std::string("Column/") + kLevels[level])->getComponent<engine::MeshRenderer>()->enabled(); }
    void step(int frames) { for (int i = 0; i < frames; ++i) world.step(1.0f / 60); }
};

struct LevelCase {
    int level;           // index into kLevels
    float multiplier;
    float pitch;
};

class ThrottleLevel : public ::testing::TestWithParam<LevelCase> {};

// The column lights from the chosen level down (the 10 button's renderer is never touched); the
// target is the fighter's factor times the level's multiplier; the engine sound takes its pitch.
TEST_P(ThrottleLevel, SetsTheTargetPitchAndLitColumn) {
    const LevelCase& c = GetParam();
    ThrottleRig rig(false, 2);   // factor 3
    // Switched off first, so that a controller which wrongly lit this button along with the others
    // would be caught below.
    rig.world.findPath("Column/ButtonPower10")->getComponent<engine::MeshRenderer>()->setEnabled(false);
    rig.throttle->processTouchPoint(rig.screenPointOf(kLevels[c.level]));
    EXPECT_FLOAT_EQ(rig.throttle->newSpeed, 3.0f * c.multiplier);
    EXPECT_FLOAT_EQ(rig.sound->pitch, c.pitch);
    // The jet starts at 3 and the lowest target here is 3 x 3 = 9, so each row speeds up; slowing
    // down has its own test.
    EXPECT_EQ(rig.throttle->speedUp, 3.0f < 3.0f * c.multiplier);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rig.lit(i), i >= c.level) << kLevels[i];
    EXPECT_FALSE(rig.lit(4)) << "the 10 per cent button's renderer is never changed";
    EXPECT_TRUE(rig.throttle->isInvoking("updateSpeed"));
}

INSTANTIATE_TEST_SUITE_P(Throttle, ThrottleLevel, ::testing::Values(
    LevelCase{0, 9, 1.0f}, LevelCase{1, 8, 0.8f}, LevelCase{2, 7, 0.6f}, LevelCase{3, 5, 0.4f}, LevelCase{4, 3, 0.2f}),
    testnames::by([](const LevelCase& c) { return testnames::join("level", c.level); }));

// 3.0 to full throttle with factor 1: 60 steps of 0.1, one every 0.15 s, about 9 s.
TEST(EnginePowerController, RampsByATenthEveryFifteenHundredthsUntilTheTarget) {
    ThrottleRig rig;
    rig.throttle->processTouchPoint(rig.screenPointOf("ButtonPower100"));
    int steps = 0;
    float last = rig.jet->speed;
    // Twelve seconds against a ramp of about nine, so any step taken past the target would be
    // counted too.
    for (int frame = 0; frame < 12 * 60; ++frame) {
        rig.step(1);
        if (rig.jet->speed != last) {
            ++steps;
            last = rig.jet->speed;
        }
    }
    EXPECT_EQ(steps, 60);
    EXPECT_NEAR(rig.jet->speed, 9.0f, 1e-3f);
    EXPECT_FALSE(rig.throttle->isInvoking("updateSpeed"));
}

TEST(EnginePowerController, ChoosingTheLevelAlreadyReachedLeavesTheSpeed) {
    ThrottleRig rig;
    rig.throttle->processTouchPoint(rig.screenPointOf("ButtonPower25"));   // 3 -> 5
    rig.step(25 * 9 + 30);
    const float reached = rig.jet->speed;
    ASSERT_NEAR(reached, 5.0f, 1e-3f);
    rig.throttle->processTouchPoint(rig.screenPointOf("ButtonPower25"));
    rig.step(60);
    // Exact equality: reached may be off 5 by float rounding, but not even one more tenth may be
    // added.
    EXPECT_EQ(rig.jet->speed, reached);
    EXPECT_FALSE(rig.throttle->isInvoking("updateSpeed"));
}

TEST(EnginePowerController, ANewChoiceRestartsTheRampFromTheCurrentSpeedTheOtherWay) {
    ThrottleRig rig;
    rig.throttle->processTouchPoint(rig.screenPointOf("ButtonPower100"));
    // Ninety frames hold about ten steps, so the speed is near 4 and the ramp towards 9 is still
    // running.
    rig.step(10 * 9);
    const float mid = rig.jet->speed;
    ASSERT_GT(mid, 3.5f);
    rig.throttle->processTouchPoint(rig.screenPointOf("ButtonPower10"));   // back to 3
    EXPECT_FALSE(rig.throttle->speedUp);
    // Steps are nine frames apart, so a drop within two shows that the new ramp starts without
    // waiting out a full interval.
    rig.step(2);
    EXPECT_LT(rig.jet->speed, mid);
    rig.step(60 * 9);
    EXPECT_NEAR(rig.jet->speed, 3.0f, 1e-3f);
}

struct MissCase {
    const char* name;
    bool blocker;
    Vec2 offset;   // from the 75 button's screen point
};

class ThrottleMiss : public ::testing::TestWithParam<MissCase> {};

// A touch that hits nothing, or hits something in front of the column, changes nothing.
TEST_P(ThrottleMiss, ChangesNothing) {
    const MissCase& c = GetParam();
    ThrottleRig rig(c.blocker);
    // Puts the state at known values first, target 7 and pitch 0.6; a wrong hit on the 75 button
    // would show as 8 and 0.8.
    rig.throttle->processTouchPoint(rig.screenPointOf("ButtonPower50"));
    const float target = rig.throttle->newSpeed, pitch = rig.sound->pitch;
    rig.throttle->processTouchPoint(rig.screenPointOf("ButtonPower75") + c.offset);
    EXPECT_EQ(rig.throttle->newSpeed, target);
    EXPECT_EQ(rig.sound->pitch, pitch);
    EXPECT_FALSE(rig.lit(0));
    EXPECT_FALSE(rig.lit(1));
    EXPECT_TRUE(rig.lit(2));
}

// The view is 14 units high on 720 pixels, about 51.4 pixels a unit. Half the 1.2 spacing is about
// 31 pixels, which falls in the gap between two buttons; 300 pixels is nearly 6 units sideways.
INSTANTIATE_TEST_SUITE_P(Throttle, ThrottleMiss, ::testing::Values(
    MissCase{"Beside", false, {300, 0}}, MissCase{"Between", false, {0, 0.5f * (720.0f / 14.0f) * 1.2f}},
    MissCase{"Blocked", true, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Touches and clicks for the next frame, written at its start as a real source would.
class Fingers : public engine::InputSource {
public:
    std::vector<engine::Touch> next;
    bool click = false;
    Vec2 mouse{0, 0};
    void poll(engine::Input& input, long) override {
        for (const engine::Touch& t : next) input.setTouch(t);
        next.clear();
        input.setMousePosition(mouse);
        input.setMouseButton(0, click);
        // A click lasts one poll: the next reports the button up unless the test sets click again.
        // The mouse position persists.
        click = false;
    }
};

// On a touch platform only the first touch that began this frame counts; a mouse click does not.
TEST(EnginePowerController, OnATouchPlatformTheFirstNewTouchOfTheFrameCounts) {
    ThrottleRig rig;
    rig.world.device().platform = engine::RuntimePlatform::Android;
    auto source = std::make_unique<Fingers>();
    // The world takes ownership of the source below, so this raw pointer is kept to queue input
    // and is valid only while the world holds it.
    Fingers* fingers = source.get();
    rig.world.setInputSource(std::move(source));
    // At factor 1 the target tells the touches apart: 9 if the held finger counted, 8 if the last
    // new touch won, 5 for the first new one.
    engine::Touch held{0, rig.screenPointOf("ButtonPower100"), {0, 0}, engine::TouchPhase::Stationary};
    engine::Touch first{1, rig.screenPointOf("ButtonPower25"), {0, 0}, engine::TouchPhase::Began};
    engine::Touch second{2, rig.screenPointOf("ButtonPower75"), {0, 0}, engine::TouchPhase::Began};
    fingers->next = {held, first, second};
    rig.step(1);
    EXPECT_FLOAT_EQ(rig.throttle->newSpeed, 5.0f) << "the 25 button: the first touch that began";
}

TEST(EnginePowerController, OnADesktopAMouseClickCounts) {
    ThrottleRig rig;
    auto source = std::make_unique<Fingers>();
    Fingers* fingers = source.get();
    rig.world.setInputSource(std::move(source));
    fingers->next = {engine::Touch{0, rig.screenPointOf("ButtonPower100"), {0, 0}, engine::TouchPhase::Began}};
    rig.step(1);
    // The lowest button gives a target of 3, so zero means that no choice has been made at all.
    EXPECT_FLOAT_EQ(rig.throttle->newSpeed, 0.0f) << "touches are not read on a desktop";
    fingers->mouse = rig.screenPointOf("ButtonPower50");
    fingers->click = true;
    rig.step(1);
    EXPECT_FLOAT_EQ(rig.throttle->newSpeed, 7.0f);
    rig.step(1);   // held, not a new press
    // The poll has already cleared click, so the cursor reaches the 100 button without a press and
    // the target must stay 7.
    fingers->mouse = rig.screenPointOf("ButtonPower100");
    rig.step(1);
    EXPECT_FLOAT_EQ(rig.throttle->newSpeed, 7.0f);
}

}  // namespace

}  // namespace engine_power_controller_test
}  // namespace
