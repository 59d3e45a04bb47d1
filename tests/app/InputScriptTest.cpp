// Input scripts: each kind of line acts at the start of its frame; bad lines name their line number.
#include <gtest/gtest.h>

#include "AppTestComponents.h"
#include "RunnerTestSupport.h"
#include "TestNames.h"
#include "app/InputScript.h"

namespace {
namespace input_script_test {

using engine::Json;
using namespace runner_test;

namespace {

// The path to the input probe in the fixture scene; a field's name is appended to make a whole
// watch.
constexpr const char* kInput = "Probe.AppInputProbe.";

// Options for a run of the fixture scene that watches only the named fields of the input probe.
// series() reads them back by the same names, so a field must be listed here first.
kestrava::RunOptions watching(long frames, std::initializer_list<const char*> fields) {
    kestrava::RunOptions o = fixture("Probe", frames);
    for (const char* f : fields) o.watches.push_back(std::string(kInput) + f);
    return o;
}

// What one watched field read on each frame.
std::vector<Json> series(const RunResult& r, const std::string& field, long frames) {
    // Entry n of the result is frame n, counted from 0, so a test can write a field's whole
    // history as one list.
    std::vector<Json> out;
    for (long f = 0; f < frames; ++f) out.push_back(r.watch(f, std::string(kInput) + field));
    return out;
}

// Names the element type for a braced list, so that it becomes a vector of values and not one JSON
// array. The call's parentheses also keep the commas from splitting the arguments of EXPECT_EQ.
std::vector<Json> js(std::initializer_list<Json> items) { return items; }

// The line for frame 3 stands before the one for frame 2 on purpose: lines act by their frame, not
// by their order in the script.
TEST(InputScript, KeyLinesHoldAndReleaseKeys) {
    RunResult r = runScript(watching(5, {"space", "spaceDown", "escape"}),
                            "{\"frame\": 1, \"key\": \"Space\", \"down\": true}\n"
                            "{\"frame\": 3, \"key\": \"Space\", \"down\": false}\n"
                            "{\"frame\": 2, \"key\": \"Escape\", \"down\": true}\n");
    ASSERT_EQ(r.code, 0) << r.err;
    // Space is held from the start of frame 1 until the start of frame 3, so it reads true on
    // frames 1 and 2 and already false on 3.
    EXPECT_EQ(series(r, "space", 5), js({false, true, true, false, false}));
    // The down edge lasts one frame, however long the key is held.
    EXPECT_EQ(series(r, "spaceDown", 5), js({false, true, false, false, false}));
    // Escape is not released by the script, so it stays held to the end of the run.
    EXPECT_EQ(series(r, "escape", 5), js({false, false, true, true, true}));
}

// A mouse line may move, press or do both. The part it leaves out keeps its state: the move on
// frame 2 does not let go of the button, and the presses on frame 3 do not move the pointer. Two
// lines for the same frame both act.
TEST(InputScript, MouseLinesMoveAndPressFromTheBottomLeft) {
    RunResult r = runScript(watching(4, {"mouse", "mouseDown", "mouseUp", "rightMouse", "mousePosition"}),
                            "{\"frame\": 1, \"mouse\": {\"x\": 100, \"y\": 50, \"button\": \"left\", \"down\": true}}\n"
                            "{\"frame\": 2, \"mouse\": {\"x\": 120, \"y\": 55}}\n"
                            "{\"frame\": 3, \"mouse\": {\"button\": \"left\", \"down\": false}}\n"
                            "{\"frame\": 3, \"mouse\": {\"button\": \"right\", \"down\": true}}\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(series(r, "mouse", 4), js({false, true, true, false}));
    EXPECT_EQ(series(r, "mouseDown", 4), js({false, true, false, false}));
    // The release has its own edge, on the very frame where the held state turns false.
    EXPECT_EQ(series(r, "mouseUp", 4), js({false, false, false, true}));
    EXPECT_EQ(series(r, "rightMouse", 4), js({false, false, false, true}));
    // Before the first mouse line the position is the origin. Frame 3 has no coordinates and
    // repeats those of frame 2.
    EXPECT_EQ(series(r, "mousePosition", 4), js({Json::array({0, 0}), Json::array({100, 50}), Json::array({120, 55}), Json::array({120, 55})}));
}

// One finger, number 2, is led through its whole life, one phase per frame, so that each phase can
// be seen by the probe.
TEST(InputScript, TouchLinesGoThroughTheirPhases) {
    RunResult r = runScript(watching(6, {"touches", "touchPhase", "touchPosition", "touchId"}),
                            "{\"frame\": 1, \"touch\": {\"id\": 2, \"phase\": \"began\", \"x\": 5, \"y\": 6}}\n"
                            "{\"frame\": 2, \"touch\": {\"id\": 2, \"phase\": \"moved\", \"x\": 7, \"y\": 8}}\n"
                            "{\"frame\": 3, \"touch\": {\"id\": 2, \"phase\": \"stationary\", \"x\": 7, \"y\": 8}}\n"
                            "{\"frame\": 4, \"touch\": {\"id\": 2, \"phase\": \"ended\", \"x\": 9, \"y\": 9}}\n");
    ASSERT_EQ(r.code, 0) << r.err;
    // The probe stores the phase as an int, so the expected enum value is converted the same way.
    // The -1 in the lists below is the probe's own mark for no touch.
    auto phase = [](engine::TouchPhase p) { return Json(static_cast<int>(p)); };
    // The finger is still reported on frame 4, when it ends, and is gone on frame 5. A game can
    // therefore read the final phase and position.
    EXPECT_EQ(series(r, "touches", 6), js({0, 1, 1, 1, 1, 0}));
    EXPECT_EQ(series(r, "touchPhase", 6),
              js({-1, phase(engine::TouchPhase::Began), phase(engine::TouchPhase::Moved), phase(engine::TouchPhase::Stationary),
                  phase(engine::TouchPhase::Ended), -1}));
    EXPECT_EQ(r.watch(2, std::string(kInput) + "touchPosition"), Json::array({7, 8}));
    EXPECT_EQ(r.watch(4, std::string(kInput) + "touchPosition"), Json::array({9, 9}));
    // The id is the one the script gave, not the touch's place in the list, which is 0 here.
    EXPECT_EQ(r.watch(1, std::string(kInput) + "touchId"), 2);
}

// No line connects a pad here, and the buttons still work: a button line without a "pad" needs no
// "connect" before it.
TEST(InputScript, GamepadLinesPressControllerButtons) {
    RunResult r = runScript(watching(4, {"padA", "padStart"}),
                            "{\"frame\": 1, \"gamepad\": {\"button\": \"a\", \"down\": true}}\n"
                            "{\"frame\": 2, \"gamepad\": {\"button\": \"start\", \"down\": true}}\n"
                            "{\"frame\": 3, \"gamepad\": {\"button\": \"a\", \"down\": false}}\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(series(r, "padA", 4), js({false, true, true, false}));
    // Start is pressed while a is held, and letting a go on frame 3 leaves it down; each button
    // keeps its own state.
    EXPECT_EQ(series(r, "padStart", 4), js({false, false, true, true}));
}

// Plugging pads in and out: the device's joystick names follow, the sticks and triggers move, and a
// pad pulled out mid-press lets go of everything it held while the other one keeps its own.
TEST(InputScript, GamepadLinesPlugPadsInAndOutAndMoveTheirSticks) {
    // Lines without a "pad" belong to Pad One, the others to pad 3. On frame 2 the stick and
    // button a move on pad 3 and the trigger on Pad One, so the two disconnects that follow can be
    // told apart by what each one releases.
    RunResult r = runScript(watching(7, {"padA", "padLeftX", "padTrigger", "pads", "joysticks"}),
                            "{\"frame\": 1, \"gamepad\": {\"connect\": \"Pad One\"}}\n"
                            "{\"frame\": 1, \"gamepad\": {\"connect\": \"Pad Two\", \"pad\": 3}}\n"
                            "{\"frame\": 2, \"gamepad\": {\"axis\": \"leftx\", \"value\": -0.5, \"pad\": 3}}\n"
                            "{\"frame\": 2, \"gamepad\": {\"axis\": \"righttrigger\", \"value\": 1}}\n"
                            "{\"frame\": 2, \"gamepad\": {\"button\": \"a\", \"down\": true, \"pad\": 3}}\n"
                            "{\"frame\": 4, \"gamepad\": {\"disconnect\": true, \"pad\": 3}}\n"
                            "{\"frame\": 5, \"gamepad\": {\"disconnect\": true}}\n");
    ASSERT_EQ(r.code, 0) << r.err;
    // Both pads are there from frame 1. Pad 3 leaves on frame 4 and Pad One on frame 5.
    EXPECT_EQ(series(r, "pads", 7), js({0, 2, 2, 2, 1, 0, 0}));
    // No line releases the button; it goes up on frame 4 because its pad is pulled out. The stick
    // in the next check returns to 0 for the same reason.
    EXPECT_EQ(series(r, "padA", 7), js({false, false, true, true, false, false, false}));
    EXPECT_EQ(series(r, "padLeftX", 7), js({0, 0, -0.5, -0.5, 0, 0, 0}));
    // The trigger belongs to Pad One, so it outlives pad 3 by one frame and falls to 0 on frame 5.
    EXPECT_EQ(series(r, "padTrigger", 7), js({0, 0, 1, 1, 1, 0, 0}));
    EXPECT_EQ(r.watch(1, std::string(kInput) + "joysticks"), Json::array({"Pad One", "Pad Two"}));
    // The name that goes is that of the pad pulled out, and the other one stays in the list.
    EXPECT_EQ(r.watch(4, std::string(kInput) + "joysticks"), Json::array({"Pad One"}));
    EXPECT_EQ(r.watch(5, std::string(kInput) + "joysticks"), Json::array());

    // --joystick answers for the device: scripted pads leave its names alone.
    kestrava::RunOptions given = watching(3, {"joysticks", "pads"});
    // With names given in the options, the connect line still adds a pad to the input, as the
    // count of 1 below shows, but the device's list stays as given.
    given.joysticks = {"Given HID Pad"};
    RunResult g = runScript(given, "{\"frame\": 1, \"gamepad\": {\"connect\": \"Pad One\"}}\n");
    ASSERT_EQ(g.code, 0) << g.err;
    EXPECT_EQ(g.watch(2, std::string(kInput) + "joysticks"), Json::array({"Given HID Pad"}));
    EXPECT_EQ(g.watch(2, std::string(kInput) + "pads"), 1);
}

// A 3D object is pressed where the topmost camera that draws its layer sees it: "Box" (layer 0) through
// the main camera, "Other" (layer 3) through the HUD camera of depth 5, both at the screen's centre.
TEST(InputScript, TapPressesAnObjectForOneFrameWithTheMouseOnADesktop) {
    // The taps are two frames apart because each one takes two: the press on its own frame and the
    // release on the next. Frame 2 thus holds only the release of the first tap.
    RunResult r = runScript(watching(5, {"mouse", "mouseDown", "mouseUp", "mousePosition"}),
                            "{\"frame\": 1, \"tap\": \"Box\"}\n"
                            "{\"frame\": 3, \"tap\": \"Other\"}\n");
    ASSERT_EQ(r.code, 0) << r.err;
    // The button is held for exactly the frame of the tap, and the up edge comes on the frame
    // after it.
    EXPECT_EQ(series(r, "mouse", 5), js({false, true, false, true, false}));
    EXPECT_EQ(series(r, "mouseDown", 5), js({false, true, false, true, false}));
    EXPECT_EQ(series(r, "mouseUp", 5), js({false, false, true, false, true}));
    // The point is worked out through a camera, so a small tolerance is allowed. (640, 360) is the
    // middle of a 1280 by 720 screen.
    EXPECT_TRUE(nearlyEqual(r.watch(1, std::string(kInput) + "mousePosition"), Json::array({640, 360}), 0.01));
    EXPECT_TRUE(nearlyEqual(r.watch(3, std::string(kInput) + "mousePosition"), Json::array({640, 360}), 0.01));
}

// A canvas element is pressed at its rectangle's centre; the press and release make a click.
TEST(InputScript, TapClicksACanvasElementAtItsCentre) {
    // The probe's counter is watched as well, since it shows when the button's click takes effect.
    kestrava::RunOptions o = watching(4, {"mouseDown", "mousePosition"});
    o.watches.push_back("Probe.AppProbe.count");
    RunResult r = runScript(o, "{\"frame\": 1, \"tap\": \"PlayButton\"}\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.watch(1, std::string(kInput) + "mouseDown"), true);
    // The tap names the element, and the position follows from its rectangle; moving the button in
    // the fixture scene means changing these numbers.
    EXPECT_TRUE(nearlyEqual(r.watch(1, std::string(kInput) + "mousePosition"), Json::array({650, 380}), 0.01));
    // The press alone is not a click: the counter is still 0 on frame 1, and becomes 3 on frame 2
    // when the release completes it.
    EXPECT_EQ(r.watch(1, "Probe.AppProbe.count"), 0);
    EXPECT_EQ(r.watch(2, "Probe.AppProbe.count"), 3);
}

// The same tap line as on a desktop, but on a phone's platform it must arrive as a finger and
// leave the mouse buttons alone.
TEST(InputScript, TapTouchesOnAMobilePlatform) {
    kestrava::RunOptions o = watching(4, {"mouse", "touches", "touchPhase", "touchPosition"});
    o.platform = "android";
    // The screen size is chosen to differ from the desktop tests, so the expected centre becomes
    // (400, 240).
    o.screenWidth = 800;
    o.screenHeight = 480;
    RunResult r = runScript(o, "{\"frame\": 1, \"tap\": \"Box\"}\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(series(r, "mouse", 4), js({false, false, false, false}));
    // The finger is down on frame 1 and reported once more on frame 2 as ended, so a tap covers
    // two frames of touches, where the mouse button is held for only one.
    EXPECT_EQ(series(r, "touches", 4), js({0, 1, 1, 0}));
    EXPECT_EQ(series(r, "touchPhase", 4),
              js({-1, static_cast<int>(engine::TouchPhase::Began), static_cast<int>(engine::TouchPhase::Ended), -1}));
    EXPECT_TRUE(nearlyEqual(r.watch(1, std::string(kInput) + "touchPosition"), Json::array({400, 240}), 0.01));
}

// The target is found by object name and the method by its registered name. An "arg" is passed on
// when the method takes one.
TEST(InputScript, SendCallsAMethodByNameAndTracesWhatItReturns) {
    kestrava::RunOptions o = fixture("Probe", 3);
    o.watches = {"Probe.AppProbe.count"};
    RunResult r = runScript(o,
                            "{\"frame\": 1, \"send\": {\"object\": \"Probe\", \"message\": \"add\", \"arg\": 5}}\n"
                            "{\"frame\": 2, \"send\": {\"object\": \"Probe\", \"message\": \"getCount\"}}\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.watch(0, "Probe.AppProbe.count"), 0);
    // The call is made at the start of the frame and the watches show its effect on that same
    // frame.
    EXPECT_EQ(r.watch(1, "Probe.AppProbe.count"), 5);
    auto results = r.events("result");
    // There are two calls but one result: add returns nothing and leaves no event, while getCount
    // returns 5.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], Json::parse(R"({"frame": 2, "result": {"message": "getCount", "value": 5}})"));
}

// Static operations belong to a class, so the line names no object and needs none in the scene.
TEST(InputScript, CallRunsAStaticOperation) {
    kestrava::RunOptions o = fixture("Probe", 3);
    o.watches = {"AppProbe::shared"};
    RunResult r = runScript(o,
                            "{\"frame\": 1, \"call\": \"AppProbe::twice\", \"arg\": 21}\n"
                            "{\"frame\": 2, \"call\": \"AppProbe::bumpShared\"}\n");
    ASSERT_EQ(r.code, 0) << r.err;
    // The counter is a static member that belongs to the process and not to the scene. Comparing
    // frame 2 with frame 1 avoids relying on the value it had when the run began.
    EXPECT_EQ(r.watch(2, "AppProbe::shared").get<int>(), r.watch(1, "AppProbe::shared").get<int>() + 1);
    auto results = r.events("result");
    ASSERT_EQ(results.size(), 1u);
    // Only twice returns a value, 2 * 21 = 42; bumpShared returns nothing and adds no event.
    EXPECT_EQ(results[0], Json::parse(R"({"frame": 1, "result": {"message": "AppProbe::twice", "value": 42}})"));
}

// The lines cover the kinds of value a watch can name: a plain field, a transform, a reference to
// an object, a component's enabled flag, the clock, and a text reached through another component's
// reference.
TEST(InputScript, SetChangesAnyWatchableValue) {
    kestrava::RunOptions o = fixture("Probe", 3);
    o.watches = {"Probe.AppProbe.speed", "Probe.transform.position", "Probe.AppProbe.target", "Probe.AppProbe.updates",
                 "Time.timeScale", "Title.TextMesh.text"};
    // All six lines share frame 1, and all of them must have acted before the frame's watches are
    // written.
    RunResult r = runScript(o,
                            "{\"frame\": 1, \"set\": {\"watch\": \"Probe.AppProbe.speed\", \"value\": 8}}\n"
                            "{\"frame\": 1, \"set\": {\"watch\": \"Probe.transform.position\", \"value\": [1, 2, 3]}}\n"
                            "{\"frame\": 1, \"set\": {\"watch\": \"Probe.AppProbe.target\", \"value\": \"Title\"}}\n"
                            "{\"frame\": 1, \"set\": {\"watch\": \"Probe.AppProbe.enabled\", \"value\": false}}\n"
                            "{\"frame\": 1, \"set\": {\"watch\": \"Time.timeScale\", \"value\": 0.5}}\n"
                            "{\"frame\": 1, \"set\": {\"watch\": \"*.AppProbe.caption.text\", \"value\": \"Bye\"}}\n");
    ASSERT_EQ(r.code, 0) << r.err;
    // This is the value in the fixture scene, not the 1.5 the class starts with, so the change to
    // 8 starts from loaded data.
    EXPECT_EQ(r.watch(0, "Probe.AppProbe.speed"), 2.5);
    EXPECT_EQ(r.watch(1, "Probe.AppProbe.speed"), 8);
    EXPECT_EQ(r.watch(1, "Probe.transform.position"), Json::array({1, 2, 3}));
    // A reference is set by an object's name and read back as that name.
    EXPECT_EQ(r.watch(1, "Probe.AppProbe.target"), "Title");
    EXPECT_EQ(r.watch(1, "Time.timeScale"), 0.5);
    // The line wrote to the caption of the probe, which points at the text of Title, so the change
    // is seen there through a watch of its own.
    EXPECT_EQ(r.watch(1, "Title.TextMesh.text"), "Bye");
    // Disabled at the start of frame 1: it updated on frame 0 only.
    EXPECT_EQ(r.watch(2, "Probe.AppProbe.updates"), 1);
}

// The name given in the line is what lets later watches and script lines find the copy.
TEST(InputScript, SpawnMakesANamedCopyOfATemplate) {
    kestrava::RunOptions o = fixture("Probe", 3);
    o.watches = {"Spawned.AppProbe.label", "Spawned.transform.position", "Spawned.transform.eulerAngles", "#AppProbe"};
    RunResult r = runScript(o, "{\"frame\": 1, \"spawn\": {\"template\": \"ProbeCopy\", \"position\": [1, 2, 3], "
                               "\"euler\": [0, 90, 0], \"name\": \"Spawned\"}}\n");
    ASSERT_EQ(r.code, 0) << r.err;
    // Watching an object that does not exist yet is no error; the value is null until it appears.
    EXPECT_EQ(r.watch(0, "Spawned.AppProbe.label"), nullptr);
    // The label comes from the template, which shows that the copy was built from its data and not
    // from the class's defaults.
    EXPECT_EQ(r.watch(1, "Spawned.AppProbe.label"), "copy");
    EXPECT_EQ(r.watch(1, "Spawned.transform.position"), Json::array({1, 2, 3}));
    // The angles are compared with a tolerance, while the position must match exactly.
    EXPECT_TRUE(nearlyEqual(r.watch(1, "Spawned.transform.eulerAngles"), Json::array({0, 90, 0})));
    // The count includes the new copy on the very frame it was spawned.
    EXPECT_EQ(r.watch(1, "#AppProbe"), 3);
}

// Names only the running game can answer fail when their frame comes, with the line's number.
struct LateFailure {
    // Becomes the test's name, so it must be unique within the table and hold only letters, digits
    // and underscores.
    const char* label;
    const char* script;
    // The exit code tells the causes apart: the table expects 2 where the script is wrong and 3
    // where a template's own data is.
    int code;
    const char* message;
};

class InputScriptLateFailure : public ::testing::TestWithParam<LateFailure> {};

// Five frames are asked for and each script fails on frame 2, so the test can tell a run stopped
// at the right moment from one refused at the start or played to its end.
TEST_P(InputScriptLateFailure, StopsTheRunNamingTheLine) {
    const LateFailure& c = GetParam();
    RunResult r = runScript(fixture("Probe", 5), c.script);
    EXPECT_EQ(r.code, c.code);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // What ran before the failure stays in the trace: two lines, for frames 0 and 1.
    EXPECT_EQ(r.frameLines(), 2u) << "frames 0 and 1 run, frame 2 stops";
}

// The number in a message is the line's place in the file, blank lines included: the tap in
// tapInactive follows two empty lines and is reported as 3. The argument 4294967296 is 2 to the
// 32nd, which would become 0 if it were cut to 32 bits; it must be refused instead, like 1e300.
// For the broken template the message names the template's file and the place in it, since the
// script line itself is well formed.
INSTANTIATE_TEST_SUITE_P(
    Lines, InputScriptLateFailure,
    ::testing::Values(
        LateFailure{"tapUnknown", "{\"frame\": 0, \"key\": \"A\", \"down\": true}\n{\"frame\": 2, \"tap\": \"Nobody\"}\n", 2,
                    "input.jsonl:2: unknown object 'Nobody'"},
        LateFailure{"tapInactive", "\n\n{\"frame\": 2, \"tap\": \"Sleeper\"}\n", 2, "input.jsonl:3: 'Sleeper' is inactive"},
        LateFailure{"sendUnknownObject", "{\"frame\": 2, \"send\": {\"object\": \"Nobody\", \"message\": \"add\"}}\n", 2,
                    "input.jsonl:1: unknown object 'Nobody'"},
        LateFailure{"sendUnknownMethod", "{\"frame\": 2, \"send\": {\"object\": \"Probe\", \"message\": \"fly\"}}\n", 2,
                    "input.jsonl:1: no component of 'Probe' has a method 'fly'"},
        LateFailure{"sendMissingArgument", "{\"frame\": 2, \"send\": {\"object\": \"Probe\", \"message\": \"add\"}}\n", 2,
                    "input.jsonl:1: add needs an argument"},
        LateFailure{"sendBadArgument", "{\"frame\": 2, \"send\": {\"object\": \"Probe\", \"message\": \"add\", \"arg\": \"x\"}}\n", 2,
                    "input.jsonl:1: bad argument for add"},
        LateFailure{"sendArgumentBeyondInt", "{\"frame\": 2, \"send\": {\"object\": \"Probe\", \"message\": \"add\", \"arg\": 1e300}}\n", 2,
                    "input.jsonl:1: bad argument for add: [json.exception.type_error.302] expected a whole number that fits, got 1e+300"},
        LateFailure{"sendArgumentBeyondIntAsInteger", "{\"frame\": 2, \"send\": {\"object\": \"Probe\", \"message\": \"add\", \"arg\": 4294967296}}\n", 2,
                    "input.jsonl:1: bad argument for add"},
        LateFailure{"setUnknownObject", "{\"frame\": 2, \"set\": {\"watch\": \"Nobody.AppProbe.speed\", \"value\": 1}}\n", 2,
                    "input.jsonl:1: Nobody.AppProbe.speed: no object named 'Nobody'"},
        LateFailure{"setWrongKind", "{\"frame\": 2, \"set\": {\"watch\": \"Probe.AppProbe.speed\", \"value\": \"fast\"}}\n", 2,
                    "input.jsonl:1: Probe.AppProbe.speed: expected a number"},
        LateFailure{"spawnUnknownTemplate", "{\"frame\": 2, \"spawn\": {\"template\": \"Nothing\"}}\n", 2,
                    "input.jsonl:1: unknown template 'Nothing'"},
        LateFailure{"spawnBrokenTemplate", "{\"frame\": 2, \"spawn\": {\"template\": \"Broken\"}}\n", 3,
                    "templates/Broken.json: /components/TextMesh/txet"}),
    [](const ::testing::TestParamInfo<LateFailure>& info) { return std::string(info.param.label); });

// Lines are read and checked before the run starts.
struct BadLine {
    // A std::string and not a plain pointer, because some cases are put together from repeated
    // pieces and one holds a NUL byte, where a C string would end.
    std::string text;
    // A fragment to look for after the file name and line number, which the test checks
    // separately.
    const char* message;
};

// The cases need no scene and no run, only the parser and the registered components. Class, field
// and static operation names can be checked this early because they belong to types; whether an
// object exists is left to the late failures above.
class InputScriptBadLine : public ::testing::TestWithParam<BadLine> {};

// A refused line must make parse return false and name the right line, even when good lines come
// before it.
TEST_P(InputScriptBadLine, IsRefusedWithItsLineNumber) {
    kestrava::InputScript script;
    std::string error;
    // A good line and a blank one go first, so the bad line is the third. A parser that skipped
    // blank lines when counting would report 2.
    std::string text = std::string("{\"frame\": 0, \"key\": \"Space\", \"down\": true}\n\n") + GetParam().text + "\n";
    EXPECT_FALSE(script.parse(text, "steps.jsonl", error));
    // Finding the text at position 0 means that the message starts with it.
    EXPECT_EQ(error.rfind("steps.jsonl:3: ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// Columns count from 1. In the deep nesting case 20 characters come before the brackets and the
// object itself is level 1, so the 256th bracket, at column 276, opens level 257. The case with a
// NUL byte gives its length, 58, because the text would otherwise end at the NUL: 28 characters,
// the NUL at column 29, then 29 more. 18446744073709551615 is the largest unsigned 64-bit number,
// and 1e39, -4e38 and 3.5e38 fit a double but not a float, whose limit is about 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    Lines, InputScriptBadLine,
    ::testing::Values(
        BadLine{"{\"frame\": 1, \"key\": \"Space\", \"down\": tru}", "not valid JSON"},
        BadLine{"[1, 2]", "expected an object"},
        BadLine{"{\"key\": \"Space\", \"down\": true}", "\"frame\" must be a whole number"},
        BadLine{"{\"frame\": -1, \"key\": \"Space\", \"down\": true}", "\"frame\" must be a whole number"},
        BadLine{"{\"frame\": 1.5, \"key\": \"Space\", \"down\": true}", "\"frame\" must be a whole number"},
        BadLine{"{\"frame\": 1}", "no action"},
        BadLine{"{\"frame\": 1, \"jump\": true}", "unknown key \"jump\""},
        BadLine{"{\"frame\": 1, \"key\": \"Space\", \"tap\": \"X\", \"down\": true}", "one action per line"},
        BadLine{"{\"frame\": 1, \"key\": \"Spacebar\", \"down\": true}", "unknown key name \"Spacebar\""},
        BadLine{"{\"frame\": 1, \"key\": \"Space\"}", "needs \"down\""},
        BadLine{"{\"frame\": 1, \"mouse\": {\"x\": 1}}", "both numbers"},
        BadLine{"{\"frame\": 1, \"mouse\": {\"button\": \"left\"}}", "both \"button\" and \"down\""},
        BadLine{"{\"frame\": 1, \"mouse\": {\"button\": \"thumb\", \"down\": true}}", "left, right or middle"},
        BadLine{"{\"frame\": 1, \"touch\": {\"id\": 0, \"phase\": \"lifted\", \"x\": 1, \"y\": 1}}", "began, moved, stationary, ended"},
        BadLine{"{\"frame\": 1, \"touch\": {\"id\": 0, \"phase\": \"began\"}}", "needs \"x\" and \"y\""},
        BadLine{"{\"frame\": 1, \"gamepad\": {\"button\": \"jump\", \"down\": true}}", "unknown gamepad button \"jump\""},
        BadLine{"{\"frame\": 1, \"gamepad\": {\"button\": \"a\"}}", "{\"button\": NAME, \"down\": BOOL}"},
        BadLine{"{\"frame\": 1, \"gamepad\": {\"axis\": \"stick\", \"value\": 1}}", "unknown gamepad axis \"stick\""},
        BadLine{"{\"frame\": 1, \"gamepad\": {\"axis\": \"leftx\", \"value\": 1.5}}", "\"value\" of leftx is a number from -1 to 1"},
        BadLine{"{\"frame\": 1, \"gamepad\": {\"axis\": \"lefttrigger\", \"value\": -0.5}}", "from 0 to 1"},
        BadLine{"{\"frame\": 1, \"gamepad\": {\"axis\": \"leftx\", \"down\": true}}", "{\"axis\": NAME, \"value\": NUMBER}"},
        BadLine{"{\"frame\": 1, \"gamepad\": {\"connect\": \"\"}}", "\"connect\" gives the pad's name"},
        BadLine{"{\"frame\": 1, \"gamepad\": {\"disconnect\": 2}}", "{\"disconnect\": true}"},
        BadLine{"{\"frame\": 1, \"gamepad\": {\"connect\": \"P\", \"pad\": 16}}", "\"pad\" is a pad number from 0 to 15"},
        BadLine{"{\"frame\": 1, \"gamepad\": {\"connect\": \"P\", \"disconnect\": true}}", "{\"connect\": NAME}"},
        BadLine{"{\"frame\": 1, \"gamepad\": {\"rumble\": 1}}", "unknown gamepad key \"rumble\""},
        BadLine{"{\"frame\": 1, \"tap\": 5}", "names an object"},
        BadLine{"{\"frame\": 1, \"send\": {\"object\": \"Probe\"}}", "\"message\": METHOD"},
        BadLine{"{\"frame\": 1, \"send\": {\"object\": \"Probe\", \"message\": \"add\"}, \"arg\": 1}", "goes inside the send object"},
        BadLine{"{\"frame\": 1, \"call\": \"twice\"}", "\"Class::Method\""},
        BadLine{"{\"frame\": 1, \"call\": \"Nobody::twice\"}", "unknown class 'Nobody'"},
        BadLine{"{\"frame\": 1, \"call\": \"AppProbe::thrice\", \"arg\": 1}", "AppProbe has no static operation 'thrice'"},
        BadLine{"{\"frame\": 1, \"call\": \"AppProbe::twice\"}", "needs an argument"},
        BadLine{"{\"frame\": 1, \"call\": \"AppProbe::bumpShared\", \"arg\": 1}", "takes no argument"},
        BadLine{"{\"frame\": 1, \"set\": {\"watch\": \"Probe.AppProbe.sped\", \"value\": 1}}", "AppProbe has no field 'sped'"},
        BadLine{"{\"frame\": 1, \"set\": {\"watch\": \"#AppProbe\", \"value\": 1}}", "a count and cannot be set"},
        BadLine{"{\"frame\": 1, \"set\": {\"watch\": \"Probe.AppProbe.speed\"}}", "\"value\": VALUE"},
        BadLine{"{\"frame\": 1, \"spawn\": {\"position\": [0, 0, 0]}}", "names its \"template\""},
        BadLine{"{\"frame\": 1, \"spawn\": {\"template\": \"ProbeCopy\", \"position\": [0, 0]}}", "\"position\" is [x, y, z]"},
        // Values that do not fit, and text that would break the reader.
        BadLine{"{\"frame\": 1e400, \"key\": \"Space\", \"down\": true}", "column 11 (/frame): a number beyond the range of a double (1e400)"},
        BadLine{"{\"frame\": 1, \"tap\": " + std::string(5000, '[') + std::string(5000, ']') + "}", "column 276: nested deeper than 256"},
        BadLine{"{\"frame\": 1, \"set\": {\"watch\": \"Probe.AppProbe.speed\", \"value\": [" + std::string(3000, '9') + "]}}",
                "(/set/value/0): a number beyond the range of a double"},
        BadLine{std::string("{\"frame\": 1, \"tap\": \"Probe\"}\0{\"frame\": 2, \"tap\": \"Hidden\"}", 58), "column 29: a NUL byte"},
        BadLine{"{\"frame\": 1, \"tap\": \"Probe\\u0000Hidden\"}", "/tap: a \\u0000 (NUL) in a string"},
        BadLine{"{\"frame\": 18446744073709551615, \"key\": \"Space\", \"down\": true}", "\"frame\" must be a whole number from 0 to"},
        BadLine{"{\"frame\": 1, \"touch\": {\"id\": 18446744073709551615, \"phase\": \"began\", \"x\": 1, \"y\": 1}}",
                "a finger number from 0 to 1000"},
        BadLine{"{\"frame\": 1, \"mouse\": {\"x\": 1e39, \"y\": 0}}", "both numbers"},
        BadLine{"{\"frame\": 1, \"touch\": {\"id\": 0, \"phase\": \"began\", \"x\": 0, \"y\": -4e38}}", "needs \"x\" and \"y\""},
        BadLine{"{\"frame\": 1, \"spawn\": {\"template\": \"ProbeCopy\", \"euler\": [0, 3.5e38, 0]}}", "\"euler\" is [x, y, z], numbers within float range"},
        BadLine{"{\"frame\": 1, \"spawn\": {\"template\": \"../templates/ProbeCopy\"}}",
                "'../templates/ProbeCopy' is not a valid template name: it names a folder"},
        BadLine{"{\"frame\": 1, \"spawn\": {\"template\": \"/etc/passwd\"}}", "it starts at the root"}),
    // Long lines are named by what they are refused for.
    testnames::by([](const BadLine& c) { return testnames::spelled(c.text.size() <= 100 ? c.text : std::string(c.message)); }));

// A line longer than the limit is refused by its number without being read whole, and a long name
// from the script comes back cut in the message.
TEST(InputScript, LongLinesAreRefusedAndLongNamesAreEchoedCut) {
    // One script object and one error string serve both parses below: first a line of the greatest
    // length, then one that is a single byte longer.
    kestrava::InputScript script;
    std::string error;
    std::string head = "{\"frame\": 0, \"tap\": \"";
    // The 2 stands for the closing quote and brace, so the finished line is exactly as long as the
    // limit allows. The line break is not counted.
    std::string fits = head + std::string(kestrava::InputScript::kMaxLineBytes - head.size() - 2, 'A') + "\"}";
    ASSERT_EQ(fits.size(), kestrava::InputScript::kMaxLineBytes);
    // The empty line in front makes the long one the second, which the message below has to
    // report. On a failure only the start of the error is printed.
    EXPECT_TRUE(script.parse("\n" + fits + "\n", "steps.jsonl", error)) << error.substr(0, 300);
    // The extra byte comes after the closing brace, and the line is refused for its length, not
    // for the stray letter. The good line that follows does not rescue the script.
    EXPECT_FALSE(script.parse("\n" + fits + "A\n{\"frame\": 0, \"tap\": \"Probe\"}\n", "steps.jsonl", error));
    EXPECT_EQ(error, "steps.jsonl:2: the line is longer than 65536 bytes (the most a script line may hold)");

    // At 60000 letters the line is within the limit, so it is read and accepted, and fails only on
    // frame 1, when no object has that name.
    RunResult r = runScript(fixture("Probe", 3), "{\"frame\": 1, \"tap\": \"" + std::string(60000, 'B') + "\"}\n");
    EXPECT_EQ(r.code, 2);
    // The message shows the first kMaxEchoBytes letters and then the full length, so a reader can
    // still tell how long the name was.
    EXPECT_NE(r.err.find("input.jsonl:1: unknown object '" + std::string(engine::kMaxEchoBytes, 'B') + "... (60000 bytes)'"), std::string::npos)
        << r.err.substr(0, 400);
    // The whole error output stays short, which also rules out the long name being printed a
    // second time elsewhere.
    EXPECT_LT(r.err.size(), 1000u);
}

}  // namespace

}  // namespace input_script_test
}  // namespace
