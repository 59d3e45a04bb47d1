/*
 * Runs the player's guns, missiles and armour pickups in a stepped world and checks them through
 * what they leave behind: copied objects, sound state and label text. Each test builds a rig from
 * scene JSON, presses keys or calls the plane's button methods, steps the world, then counts the
 * copies by name. The first step is normally taken with no input, so that set-up is over before
 * firing starts. The missile cooldown lives in a static field that the rig's constructor and
 * destructor reset, which keeps one test's launch from delaying the next.
 */
#include <gtest/gtest.h>

#include "FlightTestRig.h"
#include "TestNames.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Json.h"
#include "engine/ui/Ui.h"

namespace {
namespace flight_player_weapons_test {

using engine::KeyCode;
using engine::Vec3;
using flighttest::Rig;
using flighttest::rigScene;

namespace {

// A weapon rig: the flight rig with the gun sound, the two HUD labels, the player's health and
// stand-in bullet and missile templates (plain named objects, so copies can be counted).
struct WeaponRig : Rig {
    // Owned here, while the plane holds only raw pointers to them. A plane that is stepped and may
    // fire needs these alive.
    std::unique_ptr<engine::Template> bulletTpl, seekerTpl;

    // The base constructor has already loaded the scene, so plane is set when the body runs. The
    // templates are attached before any step, so even a launch on the first frame finds them.
    explicit WeaponRig(const engine::Json& overrides = engine::Json::object()) : Rig(scene(overrides)) {
        bulletTpl = std::make_unique<engine::Template>("Bullet", world->makeObjectForLoader("Bullet", true));
        seekerTpl = std::make_unique<engine::Template>("Seeker", world->makeObjectForLoader("Seeker", true));
        plane->bullet.tpl = bulletTpl.get();
        plane->seeker.tpl = seekerTpl.get();
    }
    // Static because its result is an argument to the base constructor, when no rig exists yet. It
    // can also supply a second flight's scene to a world that is already running.
    static engine::Json scene(const engine::Json& overrides) {
        engine::Json planeFields = {{"shootaudio", "Player"}, {"healthScript", "Player"},
                                    {"armorCountLabel", "ArmorLabel"}, {"missileCountLabel", "MissileLabel"}};
        // Overrides replace whole values by key, and rigScene then lays the result over its own
        // defaults. A missileCount of 3 given here therefore beats the 0 in rigScene, and a list
        // replaces the default list instead of extending it.
        for (auto it = overrides.begin(); it != overrides.end(); ++it) planeFields[it.key()] = it.value();
        engine::Json s = rigScene(planeFields);
        // rigScene takes overrides for the plane's fields only, so extra components have to be
        // added to the finished JSON. The player is found by name, which keeps this independent of
        // the order of the objects.
        for (auto& o : s["objects"])
            if (o["name"] == "Player") {
                o["components"]["AudioSource"] = {{"clip", "gun"}, {"loop", true}};
                o["components"]["HealthScript"] = {{"health", 80}};
            }
        s["objects"].push_back({{"name", "ArmorLabel"}, {"components", {{"Text", {{"text", "Armor: 80%"}}}}}});
        s["objects"].push_back({{"name", "MissileLabel"}, {"components", {{"Text", {{"text", "Missile: 0"}}}}}});
        return s;
    }
    // Copies made so far, in creation order.
    std::vector<engine::GameObject*> copies(const std::string& name) const {
        std::vector<engine::GameObject*> out;
        for (engine::GameObject* o : world->objects())
            if (o->name == name) out.push_back(o);
        return out;
    }
    std::string label(const std::string& name) { return object(name).getComponent<engine::Text>()->text; }
    // Steps until the gun fires (more than 0.04 s after the last volley); false after a second without one.
    bool stepUntilVolley() {
        // Presses nothing itself: the caller must already hold the key or the on-screen button. It
        // returns in the very frame the count changes, so the new bullets can still be compared
        // with the muzzles.
        const std::size_t before = copies("Bullet").size();
        for (int i = 0; i < 60; ++i) {
            step();
            if (copies("Bullet").size() != before) return true;
        }
        return false;
    }
    engine::AudioSource& gunSound() { return *plane->getComponent<engine::AudioSource>(); }
};

struct VolleyCase {
    float fps;
    int framesPerVolley;
};

class GunCadence : public ::testing::TestWithParam<VolleyCase> {};

// More than 0.04 s between volleys and at most one per frame: every third frame at 60 fps (0.05 s),
// every second frame at 30.
TEST_P(GunCadence, AVolleyOfTwoAtMostOncePerFrame) {
    const VolleyCase& c = GetParam();
    WeaponRig rig;
    // The key goes down only after this step, so the start frame is not counted as a firing frame.
    rig.step(1, 1.0f / c.fps);   // start, time 0
    rig.keys->held = {KeyCode::Space};
    std::vector<int> volleyFrames;
    std::size_t count = 0;
    for (int frame = 1; frame <= 30; ++frame) {
        rig.step(1, 1.0f / c.fps);
        const std::size_t now = rig.copies("Bullet").size();
        // Comparing frame by frame also catches two volleys in one frame, which would add four.
        ASSERT_TRUE(now == count || now == count + 2) << "bullets come in pairs";
        if (now != count) volleyFrames.push_back(frame);
        count = now;
    }
    // Without enough volleys the loop below would compare nothing and pass. Thirty frames leave
    // room for about ten volleys at 60 fps and fifteen at 30.
    ASSERT_GE(volleyFrames.size(), 5u);
    // At 60 fps two frames are only 0.033 s, short of the 0.04 s needed, so the third one fires.
    // At 30 fps one frame is 0.033 s and the second brings 0.067 s.
    for (std::size_t i = 1; i < volleyFrames.size(); ++i)
        EXPECT_EQ(volleyFrames[i] - volleyFrames[i - 1], c.framesPerVolley);
}

INSTANTIATE_TEST_SUITE_P(Weapons, GunCadence, ::testing::Values(VolleyCase{60, 3}, VolleyCase{30, 2}),
    testnames::by([](const VolleyCase& c) { return testnames::join(c.fps, "fps"); }));

TEST(PlayerWeapons, BulletsLeaveBothMuzzlesWithTheAircraftsRotation) {
    WeaponRig rig;
    rig.player().setEulerAngles(Vec3{10, 30, 0});
    rig.object("Player/GunL").transform().setLocalEulerAngles(Vec3{0, 45, 0});   // a muzzle's own turn does not count
    rig.step();
    rig.keys->held = {KeyCode::Space};
    ASSERT_TRUE(rig.stepUntilVolley());
    auto bullets = rig.copies("Bullet");
    ASSERT_EQ(bullets.size(), 2u);
    // Creation order matters here: the left gun's bullet is made first, the right gun's second.
    EXPECT_NEAR(glm::length(bullets[0]->transform().position() - rig.object("Player/GunL").transform().position()), 0, 1e-4f);
    EXPECT_NEAR(glm::length(bullets[1]->transform().position() - rig.object("Player/GunR").transform().position()), 0, 1e-4f);
    for (auto* b : bullets) EXPECT_LT(engine::math::angle(b->transform().rotation(), rig.player().rotation()), 0.01f);
}

TEST(PlayerWeapons, TheGunSoundPausesOnReleaseAndTheNextVolleyStartsItAgain) {
    WeaponRig rig;
    rig.step();
    EXPECT_FALSE(rig.gunSound().isPlaying());
    rig.keys->held = {KeyCode::Space};
    ASSERT_TRUE(rig.stepUntilVolley());
    EXPECT_TRUE(rig.gunSound().isPlaying());
    rig.keys->held.clear();
    rig.step();
    EXPECT_FALSE(rig.gunSound().isPlaying());
    rig.step(5);
    rig.plane->OnButtonMachineGunDown();   // the on-screen button fires the same gun
    ASSERT_TRUE(rig.stepUntilVolley());
    EXPECT_TRUE(rig.gunSound().isPlaying());
    rig.plane->OnButtonMachineGunUp();
    rig.step();
    EXPECT_FALSE(rig.gunSound().isPlaying());
}

TEST(PlayerWeapons, WithNoBulletTemplateTheGunStillSoundsButFiresNothing) {
    WeaponRig rig;
    // Undoes the template the rig's constructor attached, leaving an empty reference.
    rig.plane->bullet = engine::TemplateRef();
    rig.step();
    rig.keys->held = {KeyCode::Space};
    // Ten frames are about 0.17 s, several volley intervals, so the gun has had its chance to
    // fire.
    rig.step(10);
    EXPECT_TRUE(rig.copies("Bullet").empty());
    EXPECT_TRUE(rig.gunSound().isPlaying());
}

TEST(PlayerWeapons, HoldingWLaunchesOnePerCooldownUntilTheMissilesRunOut) {
    WeaponRig rig(engine::Json{{"missileCount", 3}});
    rig.step();
    rig.keys->held = {KeyCode::W};
    std::vector<float> launches;
    std::size_t count = 0;
    // Three launches need a little over two seconds. The rest of the six seconds shows that no
    // fourth follows once the count is 0.
    for (int frame = 0; frame < 6 * 60; ++frame) {
        rig.step();
        if (rig.copies("Seeker").size() != count) {
            count = rig.copies("Seeker").size();
            launches.push_back(rig.time());
        }
    }
    ASSERT_EQ(launches.size(), 3u);
    for (std::size_t i = 1; i < launches.size(); ++i) {
        EXPECT_GT(launches[i] - launches[i - 1], 1.0f);
        // The cooldown can only be noticed on a frame boundary, so a launch may come slightly
        // late: 2.5 frames at 60 fps allow up to about 1.042 s.
        EXPECT_LE(launches[i] - launches[i - 1], 1.0f + 2.5f / 60.0f);
    }
    EXPECT_EQ(rig.plane->missileCount, 0);
    EXPECT_EQ(rig.label("MissileLabel"), "Missile: 0");
}

struct LaunchPointCase {
    int points;
    // The expected launch point of each missile, as a child name under the player; "Player" stands
    // for the aircraft's own position.
    std::vector<const char*> order;
};

class LaunchPoints : public ::testing::TestWithParam<LaunchPointCase> {};

TEST_P(LaunchPoints, UsedInTurnStartingFromTheSecond) {
    const LaunchPointCase& c = GetParam();
    // With 0 points the empty array still replaces the default pair, so the plane really has no
    // launch points.
    engine::Json list = engine::Json::array();
    if (c.points >= 1) list.push_back("Player/MissileL");
    if (c.points >= 2) list.push_back("Player/MissileR");
    WeaponRig rig(engine::Json{{"missileCount", 3}, {"listMissileSpawnPoint", list}});
    rig.step();
    rig.keys->held = {KeyCode::W};
    // Four seconds cover the two cooldowns between three missiles.
    rig.step(4 * 60);
    auto seekers = rig.copies("Seeker");
    ASSERT_EQ(seekers.size(), c.order.size());
    for (std::size_t i = 0; i < seekers.size(); ++i) {
        // The aircraft does not move (speed 0), so the launch point's position is where the copy was made.
        const Vec3 expected = std::string(c.order[i]) == "Player"
                                  ? rig.player().position()
                                  : rig.object(std::string("Player/") + c.order[i]).transform().position();
        EXPECT_NEAR(glm::length(seekers[i]->transform().position() - expected), 0, 1e-4f) << "missile " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Weapons, LaunchPoints, ::testing::Values(
    LaunchPointCase{2, {"MissileR", "MissileL", "MissileR"}},
    LaunchPointCase{1, {"MissileL", "MissileL", "MissileL"}},
    LaunchPointCase{0, {"Player", "Player", "Player"}}),   // no launch points: from the aircraft itself
    testnames::by([](const LaunchPointCase& c) { return testnames::join(c.points, "launchPoints"); }));

TEST(PlayerWeapons, ARequestFromTheButtonWaitsForAMissileAndIsServedAtTheNextStep) {
    WeaponRig rig;
    rig.step();
    rig.plane->OnButtonMissileClicked();
    rig.step(30);
    EXPECT_TRUE(rig.copies("Seeker").empty());
    EXPECT_TRUE(rig.plane->_missileSide) << "still pending";
    // The label follows at once, without a step; the launch itself waits for the next one.
    rig.plane->SetMissibleCount(5);   // a missile pickup
    EXPECT_EQ(rig.label("MissileLabel"), "Missile: 5");
    rig.step();
    EXPECT_EQ(rig.copies("Seeker").size(), 1u);
    EXPECT_FALSE(rig.plane->_missileSide);
    EXPECT_EQ(rig.label("MissileLabel"), "Missile: 4");
    // Longer than the cooldown and with four missiles left, so a request that was not cleared
    // would show up as a second copy.
    rig.step(3 * 60);
    EXPECT_EQ(rig.copies("Seeker").size(), 1u) << "one click, one missile";
}

TEST(PlayerWeapons, ARequestDuringTheCooldownIsServedWhenItEnds) {
    WeaponRig rig(engine::Json{{"missileCount", 2}});
    rig.step();
    rig.plane->OnButtonMissileClicked();
    rig.step();
    const float first = PlayerPlaneControl::seekerLaunchTime;
    // The static starts at -1, so a value of 0 or more proves that the first click was served.
    ASSERT_GE(first, 0);
    // Clicked straight after the launch, so the whole cooldown still lies ahead of this request.
    rig.plane->OnButtonMissileClicked();
    while (rig.copies("Seeker").size() < 2 && rig.time() < 5) rig.step();
    EXPECT_GT(rig.time() - first, 1.0f);
    EXPECT_LE(rig.time() - first, 1.0f + 2.5f / 60.0f);
}

TEST(PlayerWeapons, ALaunchOnTheVeryFirstFrameStillEndsItsCooldown) {
    WeaponRig rig(engine::Json{{"missileCount", 2}});
    rig.keys->held = {KeyCode::W};
    rig.step();   // game time 0
    // Time 0 is a valid launch time and must not be taken for "never launched", which is -1.
    ASSERT_EQ(PlayerPlaneControl::seekerLaunchTime, 0.0f);
    // 90 frames are 1.5 s: room for one cooldown and the second launch.
    rig.step(90);
    EXPECT_EQ(rig.copies("Seeker").size(), 2u);
}

// A launch just before the flight is left keeps the cooldown running into the next flight.
TEST(PlayerWeapons, TheCooldownRunsOnIntoTheNextFlight) {
    WeaponRig rig(engine::Json{{"missileCount", 1}});
    // Moves the clock off 0, so the launch time checked below is clearly positive.
    rig.step(30);
    rig.keys->held = {KeyCode::W};
    rig.step();
    const float launchedAt = PlayerPlaneControl::seekerLaunchTime;
    ASSERT_GT(launchedAt, 0.0f);
    // A third of a second, so the scene changes well inside the one-second cooldown.
    rig.step(20);
    // Loaded into the same world on purpose: a new rig would reset the static launch time and
    // start another clock. W stays held, so the new plane launches as soon as it may.
    rig.world->loadSceneFromJson(WeaponRig::scene(engine::Json{{"missileCount", 1}}), "again.json");
    // rig.plane still points at the first flight's component, so the new one has to be looked up,
    // and its seeker template attached again.
    auto* plane = rig.world->find("Player")->getComponent<PlayerPlaneControl>();
    plane->seeker.tpl = rig.seekerTpl.get();
    float firstLaunch = -1;
    while (firstLaunch < 0 && rig.time() < launchedAt + 3) {
        rig.step();
        if (!rig.copies("Seeker").empty()) firstLaunch = rig.time();
    }
    EXPECT_GT(firstLaunch - launchedAt, 1.0f) << "the new flight waited for the old cooldown";
}

struct ArmorCase {
    int start;
    int add;
    int expected;
};

class Armor : public ::testing::TestWithParam<ArmorCase> {};

TEST_P(Armor, PickupsAddArmourUpToOneHundred) {
    const ArmorCase& c = GetParam();
    WeaponRig rig;
    // Written directly to the health component, so the label does not follow; it changes only with
    // SetArmorCount.
    rig.plane->healthScript->health = c.start;
    rig.step();
    EXPECT_EQ(rig.label("ArmorLabel"), "Armor: 80%") << "the scene's text until the first call";
    rig.plane->SetArmorCount(c.add);
    EXPECT_EQ(rig.plane->healthScript->health, c.expected);
    EXPECT_EQ(rig.label("ArmorLabel"), "Armor: " + std::to_string(c.expected) + "%");
}

// 80 + 50 would be 130 and is capped at 100. Negative health is not raised to 0 first: -5 + 50
// gives 45.
INSTANTIATE_TEST_SUITE_P(Weapons, Armor, ::testing::Values(
    ArmorCase{80, 50, 100}, ArmorCase{30, 50, 80}, ArmorCase{100, 50, 100}, ArmorCase{-5, 50, 45}),
    testnames::by([](const ArmorCase& c) { return testnames::join("from", c.start, "plus", c.add); }));

}  // namespace

}  // namespace flight_player_weapons_test
}  // namespace
