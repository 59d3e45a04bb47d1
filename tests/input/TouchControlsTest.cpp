// The touch HUD: the floating stick's deflection and dead zone, where it hides, the touch buttons'
// messages to the input controller, and the three click actions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "combat/ReticleController.h"
#include "engine/core/Json.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/ui/Ui.h"
#include "flight/PlayerPlaneControl.h"
#include "input/ButtonChangeCamera.h"
#include "input/ButtonNextTarget.h"
#include "input/ButtonPause.h"
#include "input/InputController.h"
#include "input/Joystick.h"
#include "input/MobileButtonHandler.h"
#include "menus/MenuPauseController.h"

namespace {
namespace touch_controls_test {

using namespace engine;

namespace {

// A canvas with the stick (a parent with the knob at (200, 150) px, its touch area a big child) and
// one touch button.
const char* kHud = R"({
  "name": "TouchHud",
  "objects": [
    {"name": "Canvas", "components": {"Canvas": {"referenceHeight": 720}}, "children": [
      {"name": "Stick", "components": {"RectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [200, 150], "sizeDelta": [0, 0]}},
       "children": [
         {"name": "Knob", "components": {
            "RectTransform": {"sizeDelta": [90, 90]},
            "Image": {},
            "Joystick": {}},
          "children": [
            {"name": "Touch Area", "components": {"RectTransform": {"sizeDelta": [400, 400]}, "Image": {"color": [1, 1, 1, 0]}}}]}]},
      {"name": "Fire", "components": {
         "RectTransform": {"anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-150, 150], "sizeDelta": [120, 120]},
         "Image": {}, "EventTrigger": {}, "MobileButtonHandler": {"inputName": "ButtonA"}}}]}
  ]
})";

// The HUD scene on a 1280 by 720 screen, by default on a phone, where the stick is shown. The
// screen height equals the canvas's reference height, so one canvas unit is one pixel and the
// tests can count in pixels.
struct HudRig {
    World world;
    explicit HudRig(RuntimePlatform platform = RuntimePlatform::Android, std::string model = "Pixel 7") {
        world.device().platform = platform;
        world.device().deviceModel = std::move(model);
        world.device().screenWidth = 1280;
        world.device().screenHeight = 720;
        world.loadSceneFromJson(Json::parse(kHud), "TouchHud.json");
        // The first frame lets the stick note its resting place and hide itself where it is not
        // wanted, so a test starts from a settled HUD.
        world.step(1.0f / 60);
    }
    // Looks up with findAny, which also reaches objects that are switched off, as the stick is on
    // a desktop.
    Joystick& stick() { return *world.findAny("Knob")->getComponent<Joystick>(); }
    Vec3 knob() { return world.findAny("Knob")->getComponent<RectTransform>()->position(); }
    Vec2 axis() { return InputController::GetInputController()->mainAxis; }
    static PointerEventData at(float x, float y) {
        PointerEventData e;
        e.position = {x, y};
        return e;
    }
};

bool near(Vec2 a, Vec2 b, float tol = 1e-4f) { return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol; }

// The resting place comes from the layout: the stick's parent is anchored to the lower left corner
// at (200, 150) and the knob sits at its centre. Both axes are in use unless a scene chooses
// otherwise.
TEST(Joystick, RestsWhereTheSceneLaysItOut) {
    HudRig rig;
    EXPECT_NEAR(rig.stick().joystickOrigem.x, 200, 1e-3);
    EXPECT_NEAR(rig.stick().joystickOrigem.y, 150, 1e-3);
    EXPECT_TRUE(rig.stick().m_UseX);
    EXPECT_TRUE(rig.stick().m_UseY);
}

// The knob travels at most 100 pixels from the touch point on each axis, and the main axis is that
// offset divided by 100. A drag of 50.5 puts the knob at 50 and the axis at 0.5; 300 stops at 100
// and gives 1; 0.4 moves nothing.
TEST(Joystick, DragDeflectionPastTheDeadZoneUpToTheRangeBecomesTheMainAxis) {
    struct Case { float dx, dy; Vec2 axis; float knobDx, knobDy; };
    const Case cases[] = {
        {50.5f, 0, {0.5f, 0}, 50, 0},
        {300, 0, {1, 0}, 100, 0},
        {-300, 0, {-1, 0}, -100, 0},
        {0.4f, -0.4f, {0, 0}, 0, 0},
        {0, -20.5f, {0, -0.2f}, 0, -20},
        {100.5f, 100.5f, {1, 1}, 100, 100},
    };
    for (const auto& c : cases) {
        HudRig rig;
        Joystick& j = rig.stick();
        // The point touched becomes the centre that the drag is measured from, not the resting
        // place. This is what makes the stick float.
        j.onPointerDown(HudRig::at(500, 300));
        EXPECT_TRUE(near(rig.axis(), {0, 0})) << "touch-down writes no axis";
        EXPECT_NEAR(rig.knob().x, 500, 1e-3);
        EXPECT_NEAR(rig.knob().y, 300, 1e-3);
        j.onDrag(HudRig::at(500 + c.dx, 300 + c.dy));
        EXPECT_TRUE(near(rig.axis(), c.axis)) << c.dx << "," << c.dy << " -> " << rig.axis().x << "," << rig.axis().y;
        EXPECT_NEAR(rig.knob().x, 500 + c.knobDx, 1e-3) << c.dx;
        EXPECT_NEAR(rig.knob().y, 300 + c.knobDy, 1e-3) << c.dy;
        // Lifting the finger sends the knob home and writes a zero axis, wherever the drag ended.
        j.onPointerUp(HudRig::at(500 + c.dx, 300 + c.dy));
        EXPECT_TRUE(near(rig.axis(), {0, 0}));
        EXPECT_NEAR(rig.knob().x, 200, 1e-3);
        EXPECT_NEAR(rig.knob().y, 150, 1e-3);
    }
}

// Touching down moves the knob but does not write the axis, so a stale 0.3 survives it. The lift
// writes zero even though no drag came between.
TEST(Joystick, TouchDownThenLiftWithoutMovingJumpsAndReturnsLeavingTheAxisAtRest) {
    HudRig rig;
    InputController::SetMainAxis({0.3f, 0.3f});   // a stale value from elsewhere
    rig.stick().onPointerDown(HudRig::at(640, 360));
    EXPECT_TRUE(near(rig.axis(), {0.3f, 0.3f}));
    rig.stick().onPointerUp(HudRig::at(640, 360));
    EXPECT_TRUE(near(rig.axis(), {0, 0}));
    EXPECT_NEAR(rig.knob().x, 200, 1e-3);
}

// The same drag of (50.5, 150) is read both ways. Horizontal only gives (0.5, 0) with the knob
// level; vertical only gives (0, 1), since 150 is cut to 100.
TEST(Joystick, OneAxisOnlyKeepsTheOtherAtZero) {
    struct Case { Joystick::AxisOption option; Vec2 axis; float knobDy; };
    const Case cases[] = {{Joystick::AxisOption::OnlyHorizontal, {0.5f, 0}, 0},
                          {Joystick::AxisOption::OnlyVertical, {0, 1}, 100}};
    for (const auto& c : cases) {
        HudRig rig;
        Joystick& j = rig.stick();
        j.axesToUse = c.option;
        // The Rig has already run a first frame with both axes on, so start is called again to
        // take up the new choice.
        j.start();   // the choice is read before the first frame
        j.onPointerDown(HudRig::at(500, 300));
        j.onDrag(HudRig::at(550.5f, 450));
        EXPECT_TRUE(near(rig.axis(), c.axis)) << static_cast<int>(c.option);
        EXPECT_NEAR(rig.knob().y, 300 + c.knobDy, 1e-3);
    }
}

// The stick shows on Android, iOS and Tizen, except on a Nexus Player, which is found by model
// name in any case. It is the parent "Stick" that is switched off, which takes the knob and touch
// area with it.
TEST(Joystick, HidesOnDesktopsAndTheNexusPlayerAndShowsOnPhones) {
    struct Case { RuntimePlatform platform; const char* model; bool shown; };
    const Case cases[] = {
        {RuntimePlatform::Android, "Pixel 7", true},        {RuntimePlatform::IPhonePlayer, "iPhone", true},
        {RuntimePlatform::TizenPlayer, "Z3", true},         {RuntimePlatform::LinuxPlayer, "PC", false},
        {RuntimePlatform::WindowsPlayer, "PC", false},      {RuntimePlatform::Android, "Nexus Player", false},
        {RuntimePlatform::Android, "asus NEXUS PLAYER", false},
    };
    for (const auto& c : cases) {
        HudRig rig(c.platform, c.model);
        EXPECT_EQ(rig.world.findAny("Stick")->activeSelf(), c.shown) << Device::platformName(c.platform) << " " << c.model;
    }
}

// Goes through the real event path, where the other tests call the handlers directly. The press
// lands on the transparent touch area, a child of the knob, and still reaches the Joystick on the
// knob.
TEST(Joystick, AMouseDragThroughTheEventSystemSteersWithTheSticksTouchArea) {
    HudRig rig;
    Input& in = rig.world.input();
    struct Script : InputSource {
        int step = 0;
        void poll(Input& input, long) override {
            // Each poll plays one step, and there is one poll a frame: press at x 260, drag to
            // 310.5, release. The drag is 50.5 pixels, hence the axis of 0.5 below.
            switch (step++) {
                case 0: input.setMousePosition({260, 190}); input.setMouseButton(0, true); break;   // inside the area, off the knob
                case 1: input.setMousePosition({310.5f, 190}); break;
                case 2: input.setMouseButton(0, false); break;
                default: break;
            }
        }
    };
    (void)in;
    rig.world.setInputSource(std::make_unique<Script>());
    rig.world.step(1.0f / 60);
    EXPECT_NEAR(rig.knob().x, 260, 1e-3) << "the knob jumps under the pointer";
    rig.world.step(1.0f / 60);
    EXPECT_TRUE(near(rig.axis(), {0.5f, 0}));
    rig.world.step(1.0f / 60);
    EXPECT_TRUE(near(rig.axis(), {0, 0}));
    EXPECT_NEAR(rig.knob().x, 200, 1e-3);
}

// The handler holds the controller's object and sends it "OnDown" or "OnUp" plus its input name,
// here ButtonA. The flag changes at once, with no frame between.
TEST(MobileButtonHandler, PressAndReleaseSendTheControllersTouchMessages) {
    HudRig rig;
    auto* trigger = rig.world.findAny("Fire")->getComponent<EventTrigger>();
    ASSERT_NE(trigger, nullptr);
    InputController* ic = InputController::GetInputController();
    EXPECT_EQ(rig.world.findAny("Fire")->getComponent<MobileButtonHandler>()->inputController.get(), &ic->gameObject());
    // The point is the middle of the Fire button: 150 pixels in from the right edge of 1280, and
    // 150 up.
    trigger->onPointerDown(HudRig::at(1130, 150));
    EXPECT_TRUE(ic->touchButtonA);
    trigger->onPointerUp(HudRig::at(1130, 150));
    EXPECT_FALSE(ic->touchButtonA);
}

// The input name is read when the button is pressed, so changing it after the first frame is
// enough. Cancel has a touch flag of its own; the other names here set the flag that the poll
// shares.
TEST(MobileButtonHandler, EachInputNameReachesItsOwnHandler) {
    struct Case { const char* name; bool InputController::*flag; };
    const Case cases[] = {{"ButtonB", &InputController::buttonB}, {"ButtonX", &InputController::buttonX},
                          {"ButtonL1", &InputController::buttonL1}, {"ButtonRightStick", &InputController::buttonRightStick},
                          {"Cancel", &InputController::touchButtonCancel}};
    for (const auto& c : cases) {
        HudRig rig;
        auto* handler = rig.world.findAny("Fire")->getComponent<MobileButtonHandler>();
        handler->inputName = c.name;
        InputController* ic = InputController::GetInputController();
        handler->OnButtonDown();
        EXPECT_TRUE(ic->*c.flag) << c.name;
        handler->OnButtonUp();
        EXPECT_FALSE(ic->*c.flag) << c.name;
    }
}

// The buttons for camera and target hold no reference and find the plane and the reticle through
// their shared instances, so both must be in the world. The pause button gets its menu from the
// scene data.
TEST(HudButtons, CameraNextTargetAndPauseActOnTheirSharedInstances) {
    World world;
    world.loadSceneFromJson(Json::parse(R"({"name": "Buttons", "objects": [
        {"name": "CanvasHUD", "components": {"Canvas": {}}},
        {"name": "CanvasMenuPause", "components": {"Canvas": {}}},
        {"name": "MenuPause", "components": {"MenuPauseController": {"canvasMenuPause": "CanvasMenuPause", "canvasHud": "CanvasHUD"}}},
        {"name": "Pause", "components": {"ButtonPause": {"menuPauseController": "MenuPause"}}}]})"), "Buttons.json");
    auto* plane = world.createObject("Player")->addComponent<PlayerPlaneControl>();
    auto* reticle = world.createObject("Lock")->addComponent<ReticleController>();
    world.createObject("Camera Button")->addComponent<ButtonChangeCamera>();
    world.createObject("Target Button")->addComponent<ButtonNextTarget>();
    // Lets the components start before the first click is sent.
    world.step(1.0f / 60);

    bool view = plane->_isCockpitView;
    world.find("Camera Button")->sendMessage("OnButtonChangeCameraClicked");
    // The click flips the view, so the test compares with the view before and does not depend on
    // which one comes first.
    EXPECT_NE(plane->_isCockpitView, view);

    int index = reticle->targetIndex;
    world.find("Target Button")->sendMessage("OnButtonNextTargetClicked");
    // The index moves on even though this world has nothing to aim at, and the target stays empty.
    EXPECT_EQ(reticle->targetIndex, index + 1);
    EXPECT_FALSE(reticle->target);

    auto* menu = world.find("MenuPause")->getComponent<MenuPauseController>();
    // One message both opens and closes the menu: the first click shows it and stops time, the
    // second hides it and sets the time scale back to 1. It is delivered directly, so stopped time
    // does not hold it up.
    world.find("Pause")->sendMessage("OnButtonPauseGameClicked");
    EXPECT_TRUE(menu->visible);
    EXPECT_EQ(world.time().timeScale, 0.0f);
    world.find("Pause")->sendMessage("OnButtonPauseGameClicked");
    EXPECT_FALSE(menu->visible) << "showing toggles";
    EXPECT_EQ(world.time().timeScale, 1.0f);
}

}  // namespace

}  // namespace touch_controls_test
}  // namespace
