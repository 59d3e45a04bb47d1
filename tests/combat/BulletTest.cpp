/*
 * Fires the player's and the enemy's bullets in a small combat world and checks flight, lifetime
 * and what a contact does. Tests create a bullet from a named template, step the world for flight
 * and timers, and hand contacts to the bullet directly through touch instead of steering it into
 * something. Objects that may vanish are held in a Ref, which turns false once they are gone.
 * Removal shows only after a further step, so contact tests step once before they look.
 */
#include <gtest/gtest.h>

#include "CombatTestWorld.h"
#include "TestNames.h"
#include "combat/BulletScript.h"
#include "combat/EnemyBullet.h"

namespace {
namespace bullet_test {

using combat_test::CombatWorld;
using engine::GameObject;
using engine::Ref;
using engine::Vec3;

namespace {

// Creates a live copy of a named template with its nose turned by the given angles; without angles
// it points along +z.
GameObject* fire(CombatWorld& w, const char* tpl, const Vec3& at, const Vec3& euler = {0, 0, 0}) {
    return w.world.instantiate(*w.tpl(tpl), at, engine::math::euler(euler));
}

void expectNear(const Vec3& a, const Vec3& b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(BulletScript, FliesAlongItsNoseAtItsSpeed) {
    CombatWorld w;
    w.makePlayer({0, 50, 0});
    GameObject* b = fire(w, "Round", {0, 0, 0}, {0, 90, 0});   // nose along +x
    // After a yaw of 90 degrees the whole path lies on +x, so y and z staying at 0 show that the
    // bullet follows its own nose and not a world axis.
    w.step(30);
    // The "Round" fixture flies 100 units per second; the first frame has a time step of its own.
    expectNear(b->transform().position(), Vec3{100 * 30 * combat_test::kDt, 0, 0}, 0.05f);
}

TEST(BulletScript, VanishesAfterItsLifetime) {
    CombatWorld w;
    w.makePlayer({0, 50, 0});
    Ref<GameObject> b(fire(w, "Round", {0, 0, 0}));
    w.step();   // first frame: the two-second timer starts here
    // Brackets the two-second limit: still there after 1.95 s, gone 0.1 s later.
    w.run(1.95f);
    EXPECT_TRUE(b);
    w.run(0.1f);
    EXPECT_FALSE(b);
}

// One contact row, shared by the tables of both sides: the tag of the object touched, whether the
// bullet is still there a step later, and how many impact effects it leaves.
struct BulletContact {
    const char* otherTag;
    bool survives;
    int impacts;
};

class PlayerBulletContacts : public ::testing::TestWithParam<BulletContact> {};

TEST_P(PlayerBulletContacts, PassesItsOwnJetStopsOnAnythingElse) {
    const BulletContact& c = GetParam();
    CombatWorld w;
    w.makePlayer({0, 50, 0});
    Ref<GameObject> b(fire(w, "Round", {0, 0, 0}));
    w.step();
    CombatWorld::touch(*b, *w.makeTagged("Other", c.otherTag));
    w.step();
    EXPECT_EQ(static_cast<bool>(b), c.survives);
    EXPECT_EQ(w.count("Spark"), c.impacts);
}

// The player's own tag is the one that lets the bullet through. An object with no particular tag
// stops it too, as does an enemy bullet.
INSTANTIATE_TEST_SUITE_P(Combat, PlayerBulletContacts, ::testing::Values(
    BulletContact{"Player", true, 0},
    BulletContact{"enemy", false, 1},
    BulletContact{"scenery", false, 1},
    BulletContact{"Untagged", false, 1},
    BulletContact{"EnemyBullet", false, 1}),
    testnames::by([](const BulletContact& c) { return testnames::join("hits", c.otherTag); }));

TEST(BulletScript, ImpactLeftWhereTheBulletStruck) {
    CombatWorld w;
    w.makePlayer({0, 50, 0});
    GameObject* b = fire(w, "Round", {1, 2, 3}, {0, 30, 0});
    CombatWorld::touch(*b, *w.makeTagged("Ground", "scenery"));
    // Checked without a step in between: the effect appears during the contact itself, and the
    // bullet can still be read for its rotation. The assertion also guards the index into the list
    // on the next line.
    ASSERT_EQ(w.count("Spark"), 1);
    GameObject* spark = w.named("Spark")[0];
    expectNear(spark->transform().position(), Vec3{1, 2, 3});
    EXPECT_TRUE(engine::math::approxEqual(spark->transform().rotation(), b->transform().rotation()));
}

TEST(BulletScript, WithoutImpactTemplateItStillVanishes) {
    CombatWorld w;
    w.makePlayer({0, 50, 0});
    Ref<GameObject> b(fire(w, "Round", {0, 0, 0}));
    // Clears the impact template, so the contact has nothing to create but must still remove the
    // bullet.
    b->getComponent<BulletScript>()->smoke = {};
    CombatWorld::touch(*b, *w.makeTagged("Ground", "scenery"));
    w.step();
    EXPECT_FALSE(b);
    EXPECT_EQ(w.count("Spark"), 0);
}

// --- enemy bullets

TEST(EnemyBullet, HomesOnASteadyPlayerAndFliesStraightWhileThePlayerSteers) {
    struct Case {
        float turn, pitch;
        bool homes;
    };
    // Steering on either axis, in either direction, is enough to keep the bullet on its straight
    // course.
    for (Case c : {Case{0, 0, true}, Case{0.2f, 0, false}, Case{0, -0.4f, false}, Case{0.1f, 0.1f, false}}) {
        CombatWorld w;
        // At {30, 0, 30} the player is at 45 degrees from the muzzle, so a homing bullet keeps x
        // equal to z while a straight one stays at x = 0.
        PlayerPlaneControl* player = w.makePlayer({30, 0, 30});
        player->movementLeftRight = c.turn;
        player->movementUpDown = c.pitch;
        GameObject* b = fire(w, "RedRound", {0, 0, 0});   // nose along +z
        w.step(10);
        Vec3 p = b->transform().position();
        if (c.homes) {
            // Straight down the bearing to the player: equal x and z.
            EXPECT_NEAR(p.x, p.z, 1e-3f) << c.turn << " " << c.pitch;
            EXPECT_GT(p.x, 1.0f);
        } else {
            EXPECT_NEAR(p.x, 0, 1e-4f) << c.turn << " " << c.pitch;
            EXPECT_GT(p.z, 1.0f);
        }
    }
}

TEST(EnemyBullet, TurnsOntoThePlayerTheMomentTheSteeringStops) {
    CombatWorld w;
    PlayerPlaneControl* player = w.makePlayer({-40, 0, 20});
    player->movementLeftRight = 0.3f;
    GameObject* b = fire(w, "RedRound", {0, 0, 0});
    w.step(5);
    EXPECT_NEAR(b->transform().position().x, 0, 1e-4f);
    player->movementLeftRight = 0;
    w.step();
    // The bearing is taken from the bullet's position after the step. Flying straight along the
    // bearing does not change it, so the nose must match.
    Vec3 toPlayer = glm::normalize(Vec3{-40, 0, 20} - b->transform().position());
    expectNear(b->transform().forward(), toPlayer);
}

TEST(EnemyBullet, VanishesAfterOneSecond) {
    CombatWorld w;
    // The player is placed 500 units off, out of reach within the bullet's one second, so the
    // timer is what ends it.
    w.makePlayer({0, 50, 500});
    Ref<GameObject> b(fire(w, "RedRound", {0, 0, 0}));
    w.step();
    w.run(0.95f);
    EXPECT_TRUE(b);
    w.run(0.1f);
    EXPECT_FALSE(b);
}

class EnemyBulletContacts : public ::testing::TestWithParam<BulletContact> {};

TEST_P(EnemyBulletContacts, FliesThroughItsOwnSide) {
    const BulletContact& c = GetParam();
    CombatWorld w;
    w.makePlayer({0, 50, 500});
    Ref<GameObject> b(fire(w, "RedRound", {0, 0, 0}));
    w.step();
    CombatWorld::touch(*b, *w.makeTagged("Other", c.otherTag));
    w.step();
    EXPECT_EQ(static_cast<bool>(b), c.survives);
    // Looks for both effect names, so a hit that removes the bullet must leave neither behind.
    EXPECT_EQ(w.count("Spark") + w.count("Puff"), 0) << "an enemy bullet leaves no effect of its own";
}

// Enemies and other enemy bullets let it pass; the player, scenery and a player's bullet end it.
INSTANTIATE_TEST_SUITE_P(Combat, EnemyBulletContacts, ::testing::Values(
    BulletContact{"enemy", true, 0},
    BulletContact{"EnemyBullet", true, 0},
    BulletContact{"Player", false, 0},
    BulletContact{"scenery", false, 0},
    BulletContact{"PlayerBullet", false, 0}),
    testnames::by([](const BulletContact& c) { return testnames::join("hits", c.otherTag); }));

}  // namespace

}  // namespace bullet_test
}  // namespace
