// The player's range volume in the real flight scene, through the runner: an enemy flying into it is
// marked in range and shows its reticle, and the volume never touches the terrain, the rocks or the
// ground sites it sweeps over (its layer meets enemies only).
#include <gtest/gtest.h>

#include <string>

#include "../app/RunnerTestSupport.h"

namespace {
namespace range_volume_flight_test {

namespace {

using engine::Json;

constexpr const char* kInRange = "Probe.EnemyPlaneAI.inRange";
constexpr const char* kReticle = "Probe/Reticle.activeSelf";

runner_test::RunResult flyWithAProbe(long frames) {
    kestrava::RunOptions o;
    o.headless = true;
    o.scene = "GameScene01";
    o.frames = frames;
    o.seed = 7;
    o.prefsPath = ":memory:";
    o.keepTrace = true;
    o.quiet = true;
    o.traceEvents.contacts = true;
    o.watches = {kInRange, kReticle};
    o.overrides = {"*.SpawnPointController.maximumEnemyNumber=0"};   // no waves: one enemy, ours
    // 140 units ahead of the jet's start, inside the volume (it reaches from 10 to 310 units ahead),
    // facing the jet; the jet's own collider is off so the two may pass through each other.
    o.hasInputText = true;
    o.inputText =
        R"({"frame": 0, "set": {"watch": "Player.SphereCollider.enabled", "value": false}})" "\n"
        R"({"frame": 30, "spawn": {"template": "Enemy_F17", "position": [0, 45, -60], "euler": [0, 180, 0], "name": "Probe"}})" "\n";
    o.inputLabel = "range-probe.jsonl";
    return runner_test::runInProcess(o);
}

TEST(RangeVolumeFlight, MarksAnEnemyInsideAndMeetsNothingElse) {
    runner_test::RunResult r = flyWithAProbe(600);
    ASSERT_EQ(r.code, 0) << r.err;

    EXPECT_TRUE(r.watch(29, kInRange).is_null()) << "no probe yet";
    EXPECT_EQ(r.watch(31, kInRange), Json(true)) << "in range at its first step";
    EXPECT_EQ(r.watch(31, kReticle), Json(true)) << "and its reticle shows";

    int probeEnters = 0;
    for (const Json& e : r.events("contact")) {
        const Json& a = e["a"];
        const Json& b = e["b"];
        if (a["name"] != "Range" && b["name"] != "Range") continue;
        const Json& other = a["name"] == "Range" ? b : a;
        EXPECT_EQ(other["tag"], "enemy") << "the range volume met " << e.dump();
        if (other["name"] == "Probe" && e["contact"] == "trigger-enter") ++probeEnters;
    }
    EXPECT_EQ(probeEnters, 1);

    // The probe flies on past the jet and out of the back of the volume.
    long left = -1;
    for (long f = 31; f < 600 && left < 0; ++f)
        if (r.watch(f, kInRange) == Json(false)) left = f;
    ASSERT_GE(left, 0) << "the probe never left the range volume";
    EXPECT_EQ(r.watch(left, kReticle), Json(false));
}

}  // namespace

}  // namespace range_volume_flight_test
}  // namespace
