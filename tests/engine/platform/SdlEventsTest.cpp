// SDL events fed by hand (no window needed), and game controllers through SDL's virtual joysticks.
#include "engine/platform/SdlEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/platform/Device.h"

namespace {
namespace sdl_events_test {

using engine::Input;
using engine::KeyCode;
using engine::SdlEvents;
using engine::TouchPhase;
using engine::Vec2;
using engine::World;

namespace {

// Records every pause notification it gets.
class PauseProbe : public engine::Component {
public:
    // Kept in order of arrival, so a doubled or missing notification changes the list and not just
    // a count.
    std::vector<bool> seen;
    void onApplicationPause(bool paused) override { seen.push_back(paused); }
};
KESTRAVA_COMPONENT(PauseProbe)
KESTRAVA_REGISTER(PauseProbe)

SDL_Event keyEvent(SDL_Keycode sym, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    // Only the keycode is filled in, not the scancode, so the key has to be recognised by its sym.
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}
SDL_Event mouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    // Window pixels as SDL counts them, with y growing downwards.
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
SDL_Event mouseButton(Uint8 button, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    // A button event carries its own position, so a click can move the pointer with no motion
    // event before it.
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    // SDL gives finger positions as fractions of the window, 0 to 1, not as pixels.
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event windowEvent(Uint8 what, int a = 0, int b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    // For a size change these are the new width and height; the other window events sent here
    // leave them 0.
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
}
SDL_Event plain(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

// A world with its event handler and no SDL start-up. The order of members matters: events and
// input both refer to world, so world is built first and destroyed last.
struct Fixture {
    World world;
    SdlEvents events{world, nullptr};
    Input& input = world.input();
    Fixture() {
        // The expected positions in the tests come from this 800x600 screen: a mouse y of 20 turns
        // into 600 - 20 = 580, and a finger x of 0.25 into 200.
        world.device().screenWidth = 800;
        world.device().screenHeight = 600;
    }
    // Hands the event straight to the handler, past SDL's queue. It starts no new frame, so a test
    // calls beginFrame itself wherever the down and up edges must be cleared.
    void send(const SDL_Event& e) { events.handle(e, input); }
};

TEST(SdlEvents, MapsSdlKeycodesToKeys) {
    struct Case { SDL_Keycode sym; KeyCode key; };
    // Several SDL keys may share one game key (AC_BACK with Escape, the keypad's Enter with
    // Return), while the left and right sides of a modifier are looked up apart: left control is
    // known, right control gives None.
    const Case cases[] = {
        {SDLK_a, KeyCode::A},          {SDLK_m, KeyCode::M},           {SDLK_z, KeyCode::Z},
        {SDLK_0, KeyCode::Alpha0},     {SDLK_5, KeyCode::Alpha5},      {SDLK_9, KeyCode::Alpha9},
        {SDLK_SPACE, KeyCode::Space},  {SDLK_LEFT, KeyCode::LeftArrow}, {SDLK_RIGHT, KeyCode::RightArrow},
        {SDLK_UP, KeyCode::UpArrow},   {SDLK_DOWN, KeyCode::DownArrow}, {SDLK_ESCAPE, KeyCode::Escape},
        {SDLK_AC_BACK, KeyCode::Escape}, {SDLK_RETURN, KeyCode::Return}, {SDLK_KP_ENTER, KeyCode::Return},
        {SDLK_BACKSPACE, KeyCode::Backspace}, {SDLK_TAB, KeyCode::Tab}, {SDLK_F11, KeyCode::F11},
        {SDLK_F12, KeyCode::F12},      {SDLK_LSHIFT, KeyCode::LeftShift}, {SDLK_RSHIFT, KeyCode::RightShift},
        {SDLK_LCTRL, KeyCode::LeftControl}, {SDLK_RCTRL, KeyCode::None}, {SDLK_F1, KeyCode::None},
        {SDLK_KP_5, KeyCode::None},    {SDLK_BACKQUOTE, KeyCode::None},
    };
    for (const Case& c : cases) EXPECT_EQ(SdlEvents::keyFromSdl(c.sym), c.key) << SDL_GetKeyName(c.sym);
}

TEST(SdlEvents, KeysAndMouseReachTheInput) {
    Fixture f;
    f.input.beginFrame();
    f.send(keyEvent(SDLK_w, true));
    f.send(keyEvent(SDLK_w, true, /*repeat*/ true));
    f.send(keyEvent(SDLK_RCTRL, true));   // not a key the game knows: ignored
    EXPECT_TRUE(f.input.getKeyDown(KeyCode::W));
    // The new frame clears the down edge, and the repeat that follows must not raise it again
    // although the key is still held.
    f.input.beginFrame();
    f.send(keyEvent(SDLK_w, true, true));
    EXPECT_FALSE(f.input.getKeyDown(KeyCode::W));
    f.send(keyEvent(SDLK_w, false));
    EXPECT_TRUE(f.input.getKeyUp(KeyCode::W));

    // SDL counts from the top-left; the game from the bottom-left.
    f.send(mouseMotion(10, 20));
    EXPECT_EQ(f.input.mousePosition(), Vec2(10, 580));
    struct Button { Uint8 sdl; int ours; };
    // SDL numbers the buttons left 1, middle 2, right 3, the game left 0, right 1, middle 2, so
    // subtracting one would swap the last two.
    for (Button b : {Button{SDL_BUTTON_LEFT, 0}, Button{SDL_BUTTON_RIGHT, 1}, Button{SDL_BUTTON_MIDDLE, 2}}) {
        f.input.beginFrame();
        f.send(mouseButton(b.sdl, true, 400, 0));
        EXPECT_TRUE(f.input.getMouseButtonDown(b.ours)) << int(b.sdl);
        // The top row, y 0, maps to the full height of 600, not 599.
        EXPECT_EQ(f.input.mousePosition(), Vec2(400, 600));
        f.send(mouseButton(b.sdl, false, 400, 0));
        EXPECT_TRUE(f.input.getMouseButtonUp(b.ours)) << int(b.sdl);
    }
    f.input.beginFrame();
    // A button outside the three must be dropped, not folded onto one of them.
    f.send(mouseButton(SDL_BUTTON_X1, true, 0, 0));
    for (int b = 0; b < 3; ++b) EXPECT_FALSE(f.input.getMouseButton(b));
}

TEST(SdlEvents, FingersBecomeTouchesWithSmallIdsInPixels) {
    Fixture f;
    f.input.beginFrame();
    // SDL's finger ids can be any number; the game sees the lowest free one from 0. Here 9001
    // becomes 0 and lands at 0.25 * 800 = 200 and (1 - 0.25) * 600 = 450.
    f.send(finger(SDL_FINGERDOWN, 9001, 0.25f, 0.25f));
    f.send(finger(SDL_FINGERDOWN, 42, 1.0f, 1.0f));
    ASSERT_EQ(f.input.touchCount(), 2);
    EXPECT_EQ(f.input.touches()[0].fingerId, 0);
    EXPECT_EQ(f.input.touches()[0].position, Vec2(200, 450));
    EXPECT_EQ(f.input.touches()[1].fingerId, 1);
    EXPECT_EQ(f.input.touches()[1].position, Vec2(800, 0));

    f.input.beginFrame();
    f.send(finger(SDL_FINGERMOTION, 9001, 0.5f, 0.25f));
    f.send(finger(SDL_FINGERUP, 42, 1.0f, 1.0f));
    EXPECT_EQ(f.input.touches()[0].phase, TouchPhase::Moved);
    // The move is measured in pixels from the last position: x goes from 200 to 0.5 * 800 = 400, y
    // stays at 450.
    EXPECT_EQ(f.input.touches()[0].deltaPosition, Vec2(200, 0));
    // A lifted finger stays in the list for the rest of its frame, so that the game can see it
    // end.
    EXPECT_EQ(f.input.touches()[1].phase, TouchPhase::Ended);

    // The lifted finger's number is free again.
    f.input.beginFrame();
    // Finger 9001 is still down and holds 0, so the new finger takes 1, which 42 gave back. A
    // count of 2 also shows that the unknown 555 added no touch.
    f.send(finger(SDL_FINGERDOWN, 7, 0.0f, 0.0f));
    f.send(finger(SDL_FINGERUP, 555, 0.0f, 0.0f));   // never went down: nothing
    ASSERT_EQ(f.input.touchCount(), 2);
    EXPECT_EQ(f.input.touches()[1].fingerId, 1);
    EXPECT_EQ(f.input.touches()[1].phase, TouchPhase::Began);
}

TEST(SdlEvents, WindowSizeQuitAndFocus) {
    Fixture f;
    f.send(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 768));
    EXPECT_EQ(f.world.device().screenWidth, 1024);
    EXPECT_EQ(f.world.device().screenHeight, 768);
    // From here on the device keeps its size whatever the window does, so the 640x480 event leaves
    // 1024 in place.
    f.world.device().screenFromCommandLine = true;
    f.send(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480));
    EXPECT_EQ(f.world.device().screenWidth, 1024) << "--screen wins over the window";

    f.input.beginFrame();
    f.send(keyEvent(SDLK_SPACE, true));
    f.send(mouseButton(SDL_BUTTON_LEFT, true, 1, 1));
    f.send(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
    // Puts the presses in an earlier frame, so the key's up edge and the touch's Canceled phase
    // can only come from the loss of focus.
    f.input.beginFrame();
    f.send(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_FALSE(f.input.getKey(KeyCode::Space));
    EXPECT_TRUE(f.input.getKeyUp(KeyCode::Space));
    EXPECT_FALSE(f.input.getMouseButton(0));
    EXPECT_EQ(f.input.touches()[0].phase, TouchPhase::Canceled);

    EXPECT_FALSE(f.events.quitRequested());
    f.send(plain(SDL_QUIT));
    // One quit event sets both flags: the handler's own and the world's.
    EXPECT_TRUE(f.events.quitRequested());
    EXPECT_TRUE(f.world.quitRequested());
}

TEST(SdlEvents, MinimisingAndBackgroundPauseTheApplicationOnce) {
    Fixture f;
    auto* probe = f.world.createObject("probe")->addComponent<PauseProbe>();
    // Each step down or back comes as two events, but the application is told only when the paused
    // state really changes: eight events give four notifications.
    const std::vector<SDL_Event> sequence = {
        windowEvent(SDL_WINDOWEVENT_MINIMIZED), windowEvent(SDL_WINDOWEVENT_MINIMIZED),
        windowEvent(SDL_WINDOWEVENT_RESTORED),  windowEvent(SDL_WINDOWEVENT_RESTORED),
        plain(SDL_APP_WILLENTERBACKGROUND),     plain(SDL_APP_DIDENTERBACKGROUND),
        plain(SDL_APP_WILLENTERFOREGROUND),     plain(SDL_APP_DIDENTERFOREGROUND),
    };
    std::vector<bool> flags;
    for (const SDL_Event& e : sequence) {
        f.send(e);
        flags.push_back(f.world.device().applicationPaused);
    }
    EXPECT_EQ(probe->seen, (std::vector<bool>{true, false, true, false}));
    // Going to the background pauses at WILLENTER, while coming back waits for DIDENTER, so the
    // seventh flag is still true.
    EXPECT_EQ(flags, (std::vector<bool>{true, true, false, false, true, true, true, false}));
}

// Controllers need SDL's joystick layer; SDL's virtual joysticks stand in for real pads.
class SdlControllers : public ::testing::Test {
protected:
    void SetUp() override {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << "no SDL game controllers: " << SDL_GetError();
        // Set only after a successful start. TearDown runs after a skipped SetUp too, and must not
        // then stop a subsystem this fixture never started.
        up_ = true;
    }
    void TearDown() override {
        // The SdlEvents object is a local of the test body, so it is already gone when the
        // subsystem stops.
        if (up_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    // SDL's device indices shift as pads come and go, while the instance id stays with its pad.
    // Detaching takes an index, so it is looked up afresh each time; -1 means the pad is no longer
    // connected.
    static int deviceIndex(SDL_JoystickID id) {
        for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
        return -1;
    }
    // Returns the new pad's device index, or a negative number on failure with the reason in
    // SDL_GetError.
    static int attachPad(const char* name) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // The full set of axes and buttons, because the tests pass SDL's controller constants
        // directly as the virtual joystick's axis and button numbers.
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = name;
        return SDL_JoystickAttachVirtualEx(&desc);
    }
    bool up_ = false;
};

TEST_F(SdlControllers, PadsPlugInPressAndUnplug) {
    World world;
    SdlEvents events(world, nullptr);
    Input& input = world.input();

    int first = attachPad("Test HID Gamepad");
    ASSERT_GE(first, 0) << SDL_GetError();
    // Taken while the index is still fresh; the later lookups and the detach go by this id.
    SDL_JoystickID firstId = SDL_JoystickGetDeviceInstanceID(first);
    events.pump(input);
    ASSERT_EQ(events.openControllerCount(), 1);
    EXPECT_EQ(world.device().joystickNames, (std::vector<std::string>{"Test HID Gamepad"}));

    int second = attachPad("Second Pad");
    ASSERT_GE(second, 0) << SDL_GetError();
    SDL_JoystickID secondId = SDL_JoystickGetDeviceInstanceID(second);
    events.openConnectedControllers(input);   // at start-up and again: each pad opens once
    events.pump(input);
    // The second pad was opened directly while its "added" event could still be waiting in the
    // queue, so the pump must recognise it and not count it twice.
    EXPECT_EQ(events.openControllerCount(), 2);
    EXPECT_EQ(world.device().joystickNames.size(), 2u);

    // Finds only joysticks that are already open, which the handler has seen to. The pointers are
    // borrowed, so nothing is closed here.
    SDL_Joystick* pad1 = SDL_JoystickFromInstanceID(firstId);
    SDL_Joystick* pad2 = SDL_JoystickFromInstanceID(secondId);
    ASSERT_TRUE(pad1 && pad2);
    SDL_JoystickSetVirtualButton(pad1, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(pad2, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(pad2, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_PRESSED);
    // A virtual button reaches the input only when SDL updates its joysticks and the handler reads
    // the resulting events, hence a pump after each change.
    events.pump(input);
    EXPECT_TRUE(input.gamepadButton("a"));
    EXPECT_TRUE(input.gamepadButton("leftshoulder"));
    EXPECT_TRUE(input.getButton("ButtonA"));
    EXPECT_TRUE(input.getButton("ButtonL1"));

    // One pad letting go of A is not enough while the other still holds it.
    SDL_JoystickSetVirtualButton(pad1, SDL_CONTROLLER_BUTTON_A, SDL_RELEASED);
    events.pump(input);
    EXPECT_TRUE(input.gamepadButton("a"));

    // Unplugging releases what only that pad held.
    SDL_JoystickDetachVirtual(deviceIndex(secondId));
    events.pump(input);
    EXPECT_EQ(events.openControllerCount(), 1);
    EXPECT_FALSE(input.gamepadButton("a"));
    EXPECT_FALSE(input.gamepadButton("leftshoulder"));
    EXPECT_EQ(world.device().joystickNames, (std::vector<std::string>{"Test HID Gamepad"}));

    // With names given on the command line the handler still closes the pad, down to a count of 0,
    // but leaves the list of names alone.
    world.device().joysticksFromCommandLine = true;
    world.device().joystickNames = {"Given On The Command Line"};
    SDL_JoystickDetachVirtual(deviceIndex(firstId));
    events.pump(input);
    EXPECT_EQ(events.openControllerCount(), 0);
    EXPECT_EQ(world.device().joystickNames, (std::vector<std::string>{"Given On The Command Line"}));
}

TEST(SdlEvents, ControllerAxesReadInTheEnginesFrame) {
    struct Case { int axis; int value; float read; };
    // Sticks are divided by 32767 and held to -1..1, as -32768 would otherwise give slightly less
    // than -1. SDL's stick y grows downwards and the engine's upwards, so LEFTY 16384 reads as
    // about -0.5. Triggers are not flipped, and a value below rest, such as -200, reads 0.
    const Case cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, 1.0f},          {SDL_CONTROLLER_AXIS_LEFTX, -32768, -1.0f},
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, 1.0f},         {SDL_CONTROLLER_AXIS_LEFTY, 16384, -16384.0f / 32767},
        {SDL_CONTROLLER_AXIS_RIGHTY, 32767, -1.0f},        {SDL_CONTROLLER_AXIS_RIGHTX, 0, 0.0f},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, 1.0f},   {SDL_CONTROLLER_AXIS_TRIGGERLEFT, -200, 0.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(SdlEvents::axisFromSdl(c.axis, c.value), c.read) << c.axis << " " << c.value;
}

// A pad's stick and trigger through SDL, its stick let go of when the window loses focus, and a pad
// unplugged mid-turn: nothing stays pushed.
TEST_F(SdlControllers, SticksAndTriggersMoveAndComeBackToRest) {
    World world;
    SdlEvents events(world, nullptr);
    Input& input = world.input();
    int index = attachPad("Stick Pad");
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    events.pump(input);
    ASSERT_EQ(events.openControllerCount(), 1);
    ASSERT_EQ(input.gamepads().size(), 1u);
    EXPECT_EQ(input.gamepads()[0].name, "Stick Pad");

    SDL_Joystick* pad = SDL_JoystickFromInstanceID(id);
    ASSERT_NE(pad, nullptr);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);   // pushed forward
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    events.pump(input);
    EXPECT_FLOAT_EQ(input.gamepadAxis("leftx"), -1.0f);
    EXPECT_FLOAT_EQ(input.gamepadAxis("lefty"), 1.0f);
    // A trigger is an axis to SDL, but when pulled it also counts as a button here, which is what
    // the "Gun" button answers to.
    EXPECT_TRUE(input.gamepadButton("righttrigger"));
    EXPECT_FLOAT_EQ(input.getAxis("MainAxisY"), 1.0f);   // the game's mapping: forward dives
    EXPECT_TRUE(input.getButton("Gun"));

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // Sent straight to the handler while the virtual pad still has its stick and trigger pushed,
    // so the return to rest comes from the focus event and not from the pad.
    events.handle(focus, input);
    EXPECT_EQ(input.gamepadAxis("leftx"), 0.0f);
    EXPECT_FALSE(input.getButton("Gun"));

    // SDL reports an axis only when its value changes, so a new value is needed to move the stick
    // again: 20000 / 32767 is about 0.61.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 20000);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
    events.pump(input);
    EXPECT_GT(input.gamepadAxis("leftx"), 0.5f);
    EXPECT_TRUE(input.getButton("Pause"));
    // Unplugged with the stick pushed and START held. No release events are sent by the test, so
    // the handler must clear both as it drops the pad.
    SDL_JoystickDetachVirtual(deviceIndex(id));
    events.pump(input);
    EXPECT_EQ(events.openControllerCount(), 0);
    EXPECT_TRUE(input.gamepads().empty());
    EXPECT_EQ(input.gamepadAxis("leftx"), 0.0f);
    EXPECT_FALSE(input.getButton("Pause"));
}

}  // namespace

}  // namespace sdl_events_test
}  // namespace
