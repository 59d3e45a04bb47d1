// The HUD's threat cues in the real flight scene, through the runner: the hit-direction arcs, the
// incoming-missile warning and the off-screen target arrow. The jet is held still (speed 0) and the
// waves are off, so each case places one bullet, missile or enemy exactly where it wants it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../app/RunnerTestSupport.h"
#include "engine/math/Math.h"

namespace {
namespace threat_cues_run_test {

namespace {

using engine::Json;
using engine::Vec3;
using runner_test::RunResult;

constexpr const char* kHits = "Threat Cues.HitDirectionCue.litMarkers";
constexpr const char* kArc1 = "Threat Cues/Hit Arc 1.transform.rotation";
constexpr const char* kArc1Shown = "Threat Cues/Hit Arc 1.active";
constexpr const char* kWarning = "Threat Cues.MissileWarning.warning";
constexpr const char* kHoming = "Threat Cues.MissileWarning.missilesHoming";
constexpr const char* kLabel = "Threat Cues/Missile Label.active";
constexpr const char* kTone = "Threat Cues/Missile Tone.AudioSource.isPlaying";
constexpr const char* kMissileArc = "Threat Cues/Missile Arc.transform.rotation";
constexpr const char* kArrowShown = "Threat Cues.TargetArrow.offScreen";
constexpr const char* kArrowAngle = "Threat Cues.TargetArrow.screenAngle";
constexpr const char* kArrowTarget = "Threat Cues.TargetArrow.target";

// Where the held jet sits, nose north.
const Vec3 kJet{0, 60, -200};

struct Flight {
    std::vector<std::string> watches;
    std::string script;                        // JSON Lines after the set-up
    std::vector<std::string> extraOverrides;
    std::string platform;
    int screenWidth = 0, screenHeight = 0;
    bool layout = false;
};

RunResult fly(const Flight& f, long frames) {
    kestrava::RunOptions o = runner_test::headlessGame("GameScene01", frames);
    o.platform = f.platform;
    o.screenWidth = f.screenWidth;
    o.screenHeight = f.screenHeight;
    o.traceEvents.layout = f.layout;
    o.watches = f.watches;
    o.overrides = {"*.SpawnPointController.maximumEnemyNumber=0", "Player.FighterController.speed=0",
                   "Player.transform.position=[" + std::to_string(kJet.x) + ", " + std::to_string(kJet.y) + ", " + std::to_string(kJet.z) + "]"};
    for (const std::string& s : f.extraOverrides) o.overrides.push_back(s);
    return runner_test::runScript(o, f.script);
}

std::string spawn(long frame, const char* tpl, const Vec3& offset, float yaw, const char* name) {
    const Vec3 at = kJet + offset;
    return Json{{"frame", frame}, {"spawn", {{"template", tpl}, {"position", {at.x, at.y, at.z}}, {"euler", {0, yaw, 0}}, {"name", name}}}}.dump() + "\n";
}
std::string hold(long frame, const char* name) {
    return Json{{"frame", frame}, {"set", {{"watch", std::string(name) + ".EnemyPlaneAI.enabled"}, {"value", false}}}}.dump() + "\n";
}

// Where on the screen a cue turned by `rotation` points: degrees clockwise from the top (its +y).
float pointing(const Json& rotation) {
    const engine::Quat q = engine::math::makeQuat(rotation[0].get<float>(), rotation[1].get<float>(), rotation[2].get<float>(),
                                                  rotation[3].get<float>());
    const Vec3 up = engine::math::rotate(q, Vec3{0, 1, 0});
    return std::atan2(up.x, up.y) * engine::math::kRad2Deg;
}

float apart(float a, float b) { return std::fabs(engine::math::deltaAngle(a, b)); }

// --- hits

struct HitCase {
    const char* name;
    Vec3 from;          // where the enemy bullet starts, from the jet
    float angle;        // where the arc must point: degrees clockwise from the top of the screen
    const char* side;   // the tally it counts in
};

class HitArc : public ::testing::TestWithParam<HitCase> {};

TEST_P(HitArc, PointsWhereTheHitCameFromAndFades) {
    const HitCase& c = GetParam();
    Flight f;
    f.watches = {kHits, kArc1, kArc1Shown, std::string("Player.HitRecorder.") + c.side, "Player.HitRecorder.hits"};
    const float yaw = std::atan2(-c.from.x, -c.from.z) * engine::math::kRad2Deg;   // flying at the jet
    f.script = spawn(10, "EnemyBullet", c.from, yaw, "Shot");
    RunResult r = fly(f, 240);
    ASSERT_EQ(r.code, 0) << r.err;
    long hit = -1;
    for (long frame = 10; frame < 240 && hit < 0; ++frame)
        if (r.watch(frame, "Player.HitRecorder.hits") == 1) hit = frame;
    ASSERT_GE(hit, 0) << "the bullet never hit";
    EXPECT_EQ(r.watch(hit - 1, kArc1Shown), false) << "no arc before the hit";
    EXPECT_EQ(r.watch(hit, kHits), 1);
    EXPECT_EQ(r.watch(hit, kArc1Shown), true);
    EXPECT_EQ(r.watch(hit, std::string("Player.HitRecorder.") + c.side), 1);
    EXPECT_LT(apart(pointing(r.watch(hit, kArc1)), c.angle), 8) << "the arc points at " << pointing(r.watch(hit, kArc1));
    // Lit for 1.6 s, then gone.
    EXPECT_EQ(r.watch(hit + 90, kArc1Shown), true);
    EXPECT_EQ(r.watch(hit + 100, kArc1Shown), false);
    EXPECT_EQ(r.watch(hit + 100, kHits), 0);
}

INSTANTIATE_TEST_SUITE_P(ThreatCues, HitArc, ::testing::Values(
    HitCase{"FromAhead", {0, 0, 30}, 0, "hitsFromFront"},
    HitCase{"FromTheRight", {30, 0, 0}, 90, "hitsFromSide"},
    HitCase{"FromBehind", {0, 0, -30}, 180, "hitsFromBehind"},
    HitCase{"FromTheLeft", {-30, 0, 0}, -90, "hitsFromSide"}),
    [](const auto& info) { return std::string(info.param.name); });

// Hits from two sides light two arcs at once; another hit from a side already lit relights its arc.
TEST(ThreatCues, HitsFromTwoSidesLightTwoArcs) {
    Flight f;
    f.watches = {kHits, "Player.HitRecorder.hits"};
    f.script = spawn(10, "EnemyBullet", {0, 0, -20}, 0, "Behind") + spawn(10, "EnemyBullet", {20, 0, 0}, 270, "Right") +
               spawn(40, "EnemyBullet", {0, 0, -20}, 0, "Behind Again");
    RunResult r = fly(f, 120);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.watch(119, "Player.HitRecorder.hits"), 3);
    int most = 0;
    for (long frame = 0; frame < 120; ++frame) most = std::max(most, r.watch(frame, kHits).get<int>());
    EXPECT_EQ(most, 2) << "two sides, two arcs; the third hit relit the one behind";
}

// --- the incoming-missile warning

TEST(ThreatCues, AHomingMissileWarnsUntilItHits) {
    Flight f;
    f.watches = {kWarning, kHoming, kLabel, kTone, kMissileArc, "Player.HitRecorder.missileHits"};
    f.script = spawn(10, "EnemyMissile", {0, 0, -60}, 0, "Incoming");
    RunResult r = fly(f, 300);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.watch(9, kWarning), false);
    long on = -1, off = -1;
    for (long frame = 10; frame < 300; ++frame) {
        if (on < 0 && r.watch(frame, kWarning) == true) on = frame;
        if (on >= 0 && off < 0 && r.watch(frame, kWarning) == false) off = frame;
    }
    ASSERT_GE(on, 0) << "no warning";
    EXPECT_LE(on, 15) << "on within a few frames of launch (it homes after 0.05 s)";
    ASSERT_GT(off, on) << "the warning never went off";
    EXPECT_EQ(r.watch(off, "Player.HitRecorder.missileHits"), 1) << "it went off with the hit";
    EXPECT_NEAR(static_cast<double>(off - on) / 60, 60.0 / 31, 0.2) << "60 units at the missile's 31 a second";

    int labelShown = 0, labelHidden = 0;
    for (long frame = on; frame < off; ++frame) {
        EXPECT_EQ(r.watch(frame, kHoming), 1);
        EXPECT_EQ(r.watch(frame, kTone), true) << "the tone loops for as long as the warning";
        if (r.watch(frame, kLabel) == true) {
            ++labelShown;
            EXPECT_LT(apart(pointing(r.watch(frame, kMissileArc)), 180), 5) << "the arc points behind the jet";
        } else {
            ++labelHidden;
        }
    }
    EXPECT_GT(labelShown, labelHidden) << "lit two thirds of each flash";
    EXPECT_GT(labelHidden, 0) << "it flashes";
    EXPECT_EQ(r.watch(off, kTone), false);
    EXPECT_EQ(r.watch(off, kLabel), false);
}

// A missile whose target lies more than 90 degrees off its launch heading gives up at once: no warning.
TEST(ThreatCues, AMissileThatGaveUpGivesNoWarning) {
    Flight f;
    f.watches = {kWarning};
    f.script = spawn(10, "EnemyMissile", {0, 0, 40}, 0, "Away");
    RunResult r = fly(f, 120);
    ASSERT_EQ(r.code, 0) << r.err;
    for (long frame = 0; frame < 120; ++frame) ASSERT_EQ(r.watch(frame, kWarning), false) << frame;
}

// --- the off-screen arrow

struct ArrowCase {
    const char* name;
    Vec3 at;       // the held enemy, from the jet
    bool shown;
    float angle;   // where the arrow points when shown
};

class TargetArrowRun : public ::testing::TestWithParam<ArrowCase> {};

TEST_P(TargetArrowRun, PointsTheWayToTheNearestEnemyOffTheScreen) {
    const ArrowCase& c = GetParam();
    Flight f;
    f.watches = {kArrowShown, kArrowAngle, kArrowTarget, "Threat Cues/Target Arrow.active"};
    f.script = spawn(10, "Enemy_F17", c.at, 0, "Bandit") + hold(10, "Bandit") + spawn(10, "Enemy_F17", c.at * 4.0f, 0, "Far") +
               hold(10, "Far");
    RunResult r = fly(f, 70);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.watch(69, kArrowTarget), "Bandit") << "the nearest enemy aircraft";
    EXPECT_EQ(r.watch(69, kArrowShown), c.shown);
    EXPECT_EQ(r.watch(69, "Threat Cues/Target Arrow.active"), c.shown);
    if (c.shown) {
        EXPECT_LT(apart(r.watch(69, kArrowAngle).get<float>(), c.angle), 20) << r.watch(69, kArrowAngle);
    }
}

INSTANTIATE_TEST_SUITE_P(ThreatCues, TargetArrowRun, ::testing::Values(
    ArrowCase{"AheadInViewNoArrow", {10, 0, 120}, false, 0},
    ArrowCase{"BehindPointsDown", {0, 0, -120}, true, 180},
    ArrowCase{"AbeamRightPointsRight", {120, 0, 0}, true, 90},
    ArrowCase{"AbeamLeftPointsLeft", {-120, 0, 0}, true, -90},
    ArrowCase{"HighAbovePointsUp", {0, 150, 20}, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Once the jet is down there is nothing to point at and nothing to warn of.
TEST(ThreatCues, ADownedJetShowsNoArrowAndNoWarning) {
    Flight f;
    f.watches = {kArrowShown, kWarning, kTone};
    f.script = spawn(10, "Enemy_F17", {0, 0, -120}, 0, "Bandit") + hold(10, "Bandit") +
               spawn(20, "EnemyMissile", {0, 0, -90}, 0, "Incoming") +
               R"({"frame": 40, "set": {"watch": "Player.HealthScript.health", "value": 0}})" "\n";
    RunResult r = fly(f, 90);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.watch(38, kArrowShown), true);
    EXPECT_EQ(r.watch(38, kWarning), true);
    EXPECT_EQ(r.watch(42, kArrowShown), false);
    EXPECT_EQ(r.watch(42, kWarning), false);
    EXPECT_EQ(r.watch(42, kTone), false);
}

// On a 4:3 phone the touch stick sits where the arrow would point for an enemy low behind on the
// left: the arrow slides in toward the centre and covers no button, label or stick.
TEST(ThreatCues, TheArrowKeepsClearOfTheTouchControls) {
    Flight f;
    f.platform = "android";
    f.screenWidth = 960;
    f.screenHeight = 720;
    f.layout = true;
    f.watches = {kArrowShown, kArrowAngle};
    f.script = spawn(10, "Enemy_F17", {-60, -60, -80}, 0, "Bandit") + hold(10, "Bandit");
    RunResult r = fly(f, 40);
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.watch(39, kArrowShown), true);
    const float angle = r.watch(39, kArrowAngle).get<float>();
    EXPECT_LT(apart(angle, -135), 10) << "toward the lower left, where the stick is";

    std::vector<Json> layouts = r.events("layout");
    ASSERT_FALSE(layouts.empty());
    const Json& last = layouts.back()["layout"];
    Json arrow;
    std::vector<Json> others;
    for (const Json& e : last) {
        if (e["name"] == "Threat Cues/Target Arrow") arrow = e["rect"];
        else if (e["kind"] == "image" || e["kind"] == "text" || e["kind"] == "text3d") others.push_back(e);
    }
    ASSERT_TRUE(arrow.is_array()) << "the arrow is on the screen";
    const float cx = arrow[0].get<float>() + arrow[2].get<float>() / 2 - 480, cy = arrow[1].get<float>() + arrow[3].get<float>() / 2 - 360;
    EXPECT_LT(std::hypot(cx, cy), 0.355f * 720 - 10) << "it slid in from its ring";
    auto overlap = [](const Json& a, const Json& b) {
        return a[0].get<float>() < b[0].get<float>() + b[2].get<float>() && b[0].get<float>() < a[0].get<float>() + a[2].get<float>() &&
               a[1].get<float>() < b[1].get<float>() + b[3].get<float>() && b[1].get<float>() < a[1].get<float>() + a[3].get<float>();
    };
    bool passedTheStick = false;
    for (const Json& e : others) {
        EXPECT_FALSE(overlap(arrow, e["rect"])) << "the arrow " << arrow << " covers " << e["name"] << " " << e["rect"];
        if (e["name"] == "CanvasTouch/Joystick/Base") passedTheStick = true;
    }
    EXPECT_TRUE(passedTheStick) << "the stick was on the screen to keep clear of";
}

}  // namespace

}  // namespace threat_cues_run_test
}  // namespace
