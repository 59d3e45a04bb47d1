#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/BuildPaths.h"

namespace {
namespace input_test {

namespace {

namespace fs = std::filesystem;
using engine::Input;
using engine::KeyCode;
using engine::Touch;
using engine::TouchPhase;
using engine::Vec2;

struct KeyState { bool held, down, up; };
KeyState keyState(const Input& in, KeyCode k) { return {in.getKey(k), in.getKeyDown(k), in.getKeyUp(k)}; }

// A temporary file that goes away with the test.
class TempFile {
public:
    explicit TempFile(const std::string& text) {
        static int counter = 0;
        path_ = (fs::temp_directory_path() / ("kestrava_input_" + std::to_string(::getpid()) + "_" +
                                              std::to_string(counter++) + ".json")).string();
        std::ofstream(path_) << text;
    }
    ~TempFile() { fs::remove(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

const Touch* findTouch(const Input& in, int id) {
    for (const Touch& t : in.touches())
        if (t.fingerId == id) return &t;
    return nullptr;
}

TEST(Input, KeyEdgesLastOneFrame) {
    // Each frame: the key events a source delivers, then what the game reads that frame.
    struct Frame { std::vector<bool> events; KeyState expected; };
    const std::vector<Frame> frames = {
        {{}, {false, false, false}},
        {{true}, {true, true, false}},          // pressed
        {{}, {true, false, false}},             // still held: the press edge is gone
        {{true}, {true, false, false}},         // key repeat is not a new press
        {{false}, {false, false, true}},        // released
        {{}, {false, false, false}},
        {{true, false}, {false, true, true}},   // tapped within one frame: both edges, not held
        {{false}, {false, false, false}},       // releasing a key that is up is no edge
    };
    Input in;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        in.beginFrame();
        for (bool down : frames[i].events) in.setKey(KeyCode::Return, down);
        KeyState s = keyState(in, KeyCode::Return);
        EXPECT_EQ(s.held, frames[i].expected.held) << "frame " << i;
        EXPECT_EQ(s.down, frames[i].expected.down) << "frame " << i;
        EXPECT_EQ(s.up, frames[i].expected.up) << "frame " << i;
        EXPECT_FALSE(in.getKey(KeyCode::Space)) << "frame " << i;
    }
}

TEST(Input, MouseButtonsHaveTheirOwnEdges) {
    Input in;
    in.beginFrame();
    in.setMouseButton(0, true);
    in.setMouseButton(2, true);
    in.setMouseButton(3, true);     // no such button: ignored
    in.setMouseButton(-1, true);
    EXPECT_TRUE(in.getMouseButton(0) && in.getMouseButtonDown(0));
    EXPECT_FALSE(in.getMouseButton(1) || in.getMouseButtonDown(1));
    EXPECT_TRUE(in.getMouseButtonDown(2));
    EXPECT_FALSE(in.getMouseButton(3) || in.getMouseButton(-1));

    in.beginFrame();
    in.setMouseButton(0, false);
    EXPECT_FALSE(in.getMouseButton(0));
    EXPECT_FALSE(in.getMouseButtonDown(0));
    EXPECT_TRUE(in.getMouseButtonUp(0));
    EXPECT_TRUE(in.getMouseButton(2));
    EXPECT_FALSE(in.getMouseButtonDown(2));

    in.beginFrame();
    EXPECT_FALSE(in.getMouseButtonUp(0));
    in.setMousePosition(Vec2(12, 700));
    EXPECT_EQ(in.mousePosition(), Vec2(12, 700));
}

TEST(Input, TouchGoesThroughItsPhasesThenDisappears) {
    Input in;
    struct Step { const char* what; TouchPhase phase; Vec2 position, delta; };
    const Step steps[] = {
        {"began", TouchPhase::Began, {100, 50}, {0, 0}},
        {"untouched", TouchPhase::Stationary, {100, 50}, {0, 0}},
        {"moved twice", TouchPhase::Moved, {130, 40}, {30, -10}},
        {"resting", TouchPhase::Stationary, {130, 40}, {0, 0}},
        {"lifted", TouchPhase::Ended, {131, 40}, {1, 0}},
    };
    for (const Step& s : steps) {
        in.beginFrame();
        std::string what = s.what;
        if (what == "began") in.beginTouch(3, Vec2(100, 50));
        if (what == "moved twice") { in.moveTouch(3, Vec2(120, 45)); in.moveTouch(3, Vec2(130, 40)); }
        if (what == "lifted") in.endTouch(3, Vec2(131, 40));
        ASSERT_EQ(in.touchCount(), 1) << s.what;
        const Touch& t = in.touches()[0];
        EXPECT_EQ(t.fingerId, 3) << s.what;
        EXPECT_EQ(t.phase, s.phase) << s.what;
        EXPECT_EQ(t.position, s.position) << s.what;
        EXPECT_EQ(t.deltaPosition, s.delta) << s.what;
    }
    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(Input, TapWithinOneFrameStillReadsBeganThenEnded) {
    Input in;
    in.beginFrame();
    in.beginTouch(0, Vec2(10, 10));
    in.moveTouch(0, Vec2(12, 10));
    in.endTouch(0, Vec2(12, 11));
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
    EXPECT_EQ(in.touches()[0].position, Vec2(12, 11));

    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
    EXPECT_EQ(in.touches()[0].deltaPosition, Vec2(0, 0));
    in.moveTouch(0, Vec2(50, 50));   // an ended touch does not come back
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);

    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(Input, SeveralFingersKeepTheirOrderAndIds) {
    Input in;
    in.beginFrame();
    in.beginTouch(0, Vec2(1, 1));
    in.beginTouch(1, Vec2(2, 2));
    in.moveTouch(5, Vec2(3, 3));     // a finger already down when we started listening
    ASSERT_EQ(in.touchCount(), 3);
    EXPECT_EQ(in.touches()[2].fingerId, 5);
    EXPECT_EQ(in.touches()[2].phase, TouchPhase::Began);

    in.beginFrame();
    in.endTouch(0, Vec2(1, 1), /*canceled*/ true);
    in.endTouch(9, Vec2(0, 0));      // unknown finger: nothing
    EXPECT_EQ(findTouch(in, 0)->phase, TouchPhase::Canceled);
    EXPECT_EQ(findTouch(in, 1)->phase, TouchPhase::Stationary);

    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.touches()[0].fingerId, 1);
    EXPECT_EQ(in.touches()[1].fingerId, 5);

    // setTouch writes exactly what a script says, by finger id.
    in.setTouch(Touch{1, Vec2(7, 8), Vec2(1, 1), TouchPhase::Moved});
    in.setTouch(Touch{2, Vec2(9, 9), Vec2(0, 0), TouchPhase::Began});
    ASSERT_EQ(in.touchCount(), 3);
    EXPECT_EQ(findTouch(in, 1)->position, Vec2(7, 8));
    EXPECT_EQ(findTouch(in, 1)->phase, TouchPhase::Moved);
    EXPECT_EQ(in.touches()[2].fingerId, 2);
}

TEST(Input, ReleaseAllLetsGoOfEverythingWithEdges) {
    Input in;
    in.beginFrame();
    in.setKey(KeyCode::W, true);
    in.setMouseButton(1, true);
    in.setGamepadButton("a", true);
    in.connectGamepad(3, "Pad");
    in.setGamepadAxis(3, "leftx", -0.9f);
    in.setGamepadAxis(3, "righttrigger", 1.0f);
    in.beginTouch(0, Vec2(5, 5));
    in.beginFrame();
    in.releaseAll();
    EXPECT_FALSE(in.getKey(KeyCode::W));
    EXPECT_TRUE(in.getKeyUp(KeyCode::W));
    EXPECT_TRUE(in.getMouseButtonUp(1));
    EXPECT_FALSE(in.gamepadButton("a"));
    EXPECT_EQ(in.gamepadAxis("leftx"), 0.0f);
    EXPECT_FALSE(in.gamepadButton("righttrigger"));
    EXPECT_EQ(in.gamepads().size(), 2u) << "the pads stay plugged in";
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Canceled);
    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(Input, NamedButtonIsHeldWhileAnyOfItsKeysOrPadButtonsIs) {
    Input in;
    in.setButtonMapping({
        {"ButtonA", {{KeyCode::Return, KeyCode::J}, {"a"}}},
        {"Cancel", {{KeyCode::Backspace}, {"b", "back"}}},
    });
    struct Case { std::vector<KeyCode> keys; std::vector<std::string> pads; bool a, cancel; };
    const Case cases[] = {
        {{}, {}, false, false},
        {{KeyCode::Return}, {}, true, false},
        {{KeyCode::J}, {}, true, false},
        {{}, {"a"}, true, false},
        {{}, {"back"}, false, true},
        {{KeyCode::Backspace}, {"b"}, false, true},
        {{KeyCode::Space}, {"x"}, false, false},
        {{KeyCode::Return}, {"b"}, true, true},
    };
    for (const Case& c : cases) {
        Input frame = in;
        for (KeyCode k : c.keys) frame.setKey(k, true);
        for (const auto& p : c.pads) frame.setGamepadButton(p, true);
        EXPECT_EQ(frame.getButton("ButtonA"), c.a) << c.keys.size() << " keys, " << c.pads.size() << " pads";
        EXPECT_EQ(frame.getButton("Cancel"), c.cancel) << c.keys.size() << " keys, " << c.pads.size() << " pads";
    }
}

// Two pads at once, one plugged out mid-press: what it alone held goes, what the other holds stays;
// the stick that is pushed furthest counts, a pad at rest never cancels one in use.
TEST(Input, GamepadsAddUpAndAnUnpluggedPadLetsGo) {
    Input in;
    in.connectGamepad(7, "First");
    in.connectGamepad(9, "Second");
    in.connectGamepad(7, "");   // again, without a name: keeps its name and place
    ASSERT_EQ(in.gamepads().size(), 2u);
    EXPECT_EQ(in.gamepads()[0].name, "First");

    in.setGamepadButton(7, "a", true);
    in.setGamepadButton(9, "a", true);
    in.setGamepadButton(9, "x", true);
    in.setGamepadAxis(7, "leftx", 0.1f);
    in.setGamepadAxis(9, "leftx", -0.6f);
    in.setGamepadAxis(7, "lefty", 0.4f);
    EXPECT_TRUE(in.gamepadButton("a"));
    EXPECT_FLOAT_EQ(in.gamepadAxis("leftx"), -0.6f);
    EXPECT_FLOAT_EQ(in.gamepadAxis("lefty"), 0.4f);
    EXPECT_EQ(in.gamepadAxis("rightx"), 0.0f);

    in.setGamepadButton(7, "a", false);
    EXPECT_TRUE(in.gamepadButton("a")) << "the second pad still holds it";
    in.disconnectGamepad(9);
    EXPECT_FALSE(in.gamepadButton("a"));
    EXPECT_FALSE(in.gamepadButton("x"));
    EXPECT_FLOAT_EQ(in.gamepadAxis("leftx"), 0.1f);
    in.disconnectGamepad(7);
    in.disconnectGamepad(7);   // twice: nothing more
    EXPECT_TRUE(in.gamepads().empty());
    EXPECT_EQ(in.gamepadAxis("lefty"), 0.0f);

    // Writing to a pad never connected connects it, unnamed.
    in.setGamepadButton("start", true);
    ASSERT_EQ(in.gamepads().size(), 1u);
    EXPECT_EQ(in.gamepads()[0].id, 0);
    EXPECT_EQ(in.gamepads()[0].name, "");
}

TEST(Input, GamepadAxesStayInTheirRangeAndTriggersPressPastHalf) {
    struct Case { const char* axis; float written, read; bool held; };
    const Case cases[] = {
        {"leftx", 1.7f, 1.0f, false},           {"lefty", -3.0f, -1.0f, false},
        {"rightx", std::nanf(""), 0.0f, false}, {"lefttrigger", -0.5f, 0.0f, false},
        {"lefttrigger", 0.5f, 0.5f, false},     {"righttrigger", 0.51f, 0.51f, true},
        {"righttrigger", 2.0f, 1.0f, true},
    };
    for (const Case& c : cases) {
        Input in;
        in.setGamepadAxis(0, c.axis, c.written);
        EXPECT_FLOAT_EQ(in.gamepadAxis(c.axis), c.read) << c.axis << " " << c.written;
        if (Input::isGamepadTriggerName(c.axis)) {
            EXPECT_EQ(in.gamepadButton(c.axis), c.held) << c.axis << " " << c.written;
        }
    }
}

// The dead zone reads as rest and the axis starts again from 0 past it; the d-pad pushes it all the
// way, and both d-pad directions at once leave it to the stick.
TEST(Input, NamedAxisHasADeadZoneAndTheDpadPushesItAllTheWay) {
    Input in;
    in.setAxisMapping({{"Steer", Input::AxisMapping{{"leftx", "rightx"}, {"dpleft"}, {"dpright"}, 0.2f}}});
    struct Case { float leftx, rightx; std::vector<std::string> pads; float read; };
    const Case cases[] = {
        {0.0f, 0.0f, {}, 0.0f},         {0.19f, 0.0f, {}, 0.0f},        {-0.2f, 0.0f, {}, 0.0f},
        {0.6f, 0.0f, {}, 0.5f},         {-1.0f, 0.0f, {}, -1.0f},       {0.3f, -0.8f, {}, -0.75f},
        {0.0f, 0.0f, {"dpleft"}, -1.0f}, {0.5f, 0.0f, {"dpright"}, 1.0f}, {0.6f, 0.0f, {"dpleft", "dpright"}, 0.5f},
    };
    for (const Case& c : cases) {
        Input frame = in;
        frame.setGamepadAxis(0, "leftx", c.leftx);
        frame.setGamepadAxis(1, "rightx", c.rightx);
        for (const auto& p : c.pads) frame.setGamepadButton(p, true);
        EXPECT_NEAR(frame.getAxis("Steer"), c.read, 1e-6f) << c.leftx << ", " << c.rightx << ", " << c.pads.size() << " pads";
    }
    EXPECT_TRUE(in.hasAxis("Steer"));
    EXPECT_FALSE(in.hasAxis("Pitch"));
    EXPECT_EQ(in.getAxis("Pitch"), 0.0f);
}

TEST(Input, UnknownButtonNameReadsUpAndWarnsOnce) {
    Input in;
    in.setKey(KeyCode::Return, true);
    std::vector<std::string> warnings;
    engine::log::setEcho(false);
    int h = engine::log::addListener([&](engine::log::Level level, const std::string& text) {
        if (level == engine::log::Level::Warning) warnings.push_back(text);
    });
    EXPECT_FALSE(in.getButton("ButtonZ"));
    EXPECT_FALSE(in.getButton("ButtonZ"));
    engine::log::removeListener(h);
    engine::log::setEcho(true);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("ButtonZ"), std::string::npos);
}

TEST(Input, LoadsTheButtonMappingFromAFile) {
    TempFile file(R"({"comment": "test", "buttons": {
        "ButtonA": {"keys": ["Return", "leftarrow"], "gamepad": ["a"]},
        "Start": {"gamepad": ["start"], "comment": "pads only"},
        "Fire": {"gamepad": ["righttrigger"]},
        "Nothing": {}
    }, "axes": {
        "Steer": {"gamepad": ["leftx"], "negative": ["dpleft"], "positive": ["dpright"], "deadZone": 0.5},
        "Plain": {"gamepad": ["lefty"], "comment": "the default dead zone"}
    }})");
    Input in;
    std::string error;
    ASSERT_TRUE(in.loadButtonMapping(file.path(), error)) << error;
    EXPECT_TRUE(in.hasButton("ButtonA"));
    EXPECT_TRUE(in.hasButton("Nothing"));
    in.setKey(KeyCode::LeftArrow, true);
    EXPECT_TRUE(in.getButton("ButtonA"));
    EXPECT_FALSE(in.getButton("Start"));
    in.setGamepadButton("start", true);
    EXPECT_TRUE(in.getButton("Start"));
    EXPECT_FALSE(in.getButton("Nothing"));
    in.setGamepadAxis(0, "righttrigger", 0.9f);
    EXPECT_TRUE(in.getButton("Fire"));

    in.setGamepadAxis(0, "leftx", 0.75f);
    EXPECT_FLOAT_EQ(in.getAxis("Steer"), 0.5f);
    in.setGamepadButton("dpleft", true);
    EXPECT_FLOAT_EQ(in.getAxis("Steer"), -1.0f);
    in.setGamepadAxis(0, "lefty", Input::kDefaultDeadZone);
    EXPECT_FLOAT_EQ(in.getAxis("Plain"), 0.0f);
    in.setGamepadAxis(0, "lefty", -1.0f);
    EXPECT_FLOAT_EQ(in.getAxis("Plain"), -1.0f);
}

TEST(Input, BadMappingFilesNameTheFileAndTheEntry) {
    struct Case { const char* text; std::vector<std::string> mentions; };
    const Case cases[] = {
        {R"({"buttons": {"ButtonA": {"keys": ["Entr"]}}})", {"/buttons/ButtonA/keys/0", "unknown key \"Entr\""}},
        {R"({"buttons": {"ButtonA": {"gamepad": ["A"]}}})", {"/buttons/ButtonA/gamepad/0", "unknown gamepad button \"A\""}},
        {R"({"buttons": {"ButtonA": {"keys": "Return"}}})", {"/buttons/ButtonA/keys", "expected a list"}},
        {R"({"buttons": {"ButtonA": {"keys": [7]}}})", {"/buttons/ButtonA/keys/0", "expected a key name"}},
        {R"({"buttons": {"ButtonA": {"key": ["Return"]}}})", {"/buttons/ButtonA/key", "unknown key"}},
        {R"({"buttons": {"ButtonA": ["Return"]}})", {"/buttons/ButtonA", "expected {"}},
        {R"({"button": {}})", {"/button: unknown key", "/buttons: expected"}},
        {R"([1, 2])", {"expected an object"}},
        {R"({"buttons": {"ButtonA": {"keys": ["Return"],}})", {"line 1", "not valid JSON"}},
        {R"({"buttons": {"B1": {"keys": ["Q1"]}, "B2": {"gamepad": ["start", "select"]}}})",
         {"/buttons/B1/keys/0", "/buttons/B2/gamepad/1"}},   // every error, not just the first
        {R"({"buttons": {"Fire": {"gamepad": ["leftx"]}}})", {"/buttons/Fire/gamepad/0", "unknown gamepad button \"leftx\""}},
        {R"({"buttons": {}, "axes": {"Steer": {"gamepad": ["stickx"]}}})", {"/axes/Steer/gamepad/0", "unknown gamepad axis"}},
        {R"({"buttons": {}, "axes": {"Steer": {"gamepad": ["leftx"], "deadZone": 1}}})", {"/axes/Steer/deadZone", "0 to 0.95"}},
        {R"({"buttons": {}, "axes": {"Steer": {"gamepad": ["leftx"], "deadZone": "small"}}})", {"/axes/Steer/deadZone"}},
        {R"({"buttons": {}, "axes": {"Steer": {"negative": ["left"]}}})", {"/axes/Steer/negative/0", "unknown gamepad button"}},
        {R"({"buttons": {}, "axes": {"Steer": {"invert": true}}})", {"/axes/Steer/invert", "unknown key"}},
        {R"({"buttons": {}, "axes": {"Steer": ["leftx"]}})", {"/axes/Steer", "expected {"}},
        {R"({"buttons": {}, "axes": []})", {"/axes", "expected an object of named axes"}},
    };
    for (const Case& c : cases) {
        TempFile file(c.text);
        Input in;
        in.setButtonMapping({{"Kept", {{KeyCode::Return}, {}}}});
        std::string error;
        EXPECT_FALSE(in.loadButtonMapping(file.path(), error)) << c.text;
        EXPECT_NE(error.find(file.path()), std::string::npos) << error;
        for (const auto& m : c.mentions) EXPECT_NE(error.find(m), std::string::npos) << "'" << m << "' not in: " << error;
        EXPECT_TRUE(in.hasButton("Kept")) << "a bad file leaves the old mapping: " << c.text;
    }
    Input in;
    std::string error;
    EXPECT_FALSE(in.loadButtonMapping("/nonexistent/input.json", error));
    EXPECT_NE(error.find("/nonexistent/input.json"), std::string::npos) << error;
}

TEST(Input, GameMappingCoversEveryNamedButtonAwayFromTheFlightKeys) {
    Input in;
    std::string error;
    ASSERT_TRUE(in.loadButtonMapping(std::string(engine::builtDataDir()) + "/input.json", error)) << error;
    // Steering, weapons, the back key, the development shake key and the fullscreen toggle.
    const std::set<KeyCode> reserved = {KeyCode::LeftArrow, KeyCode::RightArrow, KeyCode::UpArrow, KeyCode::DownArrow,
                                        KeyCode::A, KeyCode::D, KeyCode::W, KeyCode::Space, KeyCode::Escape,
                                        KeyCode::K, KeyCode::F11};
    struct Expect { const char* name; const char* pad; };
    const Expect names[] = {
        {"ButtonA", "a"}, {"ButtonB", "b"}, {"ButtonX", "x"}, {"ButtonY", "y"},
        {"ButtonL1", "leftshoulder"}, {"ButtonR1", "rightshoulder"}, {"LeftStick", "leftstick"},
        {"RightStick", "rightstick"}, {"Start", "start"}, {"Select", "back"}, {"Cancel", nullptr},
    };
    for (const Expect& e : names) {
        ASSERT_TRUE(in.hasButton(e.name)) << e.name;
        if (e.pad) {
            Input frame = in;
            frame.setGamepadButton(e.pad, true);
            EXPECT_TRUE(frame.getButton(e.name)) << e.name << " on the pad's " << e.pad;
        }
        // Some key of the keyboard holds it, and none of the reserved ones do.
        bool anyKey = false;
        for (int k = static_cast<int>(KeyCode::Space); k <= static_cast<int>(KeyCode::Alpha9); ++k) {
            Input frame = in;
            frame.setKey(static_cast<KeyCode>(k), true);
            if (!frame.getButton(e.name)) continue;
            anyKey = true;
            EXPECT_FALSE(reserved.count(static_cast<KeyCode>(k)))
                << e.name << " is on " << Input::keyName(static_cast<KeyCode>(k)) << ", which the game uses";
        }
        EXPECT_TRUE(anyKey) << e.name << " has no key";
    }
    // Cancel sits on a pad's b or back.
    Input b = in, back = in;
    b.setGamepadButton("b", true);
    back.setGamepadButton("back", true);
    EXPECT_TRUE(b.getButton("Cancel") || back.getButton("Cancel"));
}

// The flight's pad buttons are the pad's alone: the keyboard keeps its own keys for them. The stick
// that steers is there, pushed up reads positive, and the d-pad steers too.
TEST(Input, GameMappingGivesTheFlightAPadOfItsOwn) {
    Input in;
    std::string error;
    ASSERT_TRUE(in.loadButtonMapping(std::string(engine::builtDataDir()) + "/input.json", error)) << error;
    for (const char* name : {"Gun", "Missile", "NextTarget", "View", "Pause"}) {
        ASSERT_TRUE(in.hasButton(name)) << name;
        for (int k = static_cast<int>(KeyCode::Space); k <= static_cast<int>(KeyCode::Alpha9); ++k) {
            Input frame = in;
            frame.setKey(static_cast<KeyCode>(k), true);
            EXPECT_FALSE(frame.getButton(name)) << name << " is on the key " << Input::keyName(static_cast<KeyCode>(k));
        }
    }
    struct Press { const char* pad; const char* name; };
    for (Press p : {Press{"a", "Gun"}, Press{"righttrigger", "Gun"}, Press{"b", "Missile"}, Press{"y", "NextTarget"},
                    Press{"x", "View"}, Press{"start", "Pause"}}) {
        Input frame = in;
        if (Input::isGamepadTriggerName(p.pad)) frame.setGamepadAxis(0, p.pad, 1.0f);
        else frame.setGamepadButton(p.pad, true);
        EXPECT_TRUE(frame.getButton(p.name)) << p.pad << " presses " << p.name;
    }
    Input stick = in;
    stick.setGamepadAxis(0, "leftx", 1.0f);
    stick.setGamepadAxis(0, "lefty", 1.0f);
    EXPECT_FLOAT_EQ(stick.getAxis("MainAxisX"), 1.0f);
    EXPECT_FLOAT_EQ(stick.getAxis("MainAxisY"), 1.0f);
    Input resting = in;
    resting.setGamepadAxis(0, "leftx", 0.1f);
    resting.setGamepadAxis(0, "lefty", -0.15f);
    EXPECT_EQ(resting.getAxis("MainAxisX"), 0.0f) << "a worn stick at rest does not steer";
    EXPECT_EQ(resting.getAxis("MainAxisY"), 0.0f);
    Input dpad = in;
    dpad.setGamepadButton("dpleft", true);
    dpad.setGamepadButton("dpdown", true);
    EXPECT_FLOAT_EQ(dpad.getAxis("MainAxisX"), -1.0f);
    EXPECT_FLOAT_EQ(dpad.getAxis("MainAxisY"), -1.0f);
}

TEST(Input, ParsesKeyNamesAndAliases) {
    struct Case { const char* name; bool ok; KeyCode key; };
    const Case cases[] = {
        {"Space", true, KeyCode::Space},       {"Left", true, KeyCode::LeftArrow},
        {"LeftArrow", true, KeyCode::LeftArrow}, {"Right", true, KeyCode::RightArrow},
        {"UpArrow", true, KeyCode::UpArrow},   {"Down", true, KeyCode::DownArrow},
        {"Escape", true, KeyCode::Escape},     {"Return", true, KeyCode::Return},
        {"Enter", true, KeyCode::Return},      {"Backspace", true, KeyCode::Backspace},
        {"Tab", true, KeyCode::Tab},           {"F11", true, KeyCode::F11},
        {"F12", true, KeyCode::F12},           {"LeftShift", true, KeyCode::LeftShift},
        {"RightShift", true, KeyCode::RightShift}, {"LeftControl", true, KeyCode::LeftControl},
        {"A", true, KeyCode::A},               {"z", true, KeyCode::Z},
        {"M", true, KeyCode::M},               {"0", true, KeyCode::Alpha0},
        {"9", true, KeyCode::Alpha9},          {"Alpha7", true, KeyCode::Alpha7},
        {"space", true, KeyCode::Space},       {"RETURN", true, KeyCode::Return},
        {"", false, KeyCode::None},            {"None", false, KeyCode::None},
        {"F13", false, KeyCode::None},         {"AA", false, KeyCode::None},
        {"10", false, KeyCode::None},          {"Left ", false, KeyCode::None},
        {"Spac", false, KeyCode::None},        {"Spacebar", false, KeyCode::None},
    };
    for (const Case& c : cases) {
        KeyCode k = KeyCode::None;
        EXPECT_EQ(Input::parseKey(c.name, k), c.ok) << "'" << c.name << "'";
        if (c.ok) {
            EXPECT_EQ(k, c.key) << c.name;
        }
    }
}

TEST(Input, EveryKeyNameReadsBackAsItsKey) {
    EXPECT_STREQ(Input::keyName(KeyCode::None), "None");
    EXPECT_STREQ(Input::keyName(KeyCode::LeftArrow), "Left");
    EXPECT_STREQ(Input::keyName(KeyCode::Alpha3), "3");
    std::set<std::string> seen;
    for (int i = static_cast<int>(KeyCode::Space); i <= static_cast<int>(KeyCode::Alpha9); ++i) {
        KeyCode k = static_cast<KeyCode>(i);
        std::string name = Input::keyName(k);
        EXPECT_TRUE(seen.insert(name).second) << "two keys named " << name;
        KeyCode back = KeyCode::None;
        EXPECT_TRUE(Input::parseKey(name, back)) << name;
        EXPECT_EQ(back, k) << name;
    }
}

TEST(Input, WorldLoadsTheGameMappingAndPollsItsSourceEachFrame) {
    struct Script : engine::InputSource {
        std::vector<long> frames;
        void poll(Input& input, long frame) override {
            frames.push_back(frame);
            input.setKey(KeyCode::Return, frame == 1);
        }
    };
    engine::World world;
    auto script = std::make_unique<Script>();
    Script* raw = script.get();
    world.setInputSource(std::move(script));
    std::vector<bool> down, button;
    for (int i = 0; i < 3; ++i) {
        world.step(1.0f / 60);
        down.push_back(world.input().getKeyDown(KeyCode::Return));
        button.push_back(world.input().getButton("ButtonA"));
    }
    EXPECT_EQ(raw->frames, (std::vector<long>{0, 1, 2}));
    EXPECT_EQ(down, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(button, (std::vector<bool>{false, true, false}));
}

}  // namespace

}  // namespace input_test
}  // namespace
