// What enemies touch in the real flight scene, through the runner: an enemy whose scenery monitor runs
// into a rock climbs away from it, the monitors meet nothing but scenery, and two enemies flying
// through each other raise no contact at all.
#include <gtest/gtest.h>

#include <string>

#include "../app/RunnerTestSupport.h"

namespace {
namespace enemy_contacts_flight_test {

namespace {

using engine::Json;

constexpr const char* kAvoiding = "Low.EnemyPlaneAI.avoidingScenery";

TEST(EnemyContactsFlight, MonitorsMeetOnlySceneryAndEnemiesNeverEachOther) {
    kestrava::RunOptions o;
    o.headless = true;
    o.scene = "GameScene01";
    o.frames = 120;
    o.seed = 7;
    o.prefsPath = ":memory:";
    o.keepTrace = true;
    o.quiet = true;
    o.traceEvents.contacts = true;
    o.watches = {kAvoiding};
    o.overrides = {"*.SpawnPointController.maximumEnemyNumber=0"};
    // Two jets on one spot, 13 units short of Rock Spire 1 (radius 7 at x 120, z -60) and facing it,
    // so their monitors reach into the rock on the first step; a third jet flies through them.
    o.hasInputText = true;
    o.inputText =
        R"({"frame": 10, "spawn": {"template": "Enemy_F17", "position": [120, 30, -80], "name": "Low"}})" "\n"
        R"({"frame": 10, "spawn": {"template": "Enemy_S37", "position": [120, 30, -80], "name": "Twin"}})" "\n"
        R"({"frame": 10, "spawn": {"template": "Enemy_F117", "position": [120, 30, -95], "name": "Crosser"}})" "\n";
    o.inputLabel = "enemy-contacts.jsonl";
    runner_test::RunResult r = runner_test::runInProcess(o);
    ASSERT_EQ(r.code, 0) << r.err;

    EXPECT_EQ(r.watch(10, kAvoiding), Json(false));
    EXPECT_EQ(r.watch(11, kAvoiding), Json(true)) << "the monitor met the rock at the first step";

    int monitorOnScenery = 0;
    for (const Json& e : r.events("contact")) {
        const Json& a = e["a"];
        const Json& b = e["b"];
        EXPECT_FALSE(a["tag"] == "enemy" && b["tag"] == "enemy") << "two enemies met: " << e.dump();
        for (int side = 0; side < 2; ++side) {
            const Json& self = side ? b : a;
            const Json& other = side ? a : b;
            if (self["name"] != "SceneryMonitor") continue;
            EXPECT_EQ(other["tag"], "scenery") << "a monitor met " << e.dump();
            if (e["contact"] == "trigger-enter") ++monitorOnScenery;
        }
    }
    EXPECT_GE(monitorOnScenery, 2) << "both monitors at the rock";
}

}  // namespace

}  // namespace enemy_contacts_flight_test
}  // namespace
