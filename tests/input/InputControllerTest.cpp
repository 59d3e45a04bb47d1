// The shared input state: creation on first access, the named-button poll, touch handlers, the edge
// detector with its listeners, the direction trackers and the gamepad checks.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Registry.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "input/AxisDirection.h"
#include "input/CustomDevices.h"
#include "input/InputController.h"

namespace {
namespace input_controller_test {

using engine::RuntimePlatform;
using engine::Vec2;
using engine::World;

namespace {

// These are the names the controller polls. The touch messages use their own spelling: the pad's
// "LeftStick" is "ButtonLeftStick" by touch, and "Start" and "Select" share "ButtonStartSelect".
const char* const kNamedButtons[] = {"ButtonA", "ButtonB", "ButtonX", "ButtonY", "ButtonL1", "ButtonR1",
                                     "LeftStick", "RightStick", "Start", "Select", "Cancel"};

// A world whose named buttons are each bound to a gamepad button of the same name, so a test holds
// "ButtonA" by holding the pad button "ButtonA" (whatever data/input.json binds).
struct Rig {
    // The static InputController calls work on the world created last that is still alive, so
    // building a Rig points them at this one.
    World w;
    std::vector<std::string> log;   // listener calls in order

    // The defaults describe a desktop, where the named buttons are polled. Tests about phones pass
    // their own platform and model.
    explicit Rig(RuntimePlatform platform = RuntimePlatform::LinuxPlayer, std::string model = "PC",
                 std::vector<std::string> joysticks = {}) {
        // The device is described before a controller exists, because the gamepad check reads the
        // joystick names once, at the controller's first frame, and a later change would go
        // unseen.
        w.device().platform = platform;
        w.device().deviceModel = std::move(model);
        w.device().joystickNames = std::move(joysticks);
        std::map<std::string, engine::Input::ButtonMapping> mapping;
        // The first list of each mapping stays empty, so a named button is down only while the pad
        // button of the same name is held.
        for (const char* name : kNamedButtons) mapping[name] = engine::Input::ButtonMapping{{}, {name}};
        w.input().setButtonMapping(mapping);
    }
    // The first call creates the controller. That is why some tests call it as a bare statement:
    // the next step then runs the controller's first frame and its poll.
    InputController& ic() { return *InputController::GetInputController(); }
    // Changes the input state alone. The controller's flag follows at the next step, when the poll
    // reads it.
    void hold(const std::string& named, bool down) { w.input().setGamepadButton(named, down); }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) w.step(1.0f / 60);
    }
    // Sends a touch button's message to the controller's object, as the on-screen buttons do.
    bool touch(const std::string& phase, const std::string& button) {
        // Creates the controller if need be, since without it the lookup below finds no object to
        // send to.
        ic();
        engine::GameObject* object = w.find("InputController");
        // Phase and button join into the handler's name, so "OnDown" and "ButtonA" call
        // OnDownButtonA. The result is false when no handler takes that name.
        return object && object->sendMessage(phase + button);
    }
    // The listener keeps a pointer to this Rig, so the Rig must stay where it is for as long as
    // its controller can call back.
    std::function<void()> note(std::string what) {
        return [this, what] { log.push_back(what); };
    }
    // Fills the listener slots. This changes more than the log: the edge detector remembers a
    // press of a one-source button such as B only when its slot is filled.
    void listenToEverything() {
        InputController& c = ic();
        c.onPressButtonA = note("pressA");
        c.onReleaseButtonA = note("releaseA");
        c.onPressButtonB = note("pressB");
        c.onPressButtonX = note("pressX");
        c.onPressButtonY = note("pressY");
        c.onPressButtonL1 = note("pressL1");
        c.onPressButtonR1 = note("pressR1");
        c.onPressButtonCancel = note("pressCancel");
        c.onReleaseButtonCancel = note("releaseCancel");
        c.onPressRightStick = note("pressRightStick");
        c.onPressButtonStartSelect = note("pressStartSelect");
        // These slots get a listener too, so that a call to one of them adds an unexpected entry
        // and fails the next comparison of the log.
        for (auto* never : {&c.onPressLeftStick, &c.onPressButtonSelect, &c.onPressButtonStart, &c.onReleaseButtonB,
                            &c.onReleaseButtonX, &c.onReleaseButtonY, &c.onReleaseButtonL1, &c.onReleaseButtonR1,
                            &c.onReleaseLeftStick, &c.onReleaseRightStick, &c.onReleaseButtonSelect,
                            &c.onReleaseButtonStart, &c.onReleaseButtonStartSelect})
            *never = note("a slot that never fires");
        // Directions are logged by number: 1 is left, 2 right, 3 up and 4 down, so a push to the
        // right reads "main:2".
        c.onMoveMainAxis = [this](AxisDirection d) { log.push_back("main:" + std::to_string(static_cast<int>(d))); };
        c.onMoveSecondaryAxis = [this](AxisDirection d) { log.push_back("secondary:" + std::to_string(static_cast<int>(d))); };
    }
    // Empties the log as it returns it, so each check covers just the calls made since the check
    // before.
    std::vector<std::string> take() {
        auto out = log;
        log.clear();
        return out;
    }
};

using Log = std::vector<std::string>;

// A new world holds no controller until a static call needs one. The later calls must find that
// same object and not add a second.
TEST(InputController, CreatedOnFirstAccessOnItsOwnObject) {
    World w;
    EXPECT_EQ(w.find("InputController"), nullptr);
    InputController* c = InputController::GetInputController();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(&c->gameObject(), w.find("InputController"));
    EXPECT_EQ(InputController::GetInputController(), c);
    InputController::GetMainAxis();
    InputController::ButtonA();
    int objects = 0;
    // The comparison adds 1 for a match and 0 otherwise, so a duplicate would make the count 2.
    for (engine::GameObject* o : w.objects()) objects += o->name == "InputController";
    EXPECT_EQ(objects, 1) << "every static operation reaches the same controller";
}

// Loading a scene removes the shared controller along with its state, and the next access builds
// another with its axis at zero and its flags down.
TEST(InputController, ASceneChangeGivesAFreshController) {
    World w;
    InputController::SetMainAxis(Vec2(0.5f, 0.25f));
    InputController* old = InputController::GetInputController();
    old->buttonB = true;
    w.loadSceneFromJson(engine::Json::parse(R"({"objects": []})"), "next.json");
    EXPECT_EQ(w.find("InputController"), nullptr);
    // The old pointer is not used after the load. The two addresses are not compared either, since
    // a new object may land where the old one was; the reset values are the proof.
    InputController* fresh = InputController::GetInputController();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(InputController::GetMainAxis(), Vec2(0, 0));
    EXPECT_FALSE(fresh->buttonB);
}

// The shared controller is the one on its own "InputController" object. A component that a scene
// puts on some other object is passed over, and a separate one is created.
TEST(InputController, AControllerPlacedByTheSceneIsNotTheSharedOne) {
    World w;
    w.loadSceneFromJson(engine::Json::parse(R"({"objects": [{"name": "Placed", "components": {"InputController": {}}}]})"),
                        "scene.json");
    InputController* placed = w.find("Placed")->getComponent<InputController>();
    InputController* shared = InputController::GetInputController();
    EXPECT_NE(shared, placed);
    EXPECT_EQ(shared->gameObject().name, "InputController");
}

// Crosses each device with each named button. Desktop and web poll regardless of joysticks; a
// phone or tablet polls only with a joystick name containing "hid" in upper or lower case, or when
// the model is a Nexus Player.
TEST(InputController, NamedButtonsArePolledOnlyWhereAGamepadCanBe) {
    struct Case { const char* name; RuntimePlatform platform; const char* model; std::vector<std::string> joysticks; bool polled; };
    const Case cases[] = {
        {"desktop", RuntimePlatform::LinuxPlayer, "PC", {}, true},
        {"web", RuntimePlatform::WebGLPlayer, "PC", {}, true},
        {"phone without a gamepad", RuntimePlatform::Android, "Pixel 7", {}, false},
        {"phone with a non-HID pad", RuntimePlatform::Android, "Pixel 7", {"Xbox Wireless Controller"}, false},
        {"phone with a HID gamepad", RuntimePlatform::Android, "Pixel 7", {"Generic HID Gamepad"}, true},
        {"tablet with a HID gamepad", RuntimePlatform::IPhonePlayer, "iPad", {"Xbox", "usb-hid pad"}, true},
        {"Nexus Player", RuntimePlatform::Android, "Nexus Player", {}, true},
    };
    // Start and Select both map to ButtonStartSelect because they feed one flag. L1 and R1 are
    // missing here; the next test reads their flags directly.
    struct Button { const char* named; bool (*query)(); };
    const Button buttons[] = {
        {"ButtonA", InputController::ButtonA},   {"ButtonB", InputController::ButtonB},
        {"ButtonX", InputController::ButtonX},   {"ButtonY", InputController::ButtonY},
        {"LeftStick", InputController::ButtonLeftStick}, {"RightStick", InputController::ButtonRightStick},
        {"Start", InputController::ButtonStartSelect}, {"Select", InputController::ButtonStartSelect},
        {"Cancel", InputController::ButtonCancel},
    };
    for (const auto& c : cases) {
        for (const auto& b : buttons) {
            SCOPED_TRACE(std::string(c.name) + " / " + b.named);
            // A new Rig for each pair, because the result of the gamepad check and the button
            // flags last as long as the controller does.
            Rig r(c.platform, c.model, c.joysticks);
            r.ic();
            r.hold(b.named, true);
            r.step();
            // One step is enough here, since the query reads the flag that the poll has just
            // written. Listeners would hear of it a frame later.
            EXPECT_EQ(b.query(), c.polled);
            r.hold(b.named, false);
            r.step();
            EXPECT_FALSE(b.query());
        }
    }
}

// Both buttons go down before the controller exists and still count, because the poll reads what
// is held now and does not wait for a change.
TEST(InputController, L1AndR1ArePolledIntoTheirFlags) {
    Rig r;
    r.hold("ButtonL1", true);
    r.hold("ButtonR1", true);
    r.ic();
    r.step();
    EXPECT_TRUE(r.ic().buttonL1);
    EXPECT_TRUE(r.ic().buttonR1);
}

// The flag is Start or Select. It stays up when Start is let go under a held Select, and also when
// the two swap within one frame; it drops once both are up.
TEST(InputController, StartOrSelectHoldsStartSelect) {
    Rig r;
    r.ic();
    r.hold("Start", true);
    r.hold("Select", true);
    r.step();
    EXPECT_TRUE(InputController::ButtonStartSelect());
    r.hold("Start", false);
    r.step();
    EXPECT_TRUE(InputController::ButtonStartSelect()) << "Select alone keeps it set";
    r.hold("Start", true);
    r.hold("Select", false);
    r.step();
    EXPECT_TRUE(InputController::ButtonStartSelect());
    r.hold("Start", false);
    r.step();
    EXPECT_FALSE(InputController::ButtonStartSelect());
}

// Within a frame the edge detector runs first and the poll second. A pad press in frame 2
// therefore sets the flag at the end of frame 2 and reaches the listener in frame 3, and the
// release is late in the same way.
TEST(InputController, PressAndReleaseOfAReachTheListenersOnceAFrameLate) {
    Rig r;
    r.listenToEverything();
    r.step();
    r.hold("ButtonA", true);
    r.step();
    EXPECT_EQ(r.take(), Log{}) << "the edge detector runs before the poll";
    r.step();
    EXPECT_EQ(r.take(), Log{"pressA"});
    // Ten more frames with A held add nothing, because the press is already remembered.
    r.step(10);
    EXPECT_EQ(r.take(), Log{});
    r.hold("ButtonA", false);
    r.step();
    EXPECT_EQ(r.take(), Log{});
    r.step();
    EXPECT_EQ(r.take(), Log{"releaseA"});
    r.step(5);
    EXPECT_EQ(r.take(), Log{});
}

// Pad and touch keep separate flags for A, and the edge detector looks at the two together. Press
// both and one pressA comes; lift one and nothing follows; lift the other and one releaseA comes.
TEST(InputController, AHeldFromTwoSourcesReleasesOnlyWhenBothAreUp) {
    struct Case { const char* name; bool padFirst; };
    for (const Case c : {Case{"pad released first", true}, Case{"touch released first", false}}) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.listenToEverything();
        r.hold("ButtonA", true);
        ASSERT_TRUE(r.touch("OnDown", "ButtonA"));
        // Three frames are more than the two that a pad press needs to reach its listener, so an
        // extra call would show up as well.
        r.step(3);
        EXPECT_EQ(r.take(), Log{"pressA"});
        if (c.padFirst) r.hold("ButtonA", false);
        else r.touch("OnUp", "ButtonA");
        r.step(3);
        EXPECT_EQ(r.take(), Log{}) << "one source still holds A";
        if (c.padFirst) r.touch("OnUp", "ButtonA");
        else r.hold("ButtonA", false);
        r.step(3);
        EXPECT_EQ(r.take(), Log{"releaseA"});
    }
}

// Cancel works like A: a polled flag and a touch flag, with a listener for the press and one for
// the release. A touch is heard one frame sooner than the pad, and three steps cover both.
TEST(InputController, CancelFromEitherSourceFiresPressAndRelease) {
    for (bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "touch" : "pad");
        Rig r;
        r.listenToEverything();
        if (touch) r.touch("OnDown", "Cancel");
        else r.hold("Cancel", true);
        r.step(3);
        EXPECT_EQ(r.take(), Log{"pressCancel"});
        if (touch) r.touch("OnUp", "Cancel");
        else r.hold("Cancel", false);
        r.step(3);
        EXPECT_EQ(r.take(), Log{"releaseCancel"});
    }
}

TEST(InputController, TouchButtonsReachTheirListeners) {
    // Listener calls from one touch-down: at once from the handler, then from the edge detector at
    // the next frame. The pad poll (desktop) or the touch-up (phone) ends the press.
    struct Case { const char* button; Log atOnce; Log nextFrame; };
    // X, Y and L1 call their listener in the touch handler and again from the edge detector, so
    // one touch logs "pressX" twice. The right stick and StartSelect are heard from the handler
    // alone, B, R1, A and Cancel from the detector alone, and the left stick from neither.
    const Case cases[] = {
        {"ButtonX", {"pressX"}, {"pressX"}},
        {"ButtonY", {"pressY"}, {"pressY"}},
        {"ButtonL1", {"pressL1"}, {"pressL1"}},
        {"ButtonB", {}, {"pressB"}},
        {"ButtonR1", {}, {"pressR1"}},
        {"ButtonRightStick", {"pressRightStick"}, {}},
        {"ButtonStartSelect", {"pressStartSelect"}, {}},
        {"ButtonA", {}, {"pressA"}},
        {"ButtonLeftStick", {}, {}},
        {"Cancel", {}, {"pressCancel"}},
    };
    // On the desktop the poll clears a touched B right after the detector has seen it; on the
    // phone nothing is polled and the flag stays up until the touch-up. The listeners hear the
    // same in both cases.
    for (RuntimePlatform platform : {RuntimePlatform::LinuxPlayer, RuntimePlatform::Android}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(engine::Device::platformName(platform)) + " / " + c.button);
            Rig r(platform);
            r.listenToEverything();
            // Gets the controller's first frame out of the way, so the two checks that follow see
            // the touch alone.
            r.step();
            ASSERT_TRUE(r.touch("OnDown", c.button)) << "no handler for OnDown" << c.button;
            EXPECT_EQ(r.take(), c.atOnce);
            r.step();
            EXPECT_EQ(r.take(), c.nextFrame);
            r.step(3);
            EXPECT_EQ(r.take(), Log{}) << "held, nothing more";
            ASSERT_TRUE(r.touch("OnUp", c.button)) << "no handler for OnUp" << c.button;
            r.step(3);
            Log released = r.take();
            // Only A and Cancel have a release that is reported. For the other buttons the
            // touch-up must leave the log empty.
            if (std::string(c.button) == "ButtonA") EXPECT_EQ(released, Log{"releaseA"});
            else if (std::string(c.button) == "Cancel") EXPECT_EQ(released, Log{"releaseCancel"});
            else EXPECT_EQ(released, Log{});
        }
    }
}

// B, X, Y, L1, R1, the right stick and StartSelect have one flag that both touch and poll write,
// so the last writer wins. A, the left stick and Cancel have a touch flag of their own, which the
// poll leaves alone.
TEST(InputController, APollEndsTheTouchPressesOfSharedFlagsButNotTheTouchFlags) {
    struct Case { RuntimePlatform platform; bool polled; };
    for (const Case c : {Case{RuntimePlatform::LinuxPlayer, true}, Case{RuntimePlatform::Android, false}}) {
        SCOPED_TRACE(engine::Device::platformName(c.platform));
        Rig r(c.platform);
        r.step();
        for (const char* b : {"ButtonB", "ButtonX", "ButtonY", "ButtonL1", "ButtonR1", "ButtonRightStick",
                              "ButtonStartSelect", "ButtonA", "ButtonLeftStick", "Cancel"})
            r.touch("OnDown", b);
        // No frame has run since the touches, so these values come straight from the handlers.
        EXPECT_TRUE(InputController::ButtonB());
        EXPECT_TRUE(InputController::ButtonX());
        EXPECT_TRUE(InputController::ButtonY());
        EXPECT_TRUE(InputController::ButtonRightStick());
        EXPECT_TRUE(InputController::ButtonStartSelect());
        EXPECT_TRUE(InputController::ButtonLeftStick());
        EXPECT_FALSE(InputController::ButtonA()) << "ButtonA is the polled flag only";
        EXPECT_FALSE(InputController::ButtonCancel()) << "ButtonCancel is the polled flag only";
        r.step();
        InputController& ic = r.ic();
        // On the desktop the poll finds the pad button up and writes false over the touch. On the
        // phone there is no poll, so the touch is still there.
        EXPECT_EQ(ic.buttonB, !c.polled);
        EXPECT_EQ(ic.buttonX, !c.polled);
        EXPECT_EQ(ic.buttonY, !c.polled);
        EXPECT_EQ(ic.buttonL1, !c.polled);
        EXPECT_EQ(ic.buttonR1, !c.polled);
        EXPECT_EQ(ic.buttonRightStick, !c.polled);
        EXPECT_EQ(ic.buttonStartSelect, !c.polled);
        EXPECT_TRUE(ic.touchButtonA);
        EXPECT_TRUE(ic.touchButtonLeftStick);
        EXPECT_TRUE(ic.touchButtonCancel);
        // The left stick's query counts the touch flag as well as the polled one, unlike the
        // queries for A and Cancel.
        EXPECT_TRUE(InputController::ButtonLeftStick());
    }
}

// With an empty slot the detector skips B altogether, so B can be held for three frames and still
// count as not yet reported. Filling the slot in mid-hold makes the next frame report it, once.
TEST(InputController, OneSourceButtonsNeedAListenerToRememberTheirPress) {
    Rig r;
    r.ic();
    r.hold("ButtonB", true);
    r.step(3);
    EXPECT_FALSE(r.ic().downButtonB) << "with an empty slot the edge flag is never set";
    int presses = 0;
    r.ic().onPressButtonB = [&] { ++presses; };
    r.step();
    EXPECT_EQ(presses, 1) << "a listener added while B is held hears the held press";
    EXPECT_TRUE(r.ic().downButtonB);
    r.step(3);
    EXPECT_EQ(presses, 1);
}

// Each name is right somewhere else or nowhere: Cancel's touch name has no "Button" in front,
// "LeftStick" is the poll's name for the button, and there is no Z.
TEST(InputController, TouchMessagesWithUnknownNamesReachNothing) {
    Rig r;
    r.ic();
    EXPECT_FALSE(r.touch("OnDown", "ButtonCancel"));
    EXPECT_FALSE(r.touch("OnDown", "LeftStick"));
    EXPECT_FALSE(r.touch("OnUp", "ButtonZ"));
}

// An event is sent when a component's direction differs from the remembered one and is not rest.
// For x at 0.3, 0.5, 0 and -0.2: right is reported, 0.5 is the same direction, 0 clears the memory
// silently, and -0.2 reports left.
TEST(InputController, DirectionTrackersReportEachNewDirectionOnce) {
    struct Case { const char* name; std::vector<Vec2> axis; Log events; };
    const std::string L = "main:1", R = "main:2", U = "main:3", D = "main:4";
    const Case cases[] = {
        {"x 0.3 0.5 0 -0.2", {{0.3f, 0}, {0.5f, 0}, {0, 0}, {-0.2f, 0}}, {R, L}},
        {"x straight across", {{-1, 0}, {1, 0}, {-1, 0}}, {L, R, L}},
        {"x back to the same side after rest", {{0.4f, 0}, {0, 0}, {0.4f, 0}}, {R, R}},
        {"y up then down", {{0, 0.2f}, {0, 0.9f}, {0, -0.1f}}, {U, D}},
        {"both at once, x before y", {{0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}}, {R, D, L, U}},
        {"rest", {{0, 0}, {0, 0}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.listenToEverything();
        for (const Vec2& v : c.axis) {
            // Each value gets a frame of its own, because the tracker compares once a frame and
            // would miss a value overwritten before the step.
            InputController::SetMainAxis(v);
            r.step();
        }
        EXPECT_EQ(r.take(), c.events);
    }
}

// X and y each have their own memory. When x returns to 0 it is remembered as none, while y goes
// from up to down in the same frame without passing through rest.
TEST(InputController, DirectionsAreRememberedPerComponent) {
    Rig r;
    r.ic();
    InputController::SetMainAxis(Vec2(-0.5f, 0.5f));
    r.step();
    EXPECT_EQ(r.ic().lastMainAxisDirectionX, AxisDirection::left);
    EXPECT_EQ(r.ic().lastMainAxisDirectionY, AxisDirection::up);
    InputController::SetMainAxis(Vec2(0, -0.5f));
    r.step();
    EXPECT_EQ(r.ic().lastMainAxisDirectionX, AxisDirection::none);
    EXPECT_EQ(r.ic().lastMainAxisDirectionY, AxisDirection::down);
    EXPECT_EQ(r.ic().lastSecondaryAxisDirectionX, AxisDirection::none);
    EXPECT_EQ(InputController::SecondaryAxis(), Vec2(0, 0));
}

// Once a HID pad or a Nexus Player is detected, SetMainAxis drops what it is given and the axis
// keeps its value, here the initial zero. The whole joystick list is searched, so a match in
// second place counts.
TEST(InputController, JoystickWritesAreIgnoredWithAGamepad) {
    struct Case { const char* name; const char* model; std::vector<std::string> joysticks; bool stored; };
    const Case cases[] = {
        {"touch phone", "Pixel 7", {}, true},
        {"non-HID pad", "Pixel 7", {"Xbox Wireless Controller"}, true},
        {"HID gamepad", "Pixel 7", {"Generic HID Gamepad"}, false},
        {"HID in upper case, second in the list", "Pixel 7", {"Xbox", "USB HID"}, false},
        {"Nexus Player", "Nexus Player", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r(RuntimePlatform::Android, c.model, c.joysticks);
        r.ic();
        // The detection happens in this first frame. Without it, the write below would be stored
        // on each of these devices.
        r.step();
        InputController::SetMainAxis(Vec2(0.7f, -0.3f));
        EXPECT_EQ(InputController::GetMainAxis(), c.stored ? Vec2(0.7f, -0.3f) : Vec2(0, 0));
        InputController::SetMainAxis(Vec2(0, 0));
        EXPECT_EQ(InputController::GetMainAxis(), Vec2(0, 0));
    }
}

// A game controller's stick steers through the main axis on every kind of device, the gamepad ones
// included: it is the pad itself, not the on-screen stick that SetMainAxis turns away there.
TEST(InputController, AGamepadStickWritesTheMainAxisWhenItMoves) {
    struct Case { const char* name; RuntimePlatform platform; const char* model; std::vector<std::string> joysticks; };
    const Case cases[] = {
        {"desktop", RuntimePlatform::LinuxPlayer, "PC", {"Xbox Wireless Controller"}},
        {"phone", RuntimePlatform::Android, "Pixel 7", {"Xbox Wireless Controller"}},
        {"HID gamepad", RuntimePlatform::Android, "Pixel 7", {"Generic HID Gamepad"}},
        {"Nexus Player", RuntimePlatform::Android, "Nexus Player", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r(c.platform, c.model, c.joysticks);
        r.ic();
        r.step();
        r.w.input().setGamepadAxis(0, "leftx", 1.0f);
        r.w.input().setGamepadAxis(0, "lefty", -0.625f);   // past the dead zone of 0.25: half way
        r.step();
        // The rest of the travel past the dead zone is stretched to the full range, keeping the
        // sign: (0.625 - 0.25) / (1 - 0.25) = 0.5, and a full 1.0 stays 1.0.
        EXPECT_EQ(InputController::GetMainAxis(), Vec2(1.0f, -0.5f));
        r.w.input().disconnectGamepad(0);   // unplugged mid-turn
        // Unplugging takes the stick back to rest, and that counts as a move, so a zero is
        // written. Otherwise the plane would keep the last turn.
        r.step();
        EXPECT_EQ(InputController::GetMainAxis(), Vec2(0, 0));
    }
}

// The stick writes only when it moves: a pad at rest leaves a finger's write alone, and the finger's
// release is not undone by the pad.
TEST(InputController, APadAtRestLeavesTheOnScreenStickAlone) {
    Rig r(RuntimePlatform::Android, "Pixel 7");
    r.ic();
    r.w.input().connectGamepad(0, "Pad lying on the table");
    r.w.input().setGamepadAxis(0, "leftx", 0.1f);   // inside the dead zone
    // A reading of 0.1 is below 0.25 and counts as zero, the same as before, so the pad writes
    // nothing.
    r.step();
    InputController::SetMainAxis(Vec2(-0.4f, 0.2f));
    r.step(3);
    EXPECT_EQ(InputController::GetMainAxis(), Vec2(-0.4f, 0.2f));
    r.w.input().setGamepadAxis(0, "leftx", -1.0f);
    r.step();
    EXPECT_EQ(InputController::GetMainAxis(), Vec2(-1.0f, 0.0f)) << "the pad took over when it moved";
    InputController::SetMainAxis(Vec2(0, 0));
    r.step(3);
    EXPECT_EQ(InputController::GetMainAxis(), Vec2(0, 0)) << "held still, the pad does not write again";
    r.w.input().setGamepadButton("dpup", true);
    r.step();
    // Up on the d-pad changes y alone, but the pad writes its whole vector when it changes. The x
    // of -1 from the stick, still held over, therefore comes back over the finger's zero.
    EXPECT_EQ(InputController::GetMainAxis(), Vec2(-1.0f, 1.0f)) << "the d-pad pushes all the way";
    // This is the value the pad's next reading is compared with to tell whether it has moved.
    EXPECT_EQ(r.ic().gamepadStick, Vec2(-1.0f, 1.0f));
}

// The check for a HID pad is made once per controller, as its first frame begins. Taking the pad
// away later does not clear the result, and adding one later does not set it.
TEST(InputController, HidDetectionRunsBeforeTheFirstFrameOnly) {
    {
        Rig r(RuntimePlatform::Android, "Pixel 7", {"Generic HID Gamepad"});
        InputController::SetMainAxis(Vec2(0.5f, 0.5f));
        EXPECT_FALSE(InputController::IsHidGamepadConnected()) << "not before the controller's first frame";
        EXPECT_EQ(InputController::GetMainAxis(), Vec2(0.5f, 0.5f)) << "an early write is stored";
        r.step();
        EXPECT_TRUE(InputController::IsHidGamepadConnected());
        InputController::SetMainAxis(Vec2(-1, 0));
        EXPECT_EQ(InputController::GetMainAxis(), Vec2(0.5f, 0.5f)) << "later writes are ignored; the value stays";
        r.w.device().joystickNames.clear();
        r.step();
        EXPECT_TRUE(InputController::IsHidGamepadConnected()) << "never cleared";
    }
    {
        Rig late(RuntimePlatform::Android, "Pixel 7", {});
        late.ic();
        late.step(2);
        late.w.device().joystickNames = {"HID gamepad"};
        late.step();
        EXPECT_FALSE(InputController::IsHidGamepadConnected()) << "a pad connected later is not seen";
        InputController::SetMainAxis(Vec2(0.1f, 0));
        EXPECT_EQ(InputController::GetMainAxis(), Vec2(0.1f, 0));
    }
}

// The model matches when it contains "nexus player" in any mix of cases, with exactly one space.
// Words before or after it do no harm. The model is read at each call, so one world serves for the
// whole table.
TEST(CustomDevices, NexusPlayerByModelNameInAnyCase) {
    struct Case { const char* model; bool nexus; };
    const Case cases[] = {
        {"Nexus Player", true},         {"NEXUS PLAYER", true},     {"nexus player", true},
        {"Asus Nexus Player (fugu)", true}, {"nExUs PlAyEr 2", true},
        {"Nexus 5", false},             {"NexusPlayer", false},     {"Nexus  Player", false},
        {"Player Nexus", false},        {"PC", false},              {"", false},
    };
    World w;
    for (const auto& c : cases) {
        w.device().deviceModel = c.model;
        EXPECT_EQ(CustomDevices::IsNexusPlayer(), c.nexus) << '"' << c.model << '"';
    }
}

// Scene data can call static operations by name through the type registry, with a Vec2 passed as a
// two-number JSON array. A value of another kind, such as a string, throws DataError.
TEST(InputController, StaticOperationsAreReachableByName) {
    World w;
    const engine::TypeInfo* type = engine::registry::find("InputController");
    ASSERT_NE(type, nullptr);
    const engine::StaticMethodInfo* set = type->findStaticMethod("SetMainAxis");
    ASSERT_NE(set, nullptr);
    ASSERT_TRUE(set->call1);
    // Both numbers are exact in float as well as double, so they come back from GetMainAxis equal
    // to what was sent.
    set->call1(engine::Json::array({0.25, -0.5}));
    EXPECT_EQ(InputController::GetMainAxis(), Vec2(0.25f, -0.5f));
    EXPECT_THROW(set->call1(engine::Json("left")), engine::DataError);
    const engine::StaticMethodInfo* get = type->findStaticMethod("GetMainAxis");
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(get->call0(), engine::Json::array({0.25, -0.5}));
}

// The static calls follow the newest living world. While the second one exists they reach its own
// controller with a zero axis, and when it is destroyed they return to the first.
TEST(InputController, EachWorldHasItsOwnController) {
    World first;
    InputController* a = InputController::GetInputController();
    InputController::SetMainAxis(Vec2(1, 0));
    {
        World second;
        InputController* b = InputController::GetInputController();
        EXPECT_NE(a, b);
        EXPECT_EQ(&b->world(), &second);
        EXPECT_EQ(InputController::GetMainAxis(), Vec2(0, 0));
    }
    EXPECT_EQ(&InputController::GetInputController()->world(), &first);
}

}  // namespace

}  // namespace input_controller_test
}  // namespace
