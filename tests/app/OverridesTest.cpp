// Scene overrides: set before any component wakes, on every scene and every copy, reported when unused.
#include <gtest/gtest.h>

#include "AppTestComponents.h"
#include "RunnerTestSupport.h"

namespace {
namespace overrides_test {

using engine::Json;
using namespace runner_test;

namespace {

// Sends override texts of the form path=value into short runs of the Probe scene and reads the
// outcome back through watched fields, addressed by frame number. A run's exit code is checked
// before its watches are read, so a failed run ends the test with its error text instead of
// misleading values. The field speedSeenInAwake is what proves the timing: it shows the value a
// component had on waking, while speed alone would also look right had the override come late.
// Objects that no override names are watched too, to show that a selector reaches no further than
// it says.
TEST(Overrides, AreSetBeforeAnyComponentWakes) {
    kestrava::RunOptions o = fixture("Probe", 1);
    o.overrides = {"Probe.AppProbe.speed=0.25", "Other.transform.position=[4, 5, 6]"};
    o.watches = {"Probe.AppProbe.speedSeenInAwake", "Probe.AppProbe.speed", "Other.transform.position", "Other.AppProbe.speed"};
    RunResult r = runInProcess(o);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.watch(0, "Probe.AppProbe.speedSeenInAwake"), 0.25);
    EXPECT_EQ(r.watch(0, "Probe.AppProbe.speed"), 0.25);
    EXPECT_EQ(r.watch(0, "Other.transform.position"), Json::array({4, 5, 6}));
    EXPECT_EQ(r.watch(0, "Other.AppProbe.speed"), 4);
    EXPECT_TRUE(r.err.empty()) << r.err;
}

// Among the objects a load makes, active or not: "*" the first carrier, "*[N]" the N-th, "**" all.
TEST(Overrides, ObjectSelectorsMatchAmongTheLoadedObjects) {
    struct Case {
        const char* override_;
        const char* expected;   // labels of Probe, Other, Sleeper
    };
    // The labels stand in load order Probe, Other, Sleeper, and the index counts from zero: "*[1]"
    // changes Other and "*[2]" changes Sleeper, while "*" gives the same result as index 0 would.
    const Case cases[] = {
        {"*.AppProbe.label=\"x\"", R"(["x", "second", "sleeping"])"},
        {"*[1].AppProbe.label=\"x\"", R"(["first", "x", "sleeping"])"},
        {"*[2].AppProbe.label=\"x\"", R"(["first", "second", "x"])"},
        {"**.AppProbe.label=\"x\"", R"(["x", "x", "x"])"},
        {"Sleeper.AppProbe.label=\"x\"", R"(["first", "second", "x"])"},
    };
    for (const Case& c : cases) {
        kestrava::RunOptions o = fixture("Probe", 1);
        o.overrides = {c.override_};
        o.watches = {"Probe.AppProbe.label", "Other.AppProbe.label", "Sleeper.AppProbe.label"};
        RunResult r = runInProcess(o);
        ASSERT_EQ(r.code, 0) << r.err;
        Json got = Json::array({r.watch(0, "Probe.AppProbe.label"), r.watch(0, "Other.AppProbe.label"), r.watch(0, "Sleeper.AppProbe.label")});
        EXPECT_EQ(got, Json::parse(c.expected)) << c.override_;
    }
}

TEST(Overrides, ApplyToLaterScenesAndToTemplateCopies) {
    kestrava::RunOptions o = fixture("Probe", 4);
    // Four frames are numbered 0 to 3. The one override has to reach the first scene's Probe at
    // frame 0, the copy spawned at frame 1, and the Probe of the scene loaded after the message at
    // frame 2.
    o.overrides = {"**.AppProbe.speed=11"};
    o.watches = {"Copy.AppProbe.speedSeenInAwake", "Probe.AppProbe.speedSeenInAwake", "Probe.AppProbe.label"};
    RunResult r = runScript(o,
                            "{\"frame\": 1, \"spawn\": {\"template\": \"ProbeCopy\", \"name\": \"Copy\"}}\n"
                            "{\"frame\": 2, \"send\": {\"object\": \"Probe\", \"message\": \"loadNext\"}}\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.watch(0, "Probe.AppProbe.speedSeenInAwake"), 11);
    EXPECT_EQ(r.watch(1, "Copy.AppProbe.speedSeenInAwake"), 11);
    // The label "next" shows that the Probe read here belongs to the second scene, so the 11 on
    // the line below cannot be left over from the first.
    EXPECT_EQ(r.watch(3, "Probe.AppProbe.label"), "next");
    EXPECT_EQ(r.watch(3, "Probe.AppProbe.speedSeenInAwake"), 11);
}

// A copy's name is given before overrides are matched, so an override can name a spawned copy.
TEST(Overrides, MatchASpawnedCopyByTheNameTheScriptGivesIt) {
    kestrava::RunOptions o = fixture("Probe", 2);
    o.overrides = {"Spawned.AppProbe.speed=3.5"};
    o.watches = {"Spawned.AppProbe.speedSeenInAwake"};
    RunResult r = runScript(o, "{\"frame\": 1, \"spawn\": {\"template\": \"ProbeCopy\", \"name\": \"Spawned\"}}\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.watch(1, "Spawned.AppProbe.speedSeenInAwake"), 3.5);
}

TEST(Overrides, StaticFieldsAreSetAtEverySceneLoad) {
    // A static field outlives the run, as the run shares this process. The old value is put back
    // before the first ASSERT, because a failing ASSERT returns at once and would leave 4 behind
    // for later tests.
    float saved = AppProbe::sharedScale;
    kestrava::RunOptions o = fixture("Probe", 1);
    o.overrides = {"AppProbe::sharedScale=4"};
    o.watches = {"AppProbe::sharedScale"};
    RunResult r = runInProcess(o);
    AppProbe::sharedScale = saved;
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.watch(0, "AppProbe::sharedScale"), 4);
}

TEST(Overrides, ThatMatchedNothingAreReportedAtExit) {
    kestrava::RunOptions o = fixture("Probe", 1);
    // One override misses and one hits, so the test shows both that the miss is reported and that
    // the hit is not. A miss is no error: the exit code stays 0.
    o.overrides = {"Nobody.AppProbe.speed=1", "Probe.AppProbe.speed=1"};
    RunResult r = runInProcess(o);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("--set 'Nobody.AppProbe.speed=1' matched nothing"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Probe.AppProbe.speed=1' matched"), std::string::npos) << r.err;
}

TEST(Overrides, AValueOfTheWrongKindStopsTheRunWithUsageCode) {
    kestrava::RunOptions o = fixture("Probe", 3);
    o.overrides = {"Probe.AppProbe.speed=\"fast\""};
    RunResult r = runInProcess(o);
    EXPECT_EQ(r.code, kestrava::kExitUsage);
    EXPECT_NE(r.err.find("--set 'Probe.AppProbe.speed=\"fast\"'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("expected a number"), std::string::npos) << r.err;
    // Three frames were asked for and none was traced, so the refusal comes before the first frame
    // is written.
    EXPECT_EQ(r.frameLines(), 0u);
}

}  // namespace

}  // namespace overrides_test
}  // namespace
