// The game flow as a player drives it, through the headless runner on the real data: the main menu
// into the flight, the death of the player and the death-form menu, the adverts around flights, and
// the touch controls on a phone platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "../app/RunnerTestSupport.h"

namespace {
namespace game_flow_run_test {

using engine::Json;
using runner_test::RunResult;

namespace {

// Common options for the runs here. Pref tracing is switched on because prefWrites() reads those
// trace lines; sdk tracing is left to the tests that need it.
kestrava::RunOptions game(const std::string& scene, long frames, std::vector<std::string> watches = {}) {
    kestrava::RunOptions o = runner_test::headlessGame(scene, frames);
    o.watches = std::move(watches);
    o.traceEvents.prefs = true;
    return o;
}

// Scene names in the order they were loaded. The scene a run starts in counts as a load too, so a
// run from "Splash" lists it first.
std::vector<std::string> loads(const RunResult& r) {
    std::vector<std::string> out;
    for (const Json& l : r.events("load")) out.push_back(l["load"].get<std::string>());
    return out;
}

// Pairs of frame and value for one key, in trace order. The value is read as an int, so use this
// for integer prefs.
std::vector<std::pair<long, int>> prefWrites(const RunResult& r, const std::string& key) {
    std::vector<std::pair<long, int>> out;
    for (const Json& l : r.events("pref"))
        if (l["pref"] == key) out.emplace_back(l["frame"].get<long>(), l["value"].get<int>());
    return out;
}

// Every sdk line as "call:NAME@FRAME" / "event:NAME@FRAME", without the subscriptions.
std::vector<std::string> sdk(const RunResult& r) {
    // The list stays empty unless the test has set traceEvents.sdk before the run.
    std::vector<std::string> out;
    for (const Json& l : r.events("sdk")) {
        const Json& s = l["sdk"];
        if (s.contains("call") && s["call"] == "subscribe") continue;
        std::string name = s.contains("call") ? "call:" + s["call"].get<std::string>() : "event:" + s["event"].get<std::string>();
        out.push_back(name + "@" + std::to_string(l["frame"].get<long>()));
    }
    return out;
}

// The nth load of a scene, counted from 0, or -1 if there were fewer. The name is compared first,
// so nth drops only on a matching load: with nth = 1 the first match takes it to 0 and the second
// match returns its frame.
long loadFrame(const RunResult& r, const std::string& scene, int nth = 0) {
    for (const Json& l : r.events("load"))
        if (l["load"] == scene && nth-- == 0) return l["frame"].get<long>();
    return -1;
}

// The first frame at or after "from" in which the watched path equals the value, or -1. A path
// absent from a watch line reads as null and so does not match a real value. The path must be
// among the run's watches.
long firstFrame(const RunResult& r, const std::string& path, const Json& value, long from = 0) {
    for (const Json& l : r.lines)
        if (l.contains("watch") && l["frame"].get<long>() >= from && l["watch"].value(path, Json()) == value) return l["frame"].get<long>();
    return -1;
}

// The menu's timing at 60 frames a second from the splash: the menu loads at frame 60, takes touches
// from frame 217, start game opens the selection at 296 with touches back at 333.
const char* kMenuToFlight = R"(
{"frame": 260, "tap": "ButtonStartGame"}
{"frame": 345, "tap": "ButtonSelect"}
)";
// ... then the flight loads at 381; the script flies the jet into the ground.
const char* kCrash = R"(
{"frame": 420, "set": {"watch": "Player.Transform.position", "value": [0, 14, 0]}}
{"frame": 420, "set": {"watch": "Player.Transform.eulerAngles", "value": [80, 0, 0]}}
)";

TEST(GameFlowRun, APlayerTapsThroughTheMenuIntoTheFlightWithTheChosenFighter) {
    // The taps fall on both sides of each moment when touches change. 200 is before 217, 329
    // before 333 and 360 before 401, so those three must do nothing, while 260, 340 and 410 must
    // work.
    RunResult r = runner_test::runScript(game("Splash", 470, {"Menu.MenuOptionsController.touchEnabled", "Player/Model/F17.activeSelf"}), R"(
{"frame": 200, "tap": "ButtonStartGame", "comment": "before the main screen has landed: ignored"}
{"frame": 260, "tap": "ButtonStartGame"}
{"frame": 329, "tap": "ButtonF17", "comment": "the button is in place but touches are still off"}
{"frame": 340, "tap": "ButtonF17"}
{"frame": 360, "tap": "ButtonS37", "comment": "the camera is still flying to the F17"}
{"frame": 410, "tap": "ButtonSelect"}
)");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(loads(r), (std::vector<std::string>{"Splash", "MainMenu", "GameScene01"}));
    // Opening the selection stores fighter 0 at frame 296, then the F17 tap stores 1 at once. The
    // ignored S37 tap must leave no third write.
    EXPECT_EQ(prefWrites(r, "currentFighter"), (std::vector<std::pair<long, int>>{{296, 0}, {340, 1}}));
    EXPECT_EQ(r.watch(199, "Menu.MenuOptionsController.touchEnabled"), false);
    EXPECT_EQ(firstFrame(r, "Menu.MenuOptionsController.touchEnabled", true), 217);
    // Searching from 261, just after the tap at 260, skips the stretch that began at 217 and finds
    // the next time touches come back. The search from 341 does the same for the jet's tap.
    EXPECT_EQ(firstFrame(r, "Menu.MenuOptionsController.touchEnabled", true, 261), 333);
    EXPECT_EQ(firstFrame(r, "Menu.MenuOptionsController.touchEnabled", true, 341), 401) << "animationTime after the jet was tapped, seen a frame later";
    long flight = loadFrame(r, "GameScene01");
    // The load comes 36 frames after the select tap at 410, the same delay as from the start tap
    // at 260 to the selection at 296.
    EXPECT_EQ(flight, 446);
    EXPECT_EQ(r.watch(flight + 2, "Player/Model/F17.activeSelf"), true) << "the flight flies the stored jet";
}

TEST(GameFlowRun, DeathShowsZeroArmourAndThreeSecondsLaterTheDeathMenuOnceThenRestartFliesAgain) {
    const std::vector<std::string> watch = {"ArmorReadout.TextMesh.text", "MenuPause.MenuPauseController.visible", "Time.timeScale",
                                            "CanvasMenuPause/ButtonResume.activeSelf", "Player.HealthScript.health", "Time.time"};
    // At frame 30 the jet is put at height 14 with its nose pitched to 80 degrees, so it soon hits
    // the ground. The restart tap at 290 leaves time for the crash and the three-second wait.
    RunResult r = runner_test::runScript(game("GameScene01", 330, watch), R"(
{"frame": 30, "set": {"watch": "Player.Transform.position", "value": [0, 14, 0]}}
{"frame": 30, "set": {"watch": "Player.Transform.eulerAngles", "value": [80, 0, 0]}}
{"frame": 290, "tap": "ButtonRestart"}
)");
    ASSERT_EQ(r.code, 0) << r.err;
    long dead = firstFrame(r, "Player.HealthScript.health", -1);
    ASSERT_GT(dead, 30) << "the jet never hit the ground";
    // The crash and the readout are found apart, because the readout may notice the death up to
    // one tick later: 0.1 s is 6 frames at 60 a second.
    long zero = firstFrame(r, "ArmorReadout.TextMesh.text", "ARMOR: 0%");
    ASSERT_GE(zero, dead);
    EXPECT_LE(zero - dead, 6) << "the readout ticks every 0.1 s";
    long open = firstFrame(r, "MenuPause.MenuPauseController.visible", true);
    ASSERT_GT(open, 0);
    // The three seconds are measured from the frame in which the readout shows zero, not from the
    // crash, with one frame of tolerance and a little for rounding.
    double diedAt = r.frame(zero)["time"].get<double>();
    EXPECT_NEAR(r.frame(open)["time"].get<double>() - diedAt, 3.0, 1.0 / 60 + 1e-4);
    // Looks at each frame up to the restart tap rather than a sample, so a menu that closed and
    // opened again in between would be caught.
    for (long f = open; f < 290; ++f) {
        ASSERT_EQ(r.watch(f, "MenuPause.MenuPauseController.visible"), true) << "frame " << f;
        ASSERT_EQ(r.watch(f, "Time.timeScale"), 0.0) << "frame " << f;
        ASSERT_EQ(r.watch(f, "CanvasMenuPause/ButtonResume.activeSelf"), false) << "frame " << f;
    }
    // Two frames 45 apart must carry the same game time, which checks the stopped clock by its
    // effect and not just by its scale.
    EXPECT_EQ(r.watch(open + 5, "Time.time"), r.watch(open + 50, "Time.time")) << "the clock stands still";

    EXPECT_EQ(loads(r), (std::vector<std::string>{"GameScene01", "GameScene01"}));
    // Index 1 is the restart, because the run's own first scene is load 0 of the same name.
    long restart = loadFrame(r, "GameScene01", 1);
    EXPECT_EQ(restart, 291);
    // The death menu left the time scale at 0, so the new flight has to set it back to 1; the next
    // check makes sure that game time really advances.
    EXPECT_EQ(r.watch(restart + 5, "Time.timeScale"), 1.0);
    EXPECT_GT(r.watch(restart + 10, "Time.time").get<double>(), r.watch(restart + 5, "Time.time").get<double>());
    EXPECT_EQ(r.watch(restart + 10, "ArmorReadout.TextMesh.text"), "ARMOR: 100%");
    // The death form had hidden this button. In the new flight it must be there again, ready for
    // an ordinary pause.
    EXPECT_EQ(r.watch(restart + 10, "CanvasMenuPause/ButtonResume.activeSelf"), true);
    EXPECT_EQ(r.watch(restart + 10, "MenuPause.MenuPauseController.visible"), false);
}

TEST(GameFlowRun, AdvertsFrameTheFlightsBannerAtEachStartHiddenBeforeTheNextAndAnInterstitialAtEachEnd) {
    // 1100 frames cover the first flight, its crash, the way back through the menu and the start
    // of a second flight.
    kestrava::RunOptions o = game("Splash", 1100);
    o.traceEvents.sdk = true;
    // The explicit std::string is needed because two plain C strings cannot be joined with +. The
    // joined script keeps its lines in frame order.
    RunResult r = runner_test::runScript(o, std::string(kMenuToFlight) + kCrash + R"(
{"frame": 630, "tap": "AdClose", "comment": "the interstitial covers the menu until it is closed"}
{"frame": 640, "tap": "ButtonMainMenu"}
{"frame": 900, "tap": "ButtonStartGame"}
{"frame": 990, "tap": "ButtonSelect"}
)");
    ASSERT_EQ(r.code, 0) << r.err;
    // Fatal on failure, since the checks below take the frames of both flights from these loads.
    ASSERT_EQ(loads(r), (std::vector<std::string>{"Splash", "MainMenu", "GameScene01", "MainMenu", "GameScene01"}));

    std::vector<std::string> logs;
    for (const Json& l : r.events("log")) logs.push_back(l["log"].get<std::string>());
    const std::string bar42(42, '='), bar26(26, '=');
    ASSERT_GE(logs.size(), 2u);
    // The opening line must be the very first log entry, while the "Done" line may come anywhere
    // after it.
    EXPECT_EQ(logs[0], bar42 + "AdBrightwave" + bar26);
    EXPECT_NE(std::find(logs.begin(), logs.end(), bar42 + "AdBrightwave - Done" + bar26), logs.end());

    std::vector<std::string> calls = sdk(r);
    // Matches the whole entry, frame included: "call:init@1" is not satisfied by an init in frame
    // 2.
    auto has = [&](const std::string& entry) { return std::find(calls.begin(), calls.end(), entry) != calls.end(); };
    long first = loadFrame(r, "GameScene01", 0), second = loadFrame(r, "GameScene01", 1);
    EXPECT_TRUE(has("call:init@1"));
    EXPECT_TRUE(has("call:loadInterstitial@1"));
    // Hidden in the frame the menu asks for the flight, asked for again as the flight starts.
    EXPECT_TRUE(has("call:hideBanner@" + std::to_string(first)));
    EXPECT_TRUE(has("call:loadBanner@" + std::to_string(first + 1)));
    EXPECT_TRUE(has("call:hideBanner@" + std::to_string(second)));
    EXPECT_TRUE(has("call:loadBanner@" + std::to_string(second + 1)));
    // The hide comes before the load in the trace.
    for (long frame : {first, second}) {
        // Hide and load share a frame number, so their order can only be read from their positions
        // in the trace. That the hide took place in this frame is already checked above.
        std::size_t hide = 0, load = 0;
        for (std::size_t i = 0; i < r.lines.size(); ++i) {
            const Json& l = r.lines[i];
            if (l["frame"] != frame) continue;
            if (l.contains("sdk") && l["sdk"].value("call", "") == "hideBanner") hide = i;
            if (l.contains("load")) load = i;
        }
        EXPECT_LT(hide, load) << "frame " << frame;
    }
    // The flight's end: the preloaded interstitial is shown, and the next one loaded.
    long menuOpen = -1;
    for (const auto& c : calls)
        if (c.rfind("call:showInterstitial@", 0) == 0) menuOpen = std::stol(c.substr(c.find('@') + 1));
    // The advert must come after the first flight has loaded. With no call at all, menuOpen is
    // still -1 and the test stops here.
    ASSERT_GT(menuOpen, first);
    // The readiness question, the show and its success event must all fall in the same frame.
    EXPECT_TRUE(has("call:isInterstitialReady@" + std::to_string(menuOpen)));
    EXPECT_TRUE(has("event:interstitialShowSucceeded@" + std::to_string(menuOpen)));
    // One interstitial for one finished flight: going back to the menu and starting the second
    // flight must add none. Likewise init runs once, although the main menu is loaded twice.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("call:showInterstitial@", 0) == 0; }), 1);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("call:init@", 0) == 0; }), 1);
}

TEST(GameFlowRun, OfflineEveryFailedBannerLoadIsAskedForOnceMore) {
    kestrava::RunOptions o = game("Splash", 700);
    o.traceEvents.sdk = true;
    // In this mode the banner loads fail, which sets off the chain of requests the test counts.
    o.ads = "offline";
    RunResult r = runner_test::runScript(o, kMenuToFlight);
    ASSERT_EQ(r.code, 0) << r.err;
    long flight = loadFrame(r, "GameScene01");
    ASSERT_GT(flight, 0);
    // Both lists are in trace order, so entry i of one can be matched with an entry of the other.
    std::vector<long> loadsAt, failuresAt;
    for (const Json& l : r.events("sdk")) {
        const Json& s = l["sdk"];
        if (s.value("call", "") == "loadBanner") loadsAt.push_back(l["frame"].get<long>());
        if (s.value("event", "") == "bannerLoadFailed") failuresAt.push_back(l["frame"].get<long>());
    }
    // At least three failures are asked for, so that the test sees a retry that itself failed and
    // was retried again.
    ASSERT_GE(failuresAt.size(), 3u);
    ASSERT_EQ(loadsAt.size(), failuresAt.size() + 1) << "the flight's request plus one per failure (the last still pending)";
    EXPECT_EQ(loadsAt[0], flight + 1);
    // Load 0 is the flight's own request, so failure i is answered by load i + 1, in the same
    // frame. Three failures therefore go with four loads.
    for (std::size_t i = 0; i < failuresAt.size(); ++i) EXPECT_EQ(loadsAt[i + 1], failuresAt[i]) << "retried at once";
}

TEST(GameFlowRun, AStoredShowAdsOfOneOrTwoBringsNoAdapter) {
    for (int stored : {1, 2}) {
        kestrava::RunOptions o = game("Splash", 120);
        o.traceEvents.sdk = true;
        // The pref is in place when the run begins, so start-up already sees it.
        o.prefSets = {{"SHOW_ADS", stored}};
        RunResult r = runner_test::runInProcess(o);
        ASSERT_EQ(r.code, 0) << r.err;
        // This looks at the raw sdk lines and not at sdk(), so even a subscription would fail it.
        EXPECT_TRUE(r.events("sdk").empty()) << "SHOW_ADS " << stored;
        for (const Json& l : r.events("log")) EXPECT_EQ(l["log"].get<std::string>().find("AdBrightwave"), std::string::npos);
    }
}

TEST(GameFlowRun, IncentivizedPacingThroughTheFacadesStaticOperation) {
    std::string script;
    // All seven calls are made in frame 10, so the pacing depends on the number of calls and not
    // on time passing between them.
    for (int i = 0; i < 7; ++i) script += R"({"frame": 10, "call": "AdController::ShowIncentivized"})" "\n";
    RunResult r = runner_test::runScript(game("Splash", 12), script);
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<bool> answers;
    for (const Json& l : r.events("result")) answers.push_back(l["result"]["value"].get<bool>());
    // The third call is the first to be granted. Three refusals follow, and the seventh call, four
    // after the third, is granted again.
    EXPECT_EQ(answers, (std::vector<bool>{false, false, true, false, false, false, true}));
}

TEST(GameFlowRun, OnAPhoneADragOnTheStickSetsTheMainAxisAndTurnsTheJet) {
    const std::vector<std::string> watch = {"InputController.InputController.mainAxis", "Player.Transform.eulerAngles",
                                            "CanvasTouch/Joystick.activeSelf"};
    // The finger goes down at x 330 and moves right by 50, then by 100.5, with y unchanged. The
    // axis must read 0.495 after the first move and the full 1.0 after the second, with the other
    // axis at 0. Lifting the finger at frame 90 brings it back to 0.
    const char* drag = R"(
{"frame": 20, "touch": {"id": 0, "phase": "began", "x": 330, "y": 125}}
{"frame": 21, "touch": {"id": 0, "phase": "moved", "x": 380, "y": 125}}
{"frame": 22, "touch": {"id": 0, "phase": "moved", "x": 430.5, "y": 125}}
{"frame": 90, "touch": {"id": 0, "phase": "ended", "x": 430.5, "y": 125}}
)";
    kestrava::RunOptions phone = game("GameScene01", 100, watch);
    phone.platform = "android";
    RunResult r = runner_test::runScript(phone, drag);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.watch(19, "CanvasTouch/Joystick.activeSelf"), true);
    EXPECT_TRUE(runner_test::nearlyEqual(r.watch(21, "InputController.InputController.mainAxis"), Json::array({0.495, 0.0})));
    EXPECT_TRUE(runner_test::nearlyEqual(r.watch(22, "InputController.InputController.mainAxis"), Json::array({1.0, 0.0})));
    EXPECT_TRUE(runner_test::nearlyEqual(r.watch(90, "InputController.InputController.mainAxis"), Json::array({0.0, 0.0})));
    // Frame 20 is the touch-down, before any movement, and 89 is the last frame before the
    // release, so the difference covers the whole time the stick is held.
    double headingBefore = r.watch(20, "Player.Transform.eulerAngles")[1].get<double>();
    double headingAfter = r.watch(89, "Player.Transform.eulerAngles")[1].get<double>();
    EXPECT_GT(headingAfter - headingBefore, 5.0) << "a stick pushed right turns the jet right";

    // The same drag on a Nexus Player: no stick, and the axis refuses writes.
    kestrava::RunOptions box = phone;
    box.hasDeviceModel = true;
    box.deviceModel = "Nexus Player";
    // The added call writes the axis directly at frame 40, without the stick, to show that the
    // refusal holds for code as well as for touches.
    RunResult n = runner_test::runScript(box, std::string(drag) + R"({"frame": 40, "call": "InputController::SetMainAxis", "arg": [1, 0]})" "\n");
    ASSERT_EQ(n.code, 0) << n.err;
    EXPECT_EQ(n.watch(19, "CanvasTouch/Joystick.activeSelf"), false);
    // Frame 22 follows the full drag, 41 follows the direct write and 80 is well into the hold.
    for (long f : {22L, 41L, 80L}) EXPECT_TRUE(runner_test::nearlyEqual(n.watch(f, "InputController.InputController.mainAxis"), Json::array({0.0, 0.0}))) << f;
    // With the axis held at zero the heading must stay put, within a thousandth of a degree.
    EXPECT_NEAR(n.watch(89, "Player.Transform.eulerAngles")[1].get<double>(), n.watch(20, "Player.Transform.eulerAngles")[1].get<double>(), 1e-3);
}

TEST(GameFlowRun, OnTheDesktopTheStickHidesAndTheFireButtonsStillWorkWithTheMouse) {
    const std::vector<std::string> watch = {"CanvasTouch/Joystick.activeSelf", "CanvasTouch/ButtonMachineGun.activeSelf",
                                            "Player.PlayerPlaneControl._bulletSide", "#BulletScript"};
    // The left button is held on the machine gun's place on the screen from frame 10 to 40. The
    // checks at 20 and 30 fall inside the hold and the one at 45 after it.
    RunResult r = runner_test::runScript(game("GameScene01", 60, watch), R"(
{"frame": 10, "mouse": {"x": 1160, "y": 125, "button": "left", "down": true}}
{"frame": 40, "mouse": {"button": "left", "down": false}}
)");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.watch(5, "CanvasTouch/Joystick.activeSelf"), false);
    EXPECT_EQ(r.watch(5, "CanvasTouch/ButtonMachineGun.activeSelf"), true);
    EXPECT_EQ(r.watch(20, "Player.PlayerPlaneControl._bulletSide"), true);
    // A flag alone would not prove that the gun fires, so there must also be bullets in the scene
    // while the button is down.
    EXPECT_GT(r.watch(30, "#BulletScript").get<int>(), 0);
    EXPECT_EQ(r.watch(45, "Player.PlayerPlaneControl._bulletSide"), false);
}

// Every text on the screen's objects that names the armour, in frame f.
std::vector<std::string> armourTexts(const RunResult& r, long f) {
    std::vector<std::string> out;
    // Texts can be either of two component types, so both are searched. The calling test has to
    // watch these same two paths.
    for (const char* path : {"**.Text.text", "**.TextMesh.text"}) {
        Json texts = r.watch(f, path);
        // A frame in which the path gave no list adds nothing to the result.
        if (!texts.is_array()) continue;
        for (const Json& t : texts) {
            std::string s = t.is_string() ? t.get<std::string>() : "";
            std::string lower = s;
            // The cast to unsigned char matters, because std::tolower is undefined for negative
            // char values, which bytes of non-ASCII text can be.
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            if (lower.find("armor") != std::string::npos || lower.find("armour") != std::string::npos) out.push_back(s);
        }
    }
    return out;
}


// One armour value on the screen, and the current one: after a hit and after a pickup.
TEST(GameFlowRun, TheFlightShowsOneArmourValueThatFollowsHitsAndPickups) {
    RunResult r = runner_test::runScript(game("GameScene01", 50, {"**.Text.text", "**.TextMesh.text"}), R"(
{"frame": 10, "set": {"watch": "Player.HealthScript.health", "value": 94}, "comment": "as a bullet's hit leaves it"}
{"frame": 30, "send": {"object": "Player", "message": "SetArmorCount", "arg": 3}, "comment": "as a pickup adds"}
)");
    ASSERT_EQ(r.code, 0) << r.err;
    // Comparing with a one-entry list checks the count as well as the value: a second armour text
    // would fail even if it agreed. The frames 5, 25 and 45 leave the readout at least 15 frames,
    // more than two of its 0.1 s ticks, after each change.
    EXPECT_EQ(armourTexts(r, 5), std::vector<std::string>{"ARMOR: 100%"});
    EXPECT_EQ(armourTexts(r, 25), std::vector<std::string>{"ARMOR: 94%"});
    EXPECT_EQ(armourTexts(r, 45), std::vector<std::string>{"ARMOR: 97%"});
}

// The end of the flight says so and shows the flight's XP and the best above restart and main menu;
// the ordinary pause menu keeps its own title.
TEST(GameFlowRun, TheEndOfAFlightSaysItIsOverWithTheFlightsXpAndTheBest) {
    const std::vector<std::string> watch = {"MenuPause.MenuPauseController.visible", "CanvasMenuPause/Title.active",
                                            "CanvasMenuPause/FlightOver.active", "CanvasMenuPause/FlightOver/Title.Text.text",
                                            "CanvasMenuPause/FlightOver/XP.Text.text", "CanvasMenuPause/FlightOver/BestXP.Text.text",
                                            "CanvasMenuPause/FlightOver/NewBest.active", "CanvasMenuPause/ButtonRestart.active",
                                            "CanvasMenuPause/ButtonMainMenu.active"};
    // The flight earns 20 XP, so a best of 50 stands and no note is shown, while a best of 10 is
    // beaten and becomes 20 with the note.
    for (int earlierBest : {50, 10}) {
        SCOPED_TRACE("a best of " + std::to_string(earlierBest) + " before the flight");
        kestrava::RunOptions o = game("GameScene01", 300, watch);
        o.prefSets = {{"bestXpCount", earlierBest}};
        // The run first pauses and resumes, to look at the ordinary menu at frame 15, and then
        // crashes, so both forms of the same menu are seen in one flight.
        RunResult r = runner_test::runScript(o, R"(
{"frame": 5, "send": {"object": "XP Label", "message": "setXP", "arg": 20}}
{"frame": 10, "tap": "ButtonPause"}
{"frame": 20, "tap": "ButtonResume"}
{"frame": 30, "set": {"watch": "Player.Transform.position", "value": [0, 14, 0]}}
{"frame": 30, "set": {"watch": "Player.Transform.eulerAngles", "value": [80, 0, 0]}}
)");
        ASSERT_EQ(r.code, 0) << r.err;
        ASSERT_EQ(r.watch(15, "MenuPause.MenuPauseController.visible"), true);
        EXPECT_EQ(r.watch(15, "CanvasMenuPause/Title.active"), true) << "paused: PAUSED";
        EXPECT_EQ(r.watch(15, "CanvasMenuPause/FlightOver.active"), false);

        // Starting at 40 skips the pause between frames 10 and 20, which would otherwise be found
        // first.
        long open = firstFrame(r, "MenuPause.MenuPauseController.visible", true, 40);
        ASSERT_GT(open, 40) << "the flight never ended";
        EXPECT_EQ(r.watch(open, "CanvasMenuPause/Title.active"), false);
        EXPECT_EQ(r.watch(open, "CanvasMenuPause/FlightOver.active"), true);
        EXPECT_EQ(r.watch(open, "CanvasMenuPause/FlightOver/Title.Text.text"), "FLIGHT OVER");
        EXPECT_EQ(r.watch(open, "CanvasMenuPause/FlightOver/XP.Text.text"), "XP: 20");
        EXPECT_EQ(r.watch(open, "CanvasMenuPause/FlightOver/BestXP.Text.text"), "BEST XP: " + std::to_string(std::max(20, earlierBest)));
        EXPECT_EQ(r.watch(open, "CanvasMenuPause/FlightOver/NewBest.active"), earlierBest < 20);
        EXPECT_EQ(r.watch(open, "CanvasMenuPause/ButtonRestart.active"), true);
        EXPECT_EQ(r.watch(open, "CanvasMenuPause/ButtonMainMenu.active"), true);
    }
}
}  // namespace

}  // namespace game_flow_run_test
}  // namespace
