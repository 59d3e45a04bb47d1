// A game controller in the real flight, run headless through the runner as
// `kestrava --headless --scene GameScene01 --input pad.jsonl` would: the stick steers, the pad's
// buttons fire, launch, pick targets, switch the view and pause, and a pad pulled out mid-flight
// leaves nothing held. Also the invert-pitch option, stored and set from the pause menu.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../app/RunnerTestSupport.h"
#include "flight/PlayerPlaneControl.h"

namespace {
namespace gamepad_flight_run_test {

using engine::Json;
using runner_test::RunResult;

namespace {

constexpr const char* kTurn = "*.PlayerPlaneControl.movementLeftRight";
constexpr const char* kPitch = "*.PlayerPlaneControl.movementUpDown";
constexpr const char* kGun = "*.PlayerPlaneControl._bulletSide";
constexpr const char* kMissiles = "*.PlayerPlaneControl.missileCount";
constexpr const char* kCockpit = "*.PlayerPlaneControl._isCockpitView";
constexpr const char* kInverted = "*.PlayerPlaneControl.invertPitch";
constexpr const char* kAxis = "InputController.InputController.mainAxis";
constexpr const char* kTargetIndex = "*.ReticleController.targetIndex";
constexpr const char* kTimeScale = "Time.timeScale";
constexpr const char* kPauseMenu = "CanvasMenuPause.Canvas.enabled";
constexpr const char* kPitchLabel = "CanvasMenuPause/ButtonInvertPitch/Label.Text.text";

struct Flight {
    std::string script;                                   // JSON Lines
    long frames = 60;
    std::vector<std::string> watches;
    std::vector<std::pair<std::string, int>> prefs;       // --set-pref
};

RunResult fly(const Flight& f) {
    kestrava::RunOptions o = runner_test::headlessGame("GameScene01", f.frames);
    o.watches = f.watches;
    o.traceEvents.prefs = true;
    for (const auto& p : f.prefs) o.prefSets.push_back({p.first, p.second});
    PlayerPlaneControl::seekerLaunchTime = -1;
    return runner_test::runScript(o, f.script);
}

std::string line(long frame, const Json& pad) { return Json{{"frame", frame}, {"gamepad", pad}}.dump() + "\n"; }
std::string connect(long frame) { return line(frame, {{"connect", "Test Pad"}}); }
std::string disconnect(long frame) { return line(frame, {{"disconnect", true}}); }
std::string button(long frame, const char* name, bool down) { return line(frame, {{"button", name}, {"down", down}}); }
std::string axis(long frame, const char* name, float value) { return line(frame, {{"axis", name}, {"value", value}}); }
std::string key(long frame, const char* name, bool down) {
    return Json{{"frame", frame}, {"key", name}, {"down", down}}.dump() + "\n";
}
std::string tap(long frame, const char* name) { return Json{{"frame", frame}, {"tap", name}}.dump() + "\n"; }

float sign(const Json& v) { return v.get<float>() > 0 ? 1.0f : v.get<float>() < 0 ? -1.0f : 0.0f; }

struct StickCase {
    const char* name;
    float leftx, lefty;                // the pad's stick (+y pushed forward)
    const char* dpad;                  // or a d-pad button; nullptr for none
    int invertPitch;                   // the stored setting
    float turnSign, pitchSign;         // the demands' signs: turn +1 left; pitch +1 dives
};

void PrintTo(const StickCase& c, std::ostream* os) { *os << c.name; }

class GamepadStick : public ::testing::TestWithParam<StickCase> {};

// The stick steers the desktop flight as the phone stick does: only its sign counts, forward dives
// (climbs with the pitch inverted), and a stick inside its dead zone does nothing.
TEST_P(GamepadStick, SteersTheJet) {
    const StickCase& c = GetParam();
    Flight f;
    f.watches = {kTurn, kPitch};
    f.prefs = {{"invertPitch", c.invertPitch}};
    f.script = connect(2) + axis(10, "leftx", c.leftx) + axis(10, "lefty", c.lefty);
    if (c.dpad) f.script += button(10, c.dpad, true);
    f.frames = 40;
    RunResult r = fly(f);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(sign(r.watch(9, kTurn)), 0.0f);
    EXPECT_EQ(sign(r.watch(39, kTurn)), c.turnSign);
    EXPECT_EQ(sign(r.watch(39, kPitch)), c.pitchSign);
}

INSTANTIATE_TEST_SUITE_P(
    Flight, GamepadStick,
    ::testing::Values(StickCase{"Left", -1.0f, 0.0f, nullptr, 0, 1, 0},
                      StickCase{"SlightlyRight", 0.4f, 0.0f, nullptr, 0, -1, 0},
                      StickCase{"Forward", 0.0f, 1.0f, nullptr, 0, 0, 1},
                      StickCase{"Back", 0.0f, -0.9f, nullptr, 0, 0, -1},
                      StickCase{"ForwardInverted", 0.0f, 1.0f, nullptr, 1, 0, -1},
                      StickCase{"InsideTheDeadZone", 0.2f, -0.2f, nullptr, 0, 0, 0},
                      StickCase{"DpadLeft", 0.0f, 0.0f, "dpleft", 0, 1, 0},
                      StickCase{"DpadUp", 0.0f, 0.0f, "dpup", 0, 0, 1}),
    [](const ::testing::TestParamInfo<StickCase>& info) { return std::string(info.param.name); });

// The keyboard is what it was: its keys win over a pushed stick.
TEST(GamepadFlight, TheKeysStillSteerBesideAPad) {
    Flight f;
    f.watches = {kTurn, kPitch};
    f.frames = 40;
    f.script = connect(2) + axis(10, "leftx", 1.0f) + key(10, "Left", true) + key(10, "Up", true);
    RunResult r = fly(f);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_GT(r.watch(39, kTurn).get<float>(), 0.0f) << "Left wins over the stick pushed right";
    EXPECT_GT(r.watch(39, kPitch).get<float>(), 0.0f) << "Up dives";
}

// Each pad button does what its on-screen button does.
TEST(GamepadFlight, PadButtonsPressTheFlightsButtons) {
    Flight f;
    f.watches = {kGun, kMissiles, kCockpit, kTargetIndex, kTimeScale, kPauseMenu, "#BulletScript"};
    f.frames = 120;
    f.script = connect(2) +
               button(10, "a", true) + button(20, "a", false) +                   // gun, held
               axis(25, "righttrigger", 1.0f) + axis(30, "righttrigger", 0.0f) +  // gun, on the trigger
               button(40, "b", true) + button(42, "b", false) +                   // one missile
               button(50, "x", true) + button(52, "x", false) +                   // the cockpit view
               button(60, "y", true) + button(62, "y", false) +                   // the next target
               button(80, "start", true) + button(82, "start", false) +           // pause
               button(90, "start", true) + button(92, "start", false);            // and resume
    RunResult r = fly(f);
    ASSERT_EQ(r.code, 0) << r.err;
    // The same flight with a pad button the flight does not use in place of Y.
    Flight without = f;
    without.script.replace(without.script.find("\"y\""), 3, "\"guide\"");
    RunResult w = fly(without);
    ASSERT_EQ(w.code, 0) << w.err;

    EXPECT_EQ(r.watch(9, kGun), false);
    EXPECT_EQ(r.watch(10, kGun), true);
    EXPECT_GT(r.watch(19, "#BulletScript").get<int>(), 0);
    EXPECT_EQ(r.watch(20, kGun), false);
    EXPECT_EQ(r.watch(27, kGun), true);
    EXPECT_EQ(r.watch(30, kGun), false);

    const int missiles = r.watch(39, kMissiles).get<int>();
    EXPECT_EQ(r.watch(41, kMissiles).get<int>(), missiles - 1);
    EXPECT_EQ(r.watch(70, kMissiles).get<int>(), missiles - 1) << "one press, one missile";

    EXPECT_NE(r.watch(51, kCockpit), r.watch(49, kCockpit)) << "the view switched";
    EXPECT_EQ(r.watch(70, kCockpit), r.watch(51, kCockpit)) << "once";
    // The target search steps its index every frame; Y steps it once more.
    EXPECT_EQ(r.watch(59, kTargetIndex), w.watch(59, kTargetIndex));
    EXPECT_NE(r.watch(60, kTargetIndex), w.watch(60, kTargetIndex));

    EXPECT_EQ(r.watch(79, kTimeScale), 1.0);
    EXPECT_EQ(r.watch(80, kTimeScale), 0.0) << "Start opens the pause menu";
    EXPECT_EQ(r.watch(85, kPauseMenu), true);
    EXPECT_EQ(r.watch(89, kTimeScale), 0.0) << "and it stays open while Start is up";
    EXPECT_EQ(r.watch(90, kTimeScale), 1.0) << "Start again closes it";
    EXPECT_EQ(r.watch(95, kPauseMenu), false);
}

// Pulled out mid-flight with the gun held and the stick over: the gun stops, the stick comes back to
// rest, and plugging the pad back in presses nothing.
TEST(GamepadFlight, APadPulledOutMidFlightLeavesNothingHeld) {
    Flight f;
    f.watches = {kGun, kTurn, kAxis, "#BulletScript"};
    f.frames = 150;
    f.script = connect(2) + axis(10, "leftx", -1.0f) + button(10, "a", true) + disconnect(40) + connect(60) +
               button(70, "a", true) + button(80, "a", false);
    RunResult r = fly(f);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.watch(39, kGun), true);
    EXPECT_GT(r.watch(39, kTurn).get<float>(), 0.0f);
    for (long frame : {41L, 50L, 65L}) {
        EXPECT_EQ(r.watch(frame, kGun), false) << frame;
        EXPECT_EQ(r.watch(frame, kTurn), 0.0) << frame;
        EXPECT_EQ(r.watch(frame, kAxis), Json::array({0.0, 0.0})) << frame;
    }
    EXPECT_LE(r.watch(65, "#BulletScript").get<int>(), r.watch(41, "#BulletScript").get<int>())
        << "no gun fire between the plugs";
    EXPECT_EQ(r.watch(70, kGun), true) << "the pad works again once it is back";
    EXPECT_EQ(r.watch(80, kGun), false);
}

// A flight restarted while the pad holds A does not start firing: the held button waits for a fresh
// press, and the release that follows reaches the new flight's gun cleanly.
TEST(GamepadFlight, AButtonHeldThroughARestartWaitsForAFreshPress) {
    Flight f;
    f.watches = {kGun};
    f.frames = 50;
    f.script = connect(2) + button(10, "a", true) +
               Json{{"frame", 20}, {"send", {{"object", "MenuPause"}, {"message", "OnButtonRestartClicked"}}}}.dump() + "\n" +
               button(30, "a", false) + button(40, "a", true);
    RunResult r = fly(f);
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.events("load").size(), 2u);
    EXPECT_EQ(r.watch(19, kGun), true);
    for (long frame : {21L, 25L, 29L, 35L}) EXPECT_EQ(r.watch(frame, kGun), false) << frame;
    EXPECT_EQ(r.watch(40, kGun), true);
}

// The end-of-flight menu has no resume button, so Start cannot bring a finished flight back.
TEST(GamepadFlight, StartDoesNotResumeTheEndOfFlightMenu) {
    Flight f;
    f.watches = {kTimeScale, kPauseMenu};
    f.frames = 40;
    f.script = connect(2) +
               Json{{"frame", 10}, {"send", {{"object", "MenuPause"}, {"message", "show"}, {"arg", true}}}}.dump() + "\n" +
               button(20, "start", true) + button(22, "start", false);
    RunResult r = fly(f);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.watch(11, kTimeScale), 0.0);
    EXPECT_EQ(r.watch(30, kTimeScale), 0.0);
    EXPECT_EQ(r.watch(30, kPauseMenu), true);
}

// The pause menu's option flips the stored setting and the flight's pitch at once; the Up arrow then
// climbs. A stored 1 starts the next flight inverted.
TEST(GamepadFlight, ThePauseMenuInvertsThePitch) {
    Flight f;
    f.watches = {kInverted, kPitchLabel, kPitch};
    f.frames = 120;
    f.script = tap(5, "ButtonPause") + tap(10, "ButtonInvertPitch") + tap(15, "ButtonResume") + key(20, "Up", true) +
               key(50, "Up", false) + tap(60, "ButtonPause") + tap(65, "ButtonInvertPitch") + tap(70, "ButtonResume") +
               key(80, "Up", true);
    RunResult r = fly(f);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.watch(9, kInverted), false);
    EXPECT_EQ(r.watch(9, kPitchLabel), "INVERT PITCH: OFF");
    EXPECT_EQ(r.watch(11, kInverted), true);
    EXPECT_EQ(r.watch(11, kPitchLabel), "INVERT PITCH: ON");
    EXPECT_LT(r.watch(49, kPitch).get<float>(), 0.0f) << "inverted, Up climbs";
    EXPECT_EQ(r.watch(66, kInverted), false);
    EXPECT_GT(r.watch(119, kPitch).get<float>(), 0.0f) << "back to normal, Up dives";
    std::vector<Json> writes;
    for (const Json& e : r.events("pref"))
        if (e["pref"] == "invertPitch") writes.push_back(e["value"]);
    EXPECT_EQ(writes, (std::vector<Json>{1, 0}));

    Flight stored;
    stored.watches = {kInverted, kPitchLabel};
    stored.prefs = {{"invertPitch", 1}};
    stored.frames = 10;
    stored.script = tap(3, "ButtonPause");
    RunResult s = fly(stored);
    ASSERT_EQ(s.code, 0) << s.err;
    EXPECT_EQ(s.watch(5, kInverted), true);
    EXPECT_EQ(s.watch(5, kPitchLabel), "INVERT PITCH: ON");
}

}  // namespace

}  // namespace gamepad_flight_run_test
}  // namespace
