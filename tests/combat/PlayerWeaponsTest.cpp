/*
 * Tests the guns, missiles and pickups of the player's jet through the frame step that drives them
 * in the game. Each test builds an Armed rig, holds a key or calls a button handler, steps the
 * world, and counts the objects fired: Spark copies for bullets, Tone copies for missiles. Both
 * weapons depend on game time, so the number of frames stepped decides what may have been fired.
 * The labels and the health are checked directly after the pickup calls, with no frame between.
 */
#include <gtest/gtest.h>

#include "CombatTestWorld.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"

namespace {
namespace combat_player_weapons_test {

using combat_test::CombatWorld;
using engine::GameObject;
using engine::KeyCode;
using engine::Vec3;

namespace {

namespace math = engine::math;

// The player's jet with its weapons wired as the flight scene wires them, flying nowhere (no turn
// rates, no forward motion), so only the weapons step acts.
struct Armed {
    // The pointers below refer to objects in this world and are valid only as long as it lives.
    CombatWorld w;
    PlayerPlaneControl* jet;
    engine::AudioSource* gun;
    engine::Text* missileLabel;
    engine::Text* armorLabel;
    std::vector<GameObject*> rails;

    // Unlike CombatWorld::makePlayer, this leaves PlayerPlaneControl enabled, so every world step
    // runs the weapons. With no missiles or one rail it also serves the edge cases of launching.
    explicit Armed(int missiles = 3, int railCount = 2) {
        // This static outlasts a single test, while each new world has its own clock. Starting
        // from -1, a launch half a second into the world is already past the one-second cooldown.
        PlayerPlaneControl::seekerLaunchTime = -1;
        GameObject* o = w.world.createObject("Player");
        o->tag = "Player";
        // A heading of 30 degrees makes local and world offsets differ, so a shot placed without
        // the jet's rotation is noticed.
        o->transform().setEulerAngles({0, 30, 0});
        auto* health = o->addComponent<HealthScript>();
        gun = o->addComponent<engine::AudioSource>();
        gun->clip = engine::AssetRef<engine::AudioClip>(w.world.assets().get<engine::AudioClip>("gun"), "gun");
        gun->loop = true;
        auto makeChild = [&](const char* name, const Vec3& at) {
            GameObject* c = w.world.createObject(name, &o->transform());
            c->transform().setLocalPosition(at);
            return c;
        };
        GameObject* left = makeChild("LeftGun", {-1, 0, 2});
        GameObject* right = makeChild("RightGun", {1, 0, 2});
        // Rail 0 sits at x = -2 and the others at x = 2, so the x of a launch tells the rail, for
        // up to two rails.
        for (int i = 0; i < railCount; ++i) rails.push_back(makeChild("Rail", {i == 0 ? -2.0f : 2.0f, -0.5f, 0}));
        missileLabel = w.world.createObject("MissileLabel")->addComponent<engine::Text>();
        armorLabel = w.world.createObject("ArmorLabel")->addComponent<engine::Text>();
        // A text the weapons would not write themselves, so a test can see whether the label has
        // been touched.
        missileLabel->text = "Missile: start";

        jet = o->addComponent<PlayerPlaneControl>();
        jet->bullet = w.tpl("Spark");
        jet->seeker = w.tpl("Tone");
        jet->healthScript = health;
        jet->missileCount = missiles;
        jet->shootaudio = gun;
        jet->leftGunPos = &left->transform();
        jet->rightGunPos = &right->transform();
        for (GameObject* r : rails) jet->listMissileSpawnPoint.emplace_back(&r->transform());
        jet->missileCountLabel = missileLabel;
        jet->armorCountLabel = armorLabel;
    }
    void hold(KeyCode k, bool down = true) { w.world.input().setKey(k, down); }
};

// The wait must exceed 0.04 s and is checked once a frame. At 60 frames per second two frames are
// only 0.033 s, so it takes three: 30 / 3 = 10 volleys. At 30, one frame is too short and two give
// 0.067 s: 15 volleys. Each volley is two bullets.
TEST(PlayerWeapons, VolleysComeAtMostEveryFourHundredthsOncePerFrame) {
    struct Case {
        float dt;
        int frames;
        int volleys;
    };
    // At 60 frames per second a volley every third frame (0.05 s); at 30 every second frame.
    for (Case c : {Case{1.0f / 60, 30, 10}, Case{1.0f / 30, 30, 15}}) {
        Armed a;
        a.w.world.step(c.dt);   // set-up frame, trigger not yet held
        a.hold(KeyCode::Space);
        for (int i = 0; i < c.frames; ++i) a.w.world.step(c.dt);
        EXPECT_EQ(a.w.count("Spark"), 2 * c.volleys) << "dt " << c.dt;
    }
}

TEST(PlayerWeapons, BothMuzzlesFireWithTheAircraftsRotation) {
    Armed a;
    a.hold(KeyCode::Space);
    a.w.step(4);   // the first volley once more than 0.04 s of game time have passed
    std::vector<GameObject*> shots = a.w.named("Spark");
    ASSERT_EQ(shots.size(), 2u);
    engine::Quat q = a.jet->transform().rotation();
    // The jet stands at the origin, so a muzzle's world position is just its local offset turned
    // by the jet's rotation.
    EXPECT_NEAR(glm::length(shots[0]->transform().position() - math::rotate(q, Vec3{-1, 0, 2})), 0, 1e-4f);
    EXPECT_NEAR(glm::length(shots[1]->transform().position() - math::rotate(q, Vec3{1, 0, 2})), 0, 1e-4f);
    for (GameObject* s : shots) EXPECT_TRUE(math::approxEqual(s->transform().rotation(), q));
}

TEST(PlayerWeapons, OnScreenGunButtonFiresLikeSpaceAndTheSoundFollowsTheTrigger) {
    Armed a;
    a.w.step();
    a.jet->OnButtonMachineGunDown();
    // Four frames have now run, about 0.067 s: enough for the first volley, too few for a second.
    a.w.step(3);
    EXPECT_TRUE(a.gun->isPlaying());
    EXPECT_EQ(a.w.count("Spark"), 2);
    a.jet->OnButtonMachineGunUp();
    a.w.step();
    EXPECT_FALSE(a.gun->isPlaying()) << "released: the gun sound pauses at once";
    a.w.step(10);
    EXPECT_EQ(a.w.count("Spark"), 2);
}

TEST(PlayerWeapons, HoldingWLaunchesOnePerCooldownFromTheRailsInTurn) {
    Armed a(3, 2);
    a.w.step();
    a.hold(KeyCode::W);
    std::vector<double> launches;
    std::vector<float> railX;
    // Five seconds leave room for three launches about a second apart and for a fourth that must
    // not come.
    for (int i = 0; i < 60 * 5; ++i) {
        int before = a.w.count("Tone");
        a.w.step();
        if (a.w.count("Tone") > before) {
            launches.push_back(a.w.world.time().time);
            // Taken back into the jet's own space, which undoes its heading, so x can be compared
            // with the rail offsets.
            railX.push_back(a.jet->transform().inverseTransformPoint(a.w.named("Tone").back()->transform().position()).x);
        }
    }
    ASSERT_EQ(launches.size(), 3u) << "until the missiles run out";
    for (std::size_t i = 1; i < launches.size(); ++i) {
        double gap = launches[i] - launches[i - 1];
        // The cooldown is only looked at once a frame, and 60 frames come to almost exactly one
        // second, so rounding can push the launch a frame later. Hence the two frames of
        // allowance.
        EXPECT_GT(gap, 1.0);
        EXPECT_LE(gap, 1.0 + 2.0 / 60 + 1e-6) << "about one per second plus up to a frame";
    }
    // The index moves on before each launch: rail 1 first, then 0, then 1.
    EXPECT_NEAR(railX[0], 2, 1e-4f);
    EXPECT_NEAR(railX[1], -2, 1e-4f);
    EXPECT_NEAR(railX[2], 2, 1e-4f);
    EXPECT_EQ(a.jet->missileCount, 0);
    EXPECT_EQ(a.missileLabel->text, "Missile: 0");
}

// A click made with no missiles is kept, not dropped: 30 empty frames pass, and the first frame
// after the pickup launches, taking 5 down to 4. With a single rail, the index also has to come
// back to the same one each time.
TEST(PlayerWeapons, PendingButtonLaunchWaitsForAPickup) {
    Armed a(0, 1);
    a.w.step();
    a.jet->OnButtonMissileClicked();
    a.w.step(30);
    EXPECT_EQ(a.w.count("Tone"), 0);
    EXPECT_EQ(a.missileLabel->text, "Missile: start") << "the label keeps its text until the first change";
    a.jet->SetMissibleCount(5);
    EXPECT_EQ(a.missileLabel->text, "Missile: 5");
    a.w.step();
    EXPECT_EQ(a.w.count("Tone"), 1);
    EXPECT_EQ(a.missileLabel->text, "Missile: 4");
    EXPECT_FALSE(a.jet->_missileSide);
    // 120 frames are two seconds, twice the cooldown, so a click still pending would have launched
    // again.
    a.w.step(120);
    EXPECT_EQ(a.w.count("Tone"), 1) << "one launch per click";
}

TEST(PlayerWeapons, ArmourPickupIsCappedAtOneHundred) {
    struct Case {
        int health, add, expect;
    };
    // 80 + 50 would be 130 and stops at 100, 30 + 50 stays below the cap, and full armour gains
    // nothing.
    for (Case c : {Case{80, 50, 100}, Case{30, 50, 80}, Case{100, 50, 100}}) {
        Armed a;
        a.jet->healthScript->health = c.health;
        a.jet->SetArmorCount(c.add);
        EXPECT_EQ(a.jet->healthScript->health, c.expect);
        EXPECT_EQ(a.armorLabel->text, "Armor: " + std::to_string(c.expect) + "%");
    }
}

}  // namespace

}  // namespace combat_player_weapons_test
}  // namespace
