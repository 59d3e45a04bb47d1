// The scripted pilots, flown through the runner over the real flight: what each does with an enemy
// ahead, behind or above it, the gun and the missiles, the end of the run, and the options' checks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "RunnerTestSupport.h"
#include "app/Autopilot.h"
#include "app/CommandLine.h"
#include "engine/math/Math.h"

namespace {
namespace autopilot_test {

using engine::Json;
using runner_test::RunResult;

namespace {

float signedAngle(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }

// Three seconds of the first flight with one enemy jet, held still, placed relative to the start of
// the player's jet (moved up to the novice's cruise height: 0, 80, -200, nose north); no waves.
RunResult flyPast(const std::string& pilot, const engine::Vec3& offset, long frames = 180) {
    kestrava::RunOptions o = runner_test::headlessGame("GameScene01", frames);
    o.autopilot = pilot;
    o.overrides = {"Wave Controller.activeSelf=false", "Player.transform.position=[0, 80, -200]"};
    o.watches = {"Player.transform.eulerAngles", "#tag:seeker", "Player/GunSound.AudioSource.isPlaying", "#BulletScript"};
    const engine::Vec3 at = engine::Vec3{0, 80, -200} + offset;
    const Json spawn{{"frame", 1}, {"spawn", {{"template", "Enemy_F17"}, {"position", {at.x, at.y, at.z}}, {"euler", {0, 180, 0}}, {"name", "Target"}}}};
    const Json hold{{"frame", 1}, {"set", {{"watch", "Target.EnemyPlaneAI.enabled"}, {"value", false}}}};
    return runner_test::runScript(o, spawn.dump() + "\n" + hold.dump() + "\n");
}

struct PilotCase {
    const char* name;
    const char* pilot;
    engine::Vec3 offset;   // where the enemy waits, from the jet's start
    int turn;              // expected heading change after two seconds: -1 left, 0 none, +1 right
    int pitch;             // expected: -1 nose up, 0 level
};

class Pilot : public ::testing::TestWithParam<PilotCase> {};

TEST_P(Pilot, TurnsAndPitchesAsItsSkillSays) {
    const PilotCase& c = GetParam();
    RunResult r = flyPast(c.pilot, c.offset);
    ASSERT_EQ(r.code, 0) << r.err;
    const Json e = r.watch(120, "Player.transform.eulerAngles");
    ASSERT_TRUE(e.is_array()) << "no frame 120";
    const float heading = signedAngle(e[1].get<float>()), pitch = signedAngle(e[0].get<float>());
    if (c.turn == 0) EXPECT_NEAR(heading, 0, 0.5f) << "straight on";
    else EXPECT_GT(heading * static_cast<float>(c.turn), 8) << "turned " << (c.turn > 0 ? "right" : "left") << ", heading " << heading;
    if (c.pitch == 0) EXPECT_NEAR(pitch, 0, 2.5f) << "level";
    else EXPECT_LT(pitch, -4) << "nose up";
}

INSTANTIATE_TEST_SUITE_P(Autopilot, Pilot, ::testing::Values(
    PilotCase{"NoviceTurnsTowardAnEnemyAhead", "novice", {40, 0, 160}, 1, 0},
    PilotCase{"SkilledTurnsTowardAnEnemyAhead", "skilled", {40, 0, 160}, 1, 0},
    PilotCase{"NoviceIgnoresAnEnemyBehind", "novice", {-40, 0, -60}, 0, 0},
    PilotCase{"SkilledBreaksIntoAnEnemyBehind", "skilled", {-40, 0, -60}, -1, 0},
    PilotCase{"NoviceStaysLevelUnderAnEnemyAbove", "novice", {0, 55, 160}, 0, 0},
    PilotCase{"SkilledClimbsTowardAnEnemyAbove", "skilled", {0, 55, 160}, 0, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Both hold the gun from the first frame; only the skilled pilot fires missiles, and only once the
// lock holds the enemy (one second after it is chosen).
TEST(Autopilot, BothHoldTheGunAndOnlyTheSkilledPilotFiresMissilesOnALock) {
    for (const char* pilot : {"novice", "skilled"}) {
        RunResult r = flyPast(pilot, {20, 0, 200});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.watch(30, "Player/GunSound.AudioSource.isPlaying"), true) << pilot;
        EXPECT_GT(r.watch(30, "#BulletScript").get<int>(), 0) << pilot;
        int firstLaunch = -1;
        for (long f = 0; f < 180 && firstLaunch < 0; ++f)
            if (r.watch(f, "#tag:seeker").get<int>() > 0) firstLaunch = static_cast<int>(f);
        if (std::string(pilot) == "novice") {
            EXPECT_EQ(firstLaunch, -1) << "the novice never fires a missile";
        } else {
            EXPECT_GT(firstLaunch, 60) << "nothing is locked in the first second";
            EXPECT_LT(firstLaunch, 150) << "the skilled pilot fires on the lock";
        }
    }
}

// Headed at a rock spire whose top stands above the jet (Rock Spire 5: 65.5 high, 140 units ahead),
// both pilots climb over it with room to spare for the low-flight check; the novice then holds its
// cruise height.
TEST(Autopilot, ClimbsOverARockSpireInItsPath) {
    for (const char* pilot : {"novice", "skilled"}) {
        kestrava::RunOptions o = runner_test::headlessGame("GameScene01", 600);
        o.autopilot = pilot;
        o.overrides = {"Wave Controller.activeSelf=false", "Player.transform.position=[160, 50, 120]"};
        o.watches = {"Player.HealthScript.health", "Player.transform.position"};
        RunResult r = runner_test::runInProcess(o);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.watch(599, "Player.HealthScript.health"), 100) << pilot << " flew into the spire";
        const Json over = r.watch(360, "Player.transform.position");
        ASSERT_TRUE(over.is_array());
        EXPECT_GT(over[2].get<float>(), 262) << pilot << ": six seconds on it has passed the spire";
        if (std::string(pilot) == "novice") {
            EXPECT_NEAR(r.watch(599, "Player.transform.position")[1].get<float>(), 80, 8) << "cruise height";
        }
    }
}

// Once the jet is down the pilot lets go, and the run ends when the end-of-flight menu has stopped
// the clock, three seconds later, well before --frames.
TEST(Autopilot, TheRunEndsWithTheFlight) {
    kestrava::RunOptions o = runner_test::headlessGame("GameScene01", 1200);
    o.autopilot = "skilled";
    o.watches = {"Time.timeScale", "Player.active"};
    RunResult r = runner_test::runScript(o, R"({"frame": 60, "set": {"watch": "Player.HealthScript.health", "value": 0}})" "\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.watch(61, "Player.active"), false);
    const long frames = static_cast<long>(r.frameLines());
    EXPECT_GE(frames, 60 + 180) << "the menu opens three seconds after the jet goes down";
    EXPECT_LE(frames, 60 + 180 + 10);
    EXPECT_EQ(r.watch(frames - 1, "Time.timeScale"), 0);
}

TEST(Autopilot, OptionsAreChecked) {
    struct Case {
        std::vector<std::string> args;
        const char* error;   // "" when accepted
    };
    for (const Case& c : {Case{{"--headless", "--autopilot", "novice"}, ""},
                          Case{{"--headless", "--autopilot=skilled"}, ""},
                          Case{{"--headless", "--autopilot", "ace"}, "--autopilot takes novice or skilled, not 'ace'"},
                          Case{{"--autopilot", "novice"}, "--autopilot flies headless runs; add --headless"}}) {
        std::string error;
        kestrava::RunOptions o = kestrava::parseOptions(c.args, error);
        EXPECT_EQ(error, c.error) << c.args.back();
    }

    runner_test::TempDir dir;
    runner_test::BinaryResult phone = runner_test::runBinary(
        {"--headless", "--scene", "GameScene01", "--frames", "2", "--prefs", ":memory:", "--autopilot", "novice", "--platform", "android"}, dir);
    EXPECT_EQ(phone.code, 2);
    EXPECT_NE(phone.err.find("--autopilot flies with the keyboard"), std::string::npos) << phone.err;
}

}  // namespace

}  // namespace autopilot_test
}  // namespace
