// The runner: device facts from the command line, how long a headless run lasts, the settings store.
#include <gtest/gtest.h>

#include "AppTestComponents.h"
#include "RunnerTestSupport.h"

namespace {
namespace runner_basics_test {

using engine::Json;
using namespace runner_test;

namespace {

// Runs a copy of the options with one watch per probed field added, spawns the probe at frame 0
// and returns that frame's watched values. The options must therefore allow at least one frame.
Json deviceSeen(const kestrava::RunOptions& options) {
    kestrava::RunOptions o = options;
    for (const char* f : {"platform", "model", "width", "height", "joysticks", "development", "touch"})
        o.watches.push_back(std::string("Device.AppDeviceProbe.") + f);
    // The spawned object's name has to match the "Device." prefix of the watches above.
    RunResult r = runScript(o, "{\"frame\": 0, \"spawn\": {\"template\": \"DeviceProbe\", \"name\": \"Device\"}}\n");
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void;
    // after a failure the code still goes on to read frame 0.
    EXPECT_EQ(r.code, 0) << r.err;
    return r.frame(0)["watch"];
}

TEST(Runner, HeadlessDeviceFactsDefaultToADesktopDevelopmentBuild) {
    Json seen = deviceSeen(fixture("Probe", 1));
    EXPECT_EQ(seen["Device.AppDeviceProbe.platform"], "linux");
    EXPECT_EQ(seen["Device.AppDeviceProbe.width"], 1280);
    EXPECT_EQ(seen["Device.AppDeviceProbe.height"], 720);
    EXPECT_EQ(seen["Device.AppDeviceProbe.development"], true);
    EXPECT_EQ(seen["Device.AppDeviceProbe.touch"], false);
}

TEST(Runner, TheCommandLineAnswersForTheDevice) {
    kestrava::RunOptions o = fixture("Probe", 1);
    // No option here sets touch directly: it reads false in the linux default run and true with
    // ios.
    o.platform = "ios";
    o.hasDeviceModel = true;
    o.deviceModel = "iPhone8,1";
    o.screenWidth = 1334;
    o.screenHeight = 750;
    o.joysticks = {"Pad One", "Pad Two"};
    // The probe reports the opposite sense, so release = true is seen as development = false.
    o.release = true;
    Json seen = deviceSeen(o);
    EXPECT_EQ(seen["Device.AppDeviceProbe.platform"], "ios");
    EXPECT_EQ(seen["Device.AppDeviceProbe.model"], "iPhone8,1");
    EXPECT_EQ(seen["Device.AppDeviceProbe.width"], 1334);
    EXPECT_EQ(seen["Device.AppDeviceProbe.height"], 750);
    EXPECT_EQ(seen["Device.AppDeviceProbe.joysticks"], Json::array({"Pad One", "Pad Two"}));
    EXPECT_EQ(seen["Device.AppDeviceProbe.development"], false);
    EXPECT_EQ(seen["Device.AppDeviceProbe.touch"], true);
}

TEST(Runner, AHeadlessRunWithoutFramesEndsWhenTheGameQuits) {
    RunResult r = runScript(fixture("Probe", -1), "{\"frame\": 3, \"send\": {\"object\": \"Probe\", \"message\": \"quitGame\"}}\n");
    ASSERT_EQ(r.code, 0) << r.err;
    // Frames count from 0 and the quitting frame is still traced: a quit sent at frame 3 leaves
    // lines for frames 0, 1, 2 and 3.
    EXPECT_EQ(r.frameLines(), 4u);
    EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST(Runner, AHeadlessRunWithoutFramesStopsAtTheCap) {
    // Nothing here asks the game to quit, so the cap ends the run; that still exits with code 0,
    // and only the error text tells it from a normal quit.
    RunResult r = runInProcess(fixture("Engine", -1));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.frameLines(), static_cast<std::size_t>(kestrava::kHeadlessFrameCap));
    // The number is spelled out in this text, so a change to kHeadlessFrameCap has to be made here
    // too.
    EXPECT_NE(r.err.find("stopped after 36000 frames"), std::string::npos) << r.err;
}

TEST(Runner, FramesRunForExactlyTheNumberAsked) {
    for (long frames : {0L, 1L, 7L}) {
        RunResult r = runInProcess(fixture("Engine", frames));
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.frameLines(), static_cast<std::size_t>(frames));
        EXPECT_EQ(r.events("load").size(), 1u) << "the scene loads even for zero frames";
    }
}

// Settings are opened only after the first scene has loaded cleanly, and --set-pref lands before its
// components wake.
TEST(Runner, SettingsAreStoredBeforeTheFirstSceneWakes) {
    TempDir dir;
    kestrava::RunOptions o = fixture("Probe", 2);
    o.prefsPath = dir.file("p.db");
    o.prefSets = {{"probe.count", 41}};
    o.dumpPrefs = true;
    RunResult r = runScript(o, "{\"frame\": 1, \"send\": {\"object\": \"Probe\", \"message\": \"add\", \"arg\": 1}}\n"
                               "{\"frame\": 1, \"send\": {\"object\": \"Probe\", \"message\": \"storeCount\"}}\n");
    ASSERT_EQ(r.code, 0) << r.err;
    // The whole dump is compared, so no other key may appear, and the preset 41 must have given
    // way to 1.
    EXPECT_EQ(Json::parse(r.out), Json::parse(R"({"probe.count": 1})"));

    // A scene that fails to load exits with kExitData, prints no dump although one was asked for,
    // and leaves no settings file behind.
    kestrava::RunOptions bad = fixture("BadField", 2);
    bad.prefsPath = dir.file("never.db");
    bad.prefSets = {{"x", 1}};
    bad.dumpPrefs = true;
    RunResult failed = runInProcess(bad);
    EXPECT_EQ(failed.code, kestrava::kExitData);
    EXPECT_EQ(failed.out, "");
    EXPECT_FALSE(std::filesystem::exists(dir.file("never.db")));
}

}  // namespace

}  // namespace runner_basics_test
}  // namespace
