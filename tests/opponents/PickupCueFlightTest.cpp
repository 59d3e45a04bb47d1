// The pickup cue in the real flight, through the runner: collecting missiles plays the missile cue
// and flashes the missile counter, collecting armour plays the armour chime and flashes the armour
// readout; each counter flashes for its own pickup only and ends in its own colour, and a missile
// launch (the counter going down) flashes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../app/RunnerTestSupport.h"

namespace {
namespace pickup_cue_flight_test {

namespace {

using engine::Json;

constexpr const char* kMissiles = "Player.PlayerPlaneControl.missileCount";
constexpr const char* kHealth = "Player.HealthScript.health";
constexpr const char* kMissileLabel = "CanvasHUD/MissileLabel.Text.color";
constexpr const char* kArmorReadout = "ArmorReadout.TextMesh.color";

float distance(const Json& a, const Json& b) {
    float sum = 0;
    for (int i = 0; i < 4; ++i) sum += (a[i].get<float>() - b[i].get<float>()) * (a[i].get<float>() - b[i].get<float>());
    return std::sqrt(sum);
}

// The first frame from `from` on where the watched number differs from its value at `from - 1`.
long firstChange(const runner_test::RunResult& r, const char* watch, long from, long to) {
    for (long f = from; f < to; ++f)
        if (r.watch(f, watch) != r.watch(f - 1, watch)) return f;
    return -1;
}

// The most the colour strays from `base` over frames [from, to).
float mostAway(const runner_test::RunResult& r, const char* watch, const Json& base, long from, long to) {
    float most = 0;
    for (long f = from; f < to; ++f) most = std::max(most, distance(r.watch(f, watch), base));
    return most;
}

TEST(PickupCueFlight, EachPickupPlaysItsCueAndFlashesItsCounter) {
    kestrava::RunOptions o;
    o.headless = true;
    o.scene = "GameScene01";
    o.frames = 330;
    o.seed = 7;
    o.prefsPath = ":memory:";
    o.keepTrace = true;
    o.quiet = true;
    o.traceEvents.sound = true;
    o.watches = {kMissiles, kHealth, kMissileLabel, kArmorReadout};
    o.overrides = {"*.SpawnPointController.maximumEnemyNumber=0"};   // no enemies in the way
    // The opening pickup (missiles) waits 70 units ahead of the jet; an armour crate goes 35 units
    // beyond it, and the jet starts at 40 per cent. A missile goes at frame 30.
    o.hasInputText = true;
    o.inputText =
        R"({"frame": 0, "set": {"watch": "Player.HealthScript.health", "value": 40}})" "\n"
        R"({"frame": 1, "spawn": {"template": "ItemMedicine", "position": [0, 45, -95]}})" "\n"
        R"({"frame": 30, "key": "W", "down": true})" "\n"
        R"({"frame": 31, "key": "W", "down": false})" "\n";
    o.inputLabel = "pickup-cues.jsonl";
    runner_test::RunResult r = runner_test::runInProcess(o);
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.frameLines(), 330u);

    const Json labelColour = r.watch(0, kMissileLabel);
    const Json readoutColour = r.watch(0, kArmorReadout);
    ASSERT_TRUE(labelColour.is_array()) << "the HUD's missile counter";
    ASSERT_TRUE(readoutColour.is_array()) << "the armour readout";

    const long launch = firstChange(r, kMissiles, 1, 330);
    ASSERT_GT(launch, 0);
    ASSERT_LT(r.watch(launch, kMissiles).get<int>(), r.watch(launch - 1, kMissiles).get<int>()) << "the launch comes first";
    const long missiles = firstChange(r, kMissiles, launch + 1, 330);
    const long armour = firstChange(r, kHealth, 1, 330);
    ASSERT_GT(missiles, 0) << "the missile pickup was collected";
    ASSERT_GE(armour, missiles + 60) << "the armour crate, a second or more later";
    ASSERT_LT(armour, 330 - 65) << "with time left to see its flash end";
    EXPECT_EQ(r.watch(missiles, kMissiles).get<int>() - r.watch(missiles - 1, kMissiles).get<int>(), 5);
    EXPECT_EQ(r.watch(armour, kHealth), 90);

    // One cue each, in the frame of the pickup.
    std::vector<std::pair<std::string, long>> cues;
    for (const Json& e : r.events("sound"))
        if (e["sound"].get<std::string>().rfind("pickup", 0) == 0) cues.emplace_back(e["sound"], e["frame"]);
    const std::vector<std::pair<std::string, long>> expected = {{"pickup_missile", missiles}, {"pickup", armour}};
    EXPECT_EQ(cues, expected);

    // The launch flashes nothing.
    EXPECT_EQ(mostAway(r, kMissileLabel, labelColour, 0, missiles), 0);
    // The missile counter flashes towards its flash colour for 0.9 s and ends in its own colour; the
    // armour readout stays put meanwhile.
    EXPECT_GT(mostAway(r, kMissileLabel, labelColour, missiles, missiles + 54), 0.5f);
    EXPECT_EQ(r.watch(missiles + 60, kMissileLabel), labelColour);
    EXPECT_EQ(mostAway(r, kArmorReadout, readoutColour, 0, armour), 0);
    // Then the armour readout, and not the missile counter.
    EXPECT_GT(mostAway(r, kArmorReadout, readoutColour, armour, armour + 54), 0.5f);
    EXPECT_EQ(r.watch(armour + 60, kArmorReadout), readoutColour);
    EXPECT_EQ(mostAway(r, kMissileLabel, labelColour, missiles + 60, 330), 0);
}

}  // namespace

}  // namespace pickup_cue_flight_test
}  // namespace
