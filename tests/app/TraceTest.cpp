// The trace: frame lines after each frame, event lines as things happen, the same bytes for the same run.
#include <gtest/gtest.h>

#include "AppTestComponents.h"
#include "RunnerTestSupport.h"
#include "app/Trace.h"

namespace {
namespace trace_test {

using engine::Json;
using namespace runner_test;

namespace {

// Runs short fixture scenes in process and checks the trace lines they leave. Each test takes its
// options from fixture(), switches on the event kinds it needs in traceEvents before the run, and
// passes them to runInProcess, or to runScript when something has to happen on a given frame. The
// trace comes back as parsed Json, picked out by key with events() or by number with frame(). The
// number test calls Trace::normalise without a run, and the seed test drives a Runner itself to
// keep the raw text.
TEST(Trace, FrameLinesCarryFrameTimeSceneAndWatchesInOrder) {
    kestrava::RunOptions o = fixture("Probe", 3);
    o.dt = 0.5f;
    o.watches = {"Probe.AppProbe.speed", "Nobody.name"};
    RunResult r = runInProcess(o);
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 4u);
    EXPECT_EQ(r.lines[0], Json::parse(R"({"frame": 0, "load": "Probe"})"));
    for (long f = 0; f < 3; ++f) {
        Json expected = Json::parse(R"({"frame": 0, "time": 0, "scene": "Probe", "watch": {"Probe.AppProbe.speed": 2.5, "Nobody.name": null}})");
        expected["frame"] = f;
        expected["time"] = 0.5 * static_cast<double>(f);
        EXPECT_EQ(r.lines[f + 1], expected);
    }
}

// Numbers are the game's floats, written as the shortest text that reads back the same.
TEST(Trace, NumbersAreWrittenAtFloatPrecision) {
    struct Case { double in; const char* text; };
    // 0.1f widened to double is 0.10000000149011612 and 1.0 / 60 has more digits than a float
    // holds, so both rows fail if the value is printed as a double.
    const Case cases[] = {{0.1f, "0.1"}, {1.0 / 60, "0.016666668"}, {2.5, "2.5"}, {1e-7f, "1e-07"}, {-3.75f, "-3.75"}};
    for (const Case& c : cases) {
        // The integer 7 sits beside the number to show that normalise, which edits in place,
        // leaves it as 7 and not 7.0.
        Json j = Json::array({c.in, 7});
        kestrava::Trace::normalise(j);
        EXPECT_EQ(j.dump(), std::string("[") + c.text + ",7]") << c.in;
    }
}

TEST(Trace, LogLinesAndSceneLoadsAreAlwaysEvents) {
    kestrava::RunOptions o = fixture("Probe", 4);
    RunResult r = runScript(o,
                            "{\"frame\": 1, \"send\": {\"object\": \"Probe\", \"message\": \"say\"}}\n"
                            "{\"frame\": 2, \"send\": {\"object\": \"Probe\", \"message\": \"loadNext\"}}\n");
    ASSERT_EQ(r.code, 0) << r.err;
    // No flag in traceEvents is set here, so the log and load lines come without being asked for.
    auto logs = r.events("log");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0], Json::parse(R"({"frame": 1, "log": "probe first says hello"})"));
    auto loads = r.events("load");
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0], Json::parse(R"({"frame": 0, "load": "Probe"})"));
    EXPECT_EQ(loads[1], Json::parse(R"({"frame": 2, "load": "ProbeNext"})"));
    // The load asked for on frame 2 takes effect before that frame's line is written, so the line
    // already names the new scene.
    EXPECT_EQ(r.frame(2)["scene"], "ProbeNext");
    EXPECT_EQ(r.frame(1)["scene"], "Probe");
    // An event comes before the frame line of its frame.
    std::size_t logAt = 0, frameOneAt = 0;
    // Both positions start at 0. If the frame line is never found, frameOneAt stays 0 and the
    // comparison below fails, because no unsigned index is less than 0.
    for (std::size_t i = 0; i < r.lines.size(); ++i) {
        if (r.lines[i].contains("log")) logAt = i;
        if (r.lines[i].contains("watch") && r.lines[i]["frame"] == 1) frameOneAt = i;
    }
    EXPECT_LT(logAt, frameOneAt);
}

TEST(Trace, ContactEventsNameBothObjects) {
    kestrava::RunOptions o = fixture("Contacts", 5);
    o.traceEvents.contacts = true;
    // The script moves Dart along z: to 0 on frame 2 to hit the wall, to 10 on frame 3 to enter a
    // trigger, and to 30 on frame 4, the last of the five, to leave it.
    RunResult r = runScript(o,
                            "{\"frame\": 2, \"set\": {\"watch\": \"Dart.transform.position\", \"value\": [0, 0, 0]}}\n"
                            "{\"frame\": 3, \"set\": {\"watch\": \"Dart.transform.position\", \"value\": [0, 0, 10]}}\n"
                            "{\"frame\": 4, \"set\": {\"watch\": \"Dart.transform.position\", \"value\": [0, 0, 30]}}\n");
    ASSERT_EQ(r.code, 0) << r.err;
    auto contacts = r.events("contact");
    // Exactly three: moving off the wall on frame 3 adds no contact line of its own.
    ASSERT_EQ(contacts.size(), 3u) << r.lines.size();
    EXPECT_EQ(contacts[0]["frame"], 2);
    EXPECT_EQ(contacts[0]["contact"], "collision-enter");
    EXPECT_EQ(contacts[0]["a"]["name"], "Wall");
    EXPECT_EQ(contacts[0]["a"]["tag"], "Scenery");
    EXPECT_EQ(contacts[0]["b"]["name"], "Dart");
    EXPECT_EQ(contacts[0]["b"]["tag"], "Bullet");
    // The id is checked only for being an integer, so the test does not depend on how many objects
    // were created before Dart.
    EXPECT_TRUE(contacts[0]["b"]["id"].is_number_integer());
    EXPECT_EQ(contacts[1]["frame"], 3);
    EXPECT_EQ(contacts[1]["contact"], "trigger-enter");
    EXPECT_EQ(contacts[2]["frame"], 4);
    EXPECT_EQ(contacts[2]["contact"], "trigger-exit");
}

TEST(Trace, PrefsEventsRecordEverySettingsWriteAndWhetherItReachedTheDisk) {
    // The process id in the name keeps test processes running at the same time from sharing one
    // settings file.
    const std::string file = (std::filesystem::temp_directory_path() / ("kestrava-trace-prefs-" + std::to_string(getpid()) + ".db")).string();
    for (const std::string& store : {std::string(":memory:"), file}) {
        kestrava::RunOptions o = fixture("Probe", 3);
        o.prefsPath = store;
        o.traceEvents.prefs = true;
        o.prefSets = {{"volume", 7}};
        // Adding 12 on frame 1 changes only the count in the game and leaves no pref line;
        // storeCount on frame 2 makes the write. With the preset volume on frame 0 that gives two
        // events.
        RunResult r = runScript(o,
                                "{\"frame\": 1, \"send\": {\"object\": \"Probe\", \"message\": \"add\", \"arg\": 12}}\n"
                                "{\"frame\": 2, \"send\": {\"object\": \"Probe\", \"message\": \"storeCount\"}}\n");
        ASSERT_EQ(r.code, 0) << r.err;
        const bool onDisk = store == file;
        auto prefs = r.events("pref");
        ASSERT_EQ(prefs.size(), 2u) << store;
        EXPECT_EQ(prefs[0], (Json{{"frame", 0}, {"pref", "volume"}, {"value", 7}, {"onDisk", onDisk}})) << store;
        EXPECT_EQ(prefs[1], (Json{{"frame", 2}, {"pref", "probe.count"}, {"value", 12}, {"onDisk", onDisk}})) << store;
    }
    // SQLite may keep -wal and -shm files beside the database. remove() just returns false for a
    // name that does not exist, so the list can name all three.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);
}

TEST(Trace, SoundEventsNameTheClipAndTheSource) {
    kestrava::RunOptions o = fixture("Probe", 3);
    o.traceEvents.sound = true;
    o.watches = {"Speaker.AudioSource.isPlaying"};
    RunResult r = runScript(o, "{\"frame\": 1, \"send\": {\"object\": \"Speaker\", \"message\": \"play\"}}\n");
    ASSERT_EQ(r.code, 0) << r.err;
    auto sounds = r.events("sound");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0]["frame"], 1);
    EXPECT_EQ(sounds[0]["sound"], "gun");
    EXPECT_EQ(sounds[0]["object"]["name"], "Speaker");
    // The frame line is written after the script's action, so the source already reads as playing
    // on the frame it was started.
    EXPECT_EQ(r.watch(1, "Speaker.AudioSource.isPlaying"), true);
}

// The immediate GUI and the ad SDK stand-in report through world hooks; the trace records what they report.
// The stand-in answers after its latency, online or offline as --ads says.
TEST(Trace, GuiAndSdkEventsCarryWhatTheirSubsystemsReport) {
    auto run = [](const std::string& ads) {
        // 70 frames leave room for the delayed answer, which has to fall inside the run to be
        // traced.
        kestrava::RunOptions o = fixture("Probe", 70);
        o.traceEvents.gui = true;
        o.traceEvents.sdk = true;
        o.ads = ads;
        return runScript(o, "{\"frame\": 1, \"spawn\": {\"template\": \"EventMaker\"}}\n");
    };
    RunResult online = run("online");
    ASSERT_EQ(online.code, 0) << online.err;
    auto gui = online.events("gui");
    // Two events over the whole run, both from frame 1: what EventMaker reports is recorded once
    // and not repeated on later frames.
    ASSERT_EQ(gui.size(), 2u);
    EXPECT_EQ(gui[0], Json::parse(R"({"frame": 1, "gui": {"kind": "label", "rect": [10, 20, 100, 30], "text": "Score"}})"));
    EXPECT_EQ(gui[1], Json::parse(R"({"frame": 1, "gui": {"kind": "button", "rect": [10, 60, 100, 30], "text": "Go"}})"));
    auto sdk = online.events("sdk");
    ASSERT_EQ(sdk.size(), 2u);
    EXPECT_EQ(sdk[0], Json::parse(R"({"frame": 1, "sdk": {"call": "init", "appKey": "fixture-app-key"}})"));
    EXPECT_EQ(sdk[1]["sdk"]["event"], "rewardedVideoAvailable");
    // The answer must come on a later frame than the init call, never within it.
    EXPECT_GT(sdk[1]["frame"].get<int>(), 1);

    RunResult offline = run("offline");
    ASSERT_EQ(offline.code, 0) << offline.err;
    sdk = offline.events("sdk");
    ASSERT_EQ(sdk.size(), 2u);
    EXPECT_EQ(sdk[1]["sdk"]["event"], "rewardedVideoUnavailable");
}

// Layout events list what is on the screen on the first frame and again only when it changes.
TEST(Trace, LayoutEventsComeWhenTheScreenChanges) {
    kestrava::RunOptions o = fixture("Layout", 6);
    o.traceEvents.layout = true;
    // The screen size is set here so that the expected rectangles do not hang on the default size.
    o.screenWidth = 960;
    o.screenHeight = 720;
    RunResult r = runScript(o, R"({"frame": 3, "set": {"watch": "Canvas/Badge.RectTransform.anchoredPosition", "value": [30, 20]}})" "\n");
    ASSERT_EQ(r.code, 0) << r.err;
    auto layouts = r.events("layout");
    // Six frames give two layout events, on 0 and 3; the frames where nothing moved add none.
    ASSERT_EQ(layouts.size(), 2u);
    EXPECT_EQ(layouts[0], Json::parse(R"({"frame": 0, "layout": [{"name": "Canvas/Badge", "kind": "image", "rect": [10, 20, 100, 50]}]})"));
    EXPECT_EQ(layouts[1]["frame"], 3);
    EXPECT_EQ(layouts[1]["layout"][0]["rect"], Json::parse("[30, 20, 100, 50]"));
    // Each comes before its frame's line.
    for (std::size_t i = 0; i + 1 < r.lines.size(); ++i) {
        if (!r.lines[i].contains("layout")) continue;
        EXPECT_TRUE(r.lines[i + 1].contains("watch"));
        EXPECT_EQ(r.lines[i + 1]["frame"], r.lines[i]["frame"]);
    }
}

TEST(Trace, OptionalKindsStayOutUnlessAskedFor) {
    kestrava::RunOptions o = fixture("Probe", 3);
    o.prefSets = {{"volume", 7}};
    // The same causes as in the tests above, where they do give pref, sound, gui and sdk lines
    // once their flags are set. Without them, an empty result would prove little.
    RunResult r = runScript(o,
                            "{\"frame\": 1, \"send\": {\"object\": \"Speaker\", \"message\": \"play\"}}\n"
                            "{\"frame\": 1, \"spawn\": {\"template\": \"EventMaker\"}}\n");
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* kind : {"pref", "sound", "gui", "sdk", "contact", "layout"}) EXPECT_TRUE(r.events(kind).empty()) << kind;
}

// The same options give the same trace; another seed gives another.
TEST(Trace, SameSeedSameTraceOtherSeedOtherTrace) {
    auto trace = [](std::uint64_t seed) {
        kestrava::RunOptions o = fixture("Wander", 30);
        o.seed = seed;
        o.watches = {"Walker.transform.position", "Time.time"};
        o.traceEvents = kestrava::TraceEvents{true, true, true, true, true, true};
        // The Runner is used directly because runInProcess parses the lines, and this test
        // compares their exact text.
        kestrava::Runner runner(o);
        std::ostringstream out, err;
        runner.setStreams(out, err);
        // EXPECT and not ASSERT, since a fatal assertion can only return from a void function and
        // this lambda returns the lines.
        EXPECT_EQ(runner.run(), 0) << err.str();
        return runner.traceLines();
    };
    auto a = trace(7), b = trace(7), c = trace(8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a.size(), 32u) << "the load, the empty screen's layout and 30 frames";
}

}  // namespace

}  // namespace trace_test
}  // namespace
