// Random play: a short fixed-seed run from every scene of the game on a desktop and a phone ends
// normally; a seed gives the same input every time, and the recording replays as a script; a transform
// that goes infinite or NaN stops the run naming the object.
#include <gtest/gtest.h>

#include <algorithm>

#include "RunnerTestSupport.h"
#include "TestNames.h"

namespace {
namespace random_play_test {

using engine::Json;
using namespace runner_test;
namespace fs = std::filesystem;

namespace {

struct SceneOnPlatform {
    const char* scene;
    const char* platform;
};

class RandomPlayRun : public ::testing::TestWithParam<SceneOnPlatform> {};

TEST_P(RandomPlayRun, EndsNormally) {
    TempDir dir;
    BinaryResult r = runBinary({"--headless", "--quiet", "--prefs", dir.file("prefs.db"), "--scene", GetParam().scene, "--platform",
                                GetParam().platform, "--frames", "900", "--random-play", "11"},
                               dir);
    EXPECT_EQ(r.code, 0) << r.err.substr(0, 1000);
    EXPECT_NE(r.err.find("kestrava: random play (seed 11): "), std::string::npos) << r.err.substr(0, 1000);
    EXPECT_EQ(r.err.find("frames, 0 lines"), std::string::npos) << "it played something: " << r.err;
}

INSTANTIATE_TEST_SUITE_P(Game, RandomPlayRun,
                         ::testing::Values(SceneOnPlatform{"Splash", "linux"}, SceneOnPlatform{"Splash", "android"},
                                           SceneOnPlatform{"MainMenu", "linux"}, SceneOnPlatform{"MainMenu", "android"},
                                           SceneOnPlatform{"GameScene01", "linux"}, SceneOnPlatform{"GameScene01", "android"},
                                           SceneOnPlatform{"Missions", "linux"}, SceneOnPlatform{"Missions", "ios"}),
                         testnames::by([](const SceneOnPlatform& c) { return testnames::join(c.scene, "on", c.platform); }));

// A run of the game with a trace of what moved.
BinaryResult playInto(const TempDir& dir, const std::string& name, const std::string& scene, std::vector<std::string> input) {
    std::vector<std::string> args = {"--headless", "--quiet", "--prefs", ":memory:", "--scene", scene, "--frames", "600",
                                     "--trace", dir.file(name + ".trace"), "--watch", "**.Transform.position"};
    args.insert(args.end(), input.begin(), input.end());
    return runBinary(args, dir);
}

TEST(RandomPlay, ASeedPlaysTheSameInputAndItsRecordingReplaysAsAScript) {
    TempDir dir;
    BinaryResult a = playInto(dir, "a", "GameScene01", {"--random-play", "5", "--record-input", dir.file("a.jsonl")});
    BinaryResult b = playInto(dir, "b", "GameScene01", {"--random-play", "5", "--record-input", dir.file("b.jsonl")});
    ASSERT_EQ(a.code, 0) << a.err;
    ASSERT_EQ(b.code, 0) << b.err;
    std::string recorded = readFile(dir.file("a.jsonl"));
    EXPECT_GT(std::count(recorded.begin(), recorded.end(), '\n'), 200);
    EXPECT_EQ(recorded, readFile(dir.file("b.jsonl")));
    EXPECT_EQ(readFile(dir.file("a.trace")), readFile(dir.file("b.trace")));

    BinaryResult replay = playInto(dir, "replay", "GameScene01", {"--input", dir.file("a.jsonl")});
    ASSERT_EQ(replay.code, 0) << replay.err;
    EXPECT_EQ(readFile(dir.file("replay.trace")), readFile(dir.file("a.trace")));

    BinaryResult other = playInto(dir, "c", "GameScene01", {"--random-play", "6", "--record-input", dir.file("c.jsonl")});
    ASSERT_EQ(other.code, 0) << other.err;
    EXPECT_NE(readFile(dir.file("c.jsonl")), recorded) << "another seed, other input";
}

// The fixture's probe scene (in process, where its test components live) answers messages whose
// arguments have one kind, so random play has some of them refused.
TEST(RandomPlay, LinesTheGameRefusedAreLeftOutOfTheRecording) {
    TempDir dir;
    auto probe = [&]() {
        kestrava::RunOptions o = fixture("Probe", 600);
        o.watches = {"**.Transform.position", "Probe.AppProbe.count", "Probe.AppProbe.label"};
        return o;
    };
    RunResult played;
    std::string seed;
    for (int s = 1; s <= 20 && seed.empty(); ++s) {
        kestrava::RunOptions o = probe();
        o.randomPlay = true;
        o.randomPlaySeed = static_cast<std::uint64_t>(s);
        o.recordPath = dir.file("played.jsonl");
        played = runInProcess(o);
        ASSERT_EQ(played.code, 0) << played.err;
        // A seed that sends the probe away early (it answers quitGame too) shows too little.
        if (played.err.find(", 0 refused") == std::string::npos && played.frameLines() >= 100) seed = std::to_string(s);
    }
    ASSERT_FALSE(seed.empty()) << "no seed of 20 had a line refused in a run of 100 frames or more";
    kestrava::RunOptions o = probe();
    o.inputPath = dir.file("played.jsonl");
    RunResult replay = runInProcess(o);
    ASSERT_EQ(replay.code, 0) << "seed " << seed << ": " << replay.err;
    ASSERT_EQ(replay.lines.size(), played.lines.size()) << "seed " << seed;
    for (std::size_t i = 0; i < replay.lines.size(); ++i) ASSERT_EQ(replay.lines[i], played.lines[i]) << "seed " << seed << ", trace line " << i;
}

TEST(RandomPlay, ATransformGoneInfiniteStopsTheRunAsAnEngineFault) {
    kestrava::RunOptions o = fixture("Wander", 60);
    o.randomPlay = true;
    o.randomPlaySeed = 3;
    o.overrides.push_back("Walker.AppWanderer.step=3e38");   // a walk that overflows a float within a few frames
    RunResult r = runInProcess(o);
    EXPECT_EQ(r.code, kestrava::kExitFailure);
    EXPECT_NE(r.err.find("has a NaN or infinity in Transform.position"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("'Walker'"), std::string::npos) << r.err;
    EXPECT_LT(r.frameLines(), 60u);
}

TEST(RandomPlay, GoesWithAHeadlessRunAndNoScript) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--random-play", "1"}, "--random-play plays into a headless run"},
        {{"--headless", "--random-play", "1", "--input", "steps.jsonl"}, "choose one"},
        {{"--headless", "--record-input", "r.jsonl"}, "add --random-play SEED"},
        {{"--headless", "--random-play", "-4"}, "--random-play takes a seed"},
    };
    for (const Case& c : cases) {
        std::string error;
        kestrava::parseOptions(c.args, error);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace

}  // namespace random_play_test
}  // namespace
