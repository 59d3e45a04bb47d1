// Whole flights through the program's headless runner over the real pickups, sites, minimap and
// chase-camera parts: a pickup collected in flight, a site's missiles hitting a jet that flies into
// its volume, a dive below the ground clearance, the minimap's icons and the chase camera option.
#include <gtest/gtest.h>

#include <cmath>

#include "WorldFlightSupport.h"

namespace {
namespace world_flight_test {

using world_test::FlightData;
using world_test::Json;
using world_test::FlightRun;

namespace {

std::vector<float> numbers(const std::vector<Json>& frames, const std::string& watchText) {
    std::vector<float> out;
    for (const Json& f : frames) out.push_back(f["watch"][watchText].is_number() ? f["watch"][watchText].get<float>() : NAN);
    return out;
}

TEST(WorldFlight, FlyingThroughPickupsAddsMissilesAndArmourAndChimes) {
    FlightData data;
    // The opening pickup (missiles) waits at (0, 45, -130), 30 units ahead of the jet; an armour crate
    // is set down 60 units further on, and the jet starts the flight at 40 per cent.
    const std::string script =
        R"({"frame": 0, "set": {"watch": "Player.HealthScript.health", "value": 40}})" "\n"
        R"({"frame": 1, "spawn": {"template": "ItemMedicine", "position": [0, 45, -70]}})" "\n";
    FlightRun run = world_test::fly(data.dir(), "WorldFlight", 150, script, [](kestrava::RunOptions& o) {
        o.traceEvents.sound = true;
        o.watches = {"Player.PlayerPlaneControl.missileCount", "Player.HealthScript.health", "#tag:ItemMissile", "#tag:ItemMedicine"};
    });
    ASSERT_EQ(run.code, 0) << run.err;
    std::vector<Json> frames = run.frames();
    ASSERT_EQ(frames.size(), 150u);
    EXPECT_EQ(frames[1]["watch"]["#tag:ItemMissile"], 1) << "the opening pickup";
    const Json& last = frames.back()["watch"];
    EXPECT_EQ(last["Player.PlayerPlaneControl.missileCount"], 3 + 5);
    EXPECT_EQ(last["Player.HealthScript.health"], 40 + 50);
    EXPECT_EQ(last["#tag:ItemMissile"], 0);
    EXPECT_EQ(last["#tag:ItemMedicine"], 0);
    int chimes = 0;
    for (const Json& e : run.events("sound"))
        if (e["sound"] == "pickup" || e["sound"] == "pickup_missile") ++chimes;
    EXPECT_EQ(chimes, 2) << "one chime per pickup";
    // Missiles come first: 30 units at 40 per second.
    std::vector<float> missiles = numbers(frames, "Player.PlayerPlaneControl.missileCount");
    const auto firstRise = std::find_if(missiles.begin(), missiles.end(), [](float m) { return m > 3; }) - missiles.begin();
    EXPECT_NEAR(firstRise, 0.55 * 60, 8);
}

TEST(WorldFlight, ASitesMissilesHitAJetFlyingSlowlyIntoItsVolume) {
    FlightData data;
    FlightRun run = world_test::fly(data.dir(), "WorldFlight", 22 * 60, "", [](kestrava::RunOptions& o) {
        o.traceEvents.contacts = true;
        o.overrides = {"Player.Transform.position=[-30, 60, 60]", "Player.FighterController.speed=12"};
        o.watches = {"Player.HealthScript.health", "Site North.GroundAir.activated", "Site North.GroundAir.launchPeriod"};
    });
    ASSERT_EQ(run.code, 0) << run.err;
    std::vector<Json> frames = run.frames();
    ASSERT_FALSE(frames.empty());

    // Every site logs its period once, as a bare number from 3 to 7.
    int periodLines = 0;
    for (const Json& e : run.events("log")) {
        const std::string text = e["log"];
        if (text.size() == 1 && text[0] >= '3' && text[0] <= '7') ++periodLines;
    }
    EXPECT_EQ(periodLines, 4);

    long entered = -1;
    for (const Json& f : frames)
        if (entered < 0 && f["watch"]["Site North.GroundAir.activated"] == true) entered = f["frame"];
    ASSERT_GE(entered, 0) << "the jet reaches the volume";

    int hits = 0;
    for (const Json& e : run.events("contact")) {
        const bool missile = e["a"]["tag"] == "seekForPlayer" || e["b"]["tag"] == "seekForPlayer";
        const bool player = e["a"]["name"] == "Player" || e["b"]["name"] == "Player";
        if (e["contact"] == "collision-enter" && missile && player) {
            ++hits;
            EXPECT_GT(e["frame"].get<long>(), entered) << "no missile before the engagement";
        }
    }
    EXPECT_GE(hits, 2);
    const float health = frames.back()["watch"]["Player.HealthScript.health"].get<float>();
    EXPECT_LT(health, 100);
    EXPECT_EQ(std::fmod(100 - health, 15.0f), 0.0f) << "15 per missile and nothing else";
}

TEST(WorldFlight, DivingBelowTheClearanceEndsTheFlightBeforeTheGround) {
    FlightData data;
    FlightRun run = world_test::fly(data.dir(), "WorldFlight", 400, "", [](kestrava::RunOptions& o) {
        o.traceEvents.contacts = true;
        o.overrides = {"Player.Transform.position=[0, 40, -20]", "Player.Transform.eulerAngles=[25, 0, 0]", "Player.FighterController.speed=20"};
        o.watches = {"Player.HealthScript.health", "Player.active", "Player.Transform.position"};
    });
    ASSERT_EQ(run.code, 0) << run.err;
    std::vector<Json> frames = run.frames();
    long ended = -1;
    for (const Json& f : frames)
        if (ended < 0 && f["watch"]["Player.HealthScript.health"].get<int>() <= 0) ended = f["frame"];
    ASSERT_GE(ended, 0) << "the dive ends the flight";
    for (const Json& e : run.events("contact"))
        if (e["frame"].get<long>() <= ended) {
            EXPECT_NE(e["a"]["name"], "Terrain") << e.dump();
            EXPECT_NE(e["b"]["name"], "Terrain") << e.dump();
        }
    // The plain around the start lies 3 to 6 units high; the clearance is 8.
    const Json at = frames[static_cast<std::size_t>(ended)]["watch"]["Player.Transform.position"];
    EXPECT_GT(at[1].get<float>(), 3);
    EXPECT_LT(at[1].get<float>(), 6 + 8);
    EXPECT_EQ(frames[static_cast<std::size_t>(ended)]["watch"]["Player.HealthScript.health"], -1);
    EXPECT_EQ(frames.back()["watch"]["Player.active"], false) << "the jet is gone";
}

TEST(WorldFlight, TheMinimapShowsEverySiteThePickupAndTheJet) {
    FlightData data;
    FlightRun run = world_test::fly(data.dir(), "WorldFlight", 3, "", [](kestrava::RunOptions& o) {
        o.watches = {"*.MinimapView.iconCount", "#tag:GroundAir", "Main Camera.Camera.cullingMask", "Minimap Camera.Transform.position",
                     "Player.Transform.position"};
    });
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<Json> frames = run.frames();
    ASSERT_FALSE(frames.empty());
    const Json& w = frames.back()["watch"];
    EXPECT_EQ(w["#tag:GroundAir"], 4);
    EXPECT_EQ(w["*.MinimapView.iconCount"], 4 + 1 + 1) << "four sites, the opening pickup, the jet";
    EXPECT_EQ(w["Main Camera.Camera.cullingMask"].get<int>() & (1 << 7), 0) << "the icons are the minimap's alone";
    EXPECT_NEAR(w["Minimap Camera.Transform.position"][0].get<float>(), w["Player.Transform.position"][0].get<float>(), 1e-3);
    EXPECT_NEAR(w["Minimap Camera.Transform.position"][2].get<float>(), w["Player.Transform.position"][2].get<float>(), 1e-3);
}

TEST(WorldFlight, TheChaseCameraOptionFollowsTheJetWhenSwitchedOn) {
    FlightData data;
    FlightRun run = world_test::fly(data.dir(), "WorldFlight", 90, "", [](kestrava::RunOptions& o) {
        o.overrides = {"Chase Camera.activeSelf=true"};
        o.watches = {"Chase Camera.Transform.position", "Player.Transform.position", "Chase Camera.ChaseCamera.mCurrentPos"};
    });
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<Json> frames = run.frames();
    ASSERT_FALSE(frames.empty());
    const Json& w = frames.back()["watch"];
    const Json cam = w["Chase Camera.Transform.position"], jet = w["Player.Transform.position"], followed = w["Chase Camera.ChaseCamera.mCurrentPos"];
    ASSERT_TRUE(cam.is_array());
    // The jet flies along +z at 40 per second: the followed point trails it by 2 units (the
    // velocity lag) and the camera sits 16 units behind that, 13 degrees up.
    EXPECT_NEAR(followed[2].get<float>(), jet[2].get<float>() - 40 * 0.05f, 0.05);
    EXPECT_NEAR(cam[1].get<float>() - followed[1].get<float>(), 16 * std::sin(13 * 3.14159265f / 180), 0.05);
    EXPECT_NEAR(followed[2].get<float>() - cam[2].get<float>(), 16 * std::cos(13 * 3.14159265f / 180), 0.05);
}

}  // namespace

}  // namespace world_flight_test
}  // namespace
