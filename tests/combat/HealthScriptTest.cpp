/*
 * Checks how contacts turn into damage, deaths, booked kills and camera shakes. Most tests build a
 * CombatWorld, hand a contact straight to the components with touch or collide, and then look at
 * health, effects and stored counters. Health, hit effects and machine-gun kills change during the
 * contact itself, while a death is processed by the next world step; what is asserted before and
 * after step() therefore differs on purpose. Scores are read from the world's settings and from
 * the ScoreController and SpawnPointController that a test adds before the kill.
 */
#include <gtest/gtest.h>

#include "CombatTestWorld.h"
#include "TestNames.h"
#include "cameras/Shake.h"
#include "combat/HealthScript.h"
#include "combat/SceneCollider.h"
#include "combat/Seeker.h"
#include "engine/core/Registry.h"
#include "opponents/SpawnPointController.h"
#include "progress/ScoreController.h"

namespace {
namespace health_script_test {

using combat_test::CombatWorld;
using engine::GameObject;

namespace {

// One contact and its immediate outcome. The two tags and the starting health are the input; the
// other fields are expected right after the contact, before any frame has run.
struct DamageCase {
    const char* ownTag;
    int health;
    const char* otherTag;
    int healthAfter;
    int smokes;            // small hit effects created
    int explosions;        // explosion effects created by the contact itself
    int machineGunKills;
};

class DamageTable : public ::testing::TestWithParam<DamageCase> {};

// The target is built as a complete enemy and then given the row's tag, so rows for the player and
// for untagged objects use the same components and differ by tag alone. No step follows the
// contact, so a target at zero or below is still there to be read.
TEST_P(DamageTable, TagOfWhatTouchesDecides) {
    const DamageCase& c = GetParam();
    CombatWorld w;
    // The static player references are shared by all worlds in the process, so makePlayer points
    // them at this world's jet. At z = -50 it stands clear of the target at the origin.
    w.makePlayer({0, 0, -50});
    GameObject* target = w.makeEnemy(EnemyType::F17, c.health);
    target->tag = c.ownTag;
    GameObject* other = w.makeTagged("Other", c.otherTag, {0, 0, 1});

    CombatWorld::touch(*target, *other);

    EXPECT_EQ(target->getComponent<HealthScript>()->health, c.healthAfter);
    EXPECT_EQ(w.count("Puff"), c.smokes);
    EXPECT_EQ(w.count("Blast"), c.explosions);
    EXPECT_EQ(w.pref("killedWithMachineGun"), c.machineGunKills);
}

// A seeker or a ram sets health to -1 whatever it was, while the other hits subtract: a
// PlayerBullet 10 from an enemy, an EnemyBullet 1 and a seekForPlayer 15 from the player. Nothing
// is clamped at zero, so 3 - 10 gives -7. A bullet that leaves an enemy at exactly 0 already
// counts as a machine-gun kill.
INSTANTIATE_TEST_SUITE_P(Combat, DamageTable, ::testing::Values(
    // an enemy
    DamageCase{"enemy", 100, "seeker", -1, 0, 0, 0},
    DamageCase{"enemy", 100, "PlayerBullet", 90, 1, 0, 0},
    DamageCase{"enemy", 10, "PlayerBullet", 0, 1, 0, 1},
    DamageCase{"enemy", 3, "PlayerBullet", -7, 1, 0, 1},
    DamageCase{"enemy", 100, "EnemyBullet", 100, 0, 0, 0},
    DamageCase{"enemy", 100, "seekForPlayer", 100, 0, 0, 0},
    DamageCase{"enemy", 100, "enemy", 100, 0, 0, 0},
    DamageCase{"enemy", 100, "scenery", 100, 0, 0, 0},
    // the player's jet
    DamageCase{"Player", 100, "enemy", -1, 0, 0, 0},
    DamageCase{"Player", 100, "EnemyBullet", 99, 1, 0, 0},
    DamageCase{"Player", 1, "EnemyBullet", 0, 1, 0, 0},
    DamageCase{"Player", 100, "seekForPlayer", 85, 0, 1, 0},
    DamageCase{"Player", 16, "seekForPlayer", 1, 0, 1, 0},
    DamageCase{"Player", 100, "PlayerBullet", 100, 0, 0, 0},
    DamageCase{"Player", 100, "seeker", 100, 0, 0, 0},
    DamageCase{"Player", 100, "scenery", 100, 0, 0, 0},
    // neither: no damage at all
    DamageCase{"Untagged", 100, "PlayerBullet", 100, 0, 0, 0},
    DamageCase{"Untagged", 100, "seeker", 100, 0, 0, 0},
    DamageCase{"Untagged", 100, "EnemyBullet", 100, 0, 0, 0}),
    testnames::by([](const DamageCase& c) { return testnames::join(c.ownTag, c.health, "hitBy", c.otherTag); }));

// The jet is pitched and turned first, so a blast that copied its rotation would fail the identity
// check; only the position is taken over.
TEST(HealthScript, MissileHitOnThePlayerExplodesWithoutRotation) {
    CombatWorld w;
    PlayerPlaneControl* player = w.makePlayer({5, 6, 7});
    player->transform().setEulerAngles({10, 40, 0});
    GameObject* missile = w.makeTagged("Missile", "seekForPlayer");
    CombatWorld::touch(player->gameObject(), *missile);
    ASSERT_EQ(w.count("Blast"), 1);
    GameObject* blast = w.named("Blast")[0];
    EXPECT_EQ(blast->transform().position(), (engine::Vec3{5, 6, 7}));
    EXPECT_TRUE(engine::math::approxEqual(blast->transform().rotation(), engine::math::identity()));
}

// The counterpart to the missile's blast: a quarter turn of the enemy has to show up in the smoke.
TEST(HealthScript, BulletSmokeTakesTheObjectsRotation) {
    CombatWorld w;
    w.makePlayer({0, 0, -50});
    GameObject* enemy = w.makeEnemy(EnemyType::F17, 100, {1, 2, 3});
    enemy->transform().setEulerAngles({0, 90, 0});
    CombatWorld::touch(*enemy, *w.makeTagged("Bullet", "PlayerBullet"));
    ASSERT_EQ(w.count("Puff"), 1);
    EXPECT_TRUE(engine::math::approxEqual(w.named("Puff")[0]->transform().rotation(), enemy->transform().rotation()));
}

TEST(HealthScript, NoSmokeTemplateSkipsTheHitEffect) {
    CombatWorld w;
    w.makePlayer({0, 0, -50});
    GameObject* enemy = w.makeEnemy(EnemyType::F17, 100);
    // An empty template reference is a valid setting: the effect is left out, but the damage of 10
    // still applies.
    enemy->getComponent<HealthScript>()->smoke = {};
    CombatWorld::touch(*enemy, *w.makeTagged("Bullet", "PlayerBullet"));
    EXPECT_EQ(enemy->getComponent<HealthScript>()->health, 90);
    EXPECT_EQ(w.count("Puff"), 0);
}

// 15 falls to 5, which is no kill, and then to -5, which is. The kill is judged by the health each
// bullet leaves behind.
TEST(HealthScript, TwoBulletsInOneStepCountTheKillOnce) {
    CombatWorld w;
    w.makePlayer({0, 0, -50});
    GameObject* enemy = w.makeEnemy(EnemyType::F17, 15);
    GameObject* bullet = w.makeTagged("Bullet", "PlayerBullet");
    CombatWorld::touch(*enemy, *bullet);
    EXPECT_EQ(w.pref("killedWithMachineGun"), 0);
    CombatWorld::touch(*enemy, *bullet);
    EXPECT_EQ(enemy->getComponent<HealthScript>()->health, -5);
    EXPECT_EQ(w.pref("killedWithMachineGun"), 1);
}

// The missile sets health to -1 and the bullet takes it to -11. What counts is that health is at
// or below zero after the bullet, not which hit brought it there.
TEST(HealthScript, MissileThenBulletInOneStepCountsTheBulletAsAMachineGunKill) {
    CombatWorld w;
    w.makePlayer({0, 0, -50});
    GameObject* enemy = w.makeEnemy(EnemyType::F17, 100);
    CombatWorld::touch(*enemy, *w.makeTagged("Missile", "seeker"));
    CombatWorld::touch(*enemy, *w.makeTagged("Bullet", "PlayerBullet"));
    EXPECT_EQ(enemy->getComponent<HealthScript>()->health, -11);
    EXPECT_EQ(w.pref("killedWithMachineGun"), 1);
}

// No step runs between the contacts, so the dead enemy is still present and health goes 0, -10,
// -20. Each of the three bullets finds it at or below zero afterwards and adds one.
TEST(HealthScript, EveryKillingBulletCountsUntilTheWreckIsGone) {
    CombatWorld w;
    w.makePlayer({0, 0, -50});
    GameObject* enemy = w.makeEnemy(EnemyType::F17, 10);
    GameObject* bullet = w.makeTagged("Bullet", "PlayerBullet");
    CombatWorld::touch(*enemy, *bullet);
    CombatWorld::touch(*enemy, *bullet);
    CombatWorld::touch(*enemy, *bullet);
    EXPECT_EQ(w.pref("killedWithMachineGun"), 3);
}

// --- kill booking

struct KillCase {
    EnemyType type;
    const char* counter;   // nullptr: none
    int xp;
};

class KillBooking : public ::testing::TestWithParam<KillCase> {};

// Follows one missile kill from the contact to its booking in the next frame: the counter of its
// kind, the total, the XP, the best XP, and the place it frees under the wave limit.
TEST_P(KillBooking, CountersXpAndWaveCount) {
    const KillCase& c = GetParam();
    CombatWorld w;
    w.makePlayer({0, 0, -50});
    auto* score = w.world.createObject("Score")->addComponent<ScoreController>();
    auto* waves = w.world.createObject("Waves")->addComponent<SpawnPointController>();
    // Switched off so that its own frame work stays out of the test and the count of 4 should move
    // only through the kill.
    waves->setEnabled(false);
    waves->totalEnemyNumber = 4;
    // Starting from 7 shows that the kill adds to the stored number; from an empty store, adding
    // one and writing 1 would look alike.
    w.world.prefs().setInt("destroy20Enemies", 7);

    GameObject* enemy = w.makeEnemy(c.type, 100, {3, 4, 5});
    // The Ref turns false once the object is destroyed, which the raw pointer cannot tell, so
    // enemy must not be used after the step.
    engine::Ref<GameObject> alive(enemy);
    CombatWorld::touch(*enemy, *w.makeTagged("Missile", "seeker"));
    EXPECT_EQ(w.count("Blast"), 0) << "death is processed by the next frame step";
    w.step();

    EXPECT_FALSE(alive) << "a dead enemy is destroyed";
    // All four counters are read for every kind, so a kill booked under the wrong one fails as
    // well. For the tower, counter is null and all four must stay 0.
    for (const char* key : {"helicopterCount", "f117Count", "f17Count", "s37Count"})
        EXPECT_EQ(w.pref(key), c.counter && std::string(key) == c.counter ? 1 : 0) << key;
    EXPECT_EQ(w.pref("destroy20Enemies"), 8);
    EXPECT_EQ(score->xpCount, c.xp);
    // Nothing was stored as the best before, so it reads as 0 and the first XP earned becomes the
    // best.
    EXPECT_EQ(w.pref("bestXpCount"), c.xp);
    EXPECT_EQ(waves->totalEnemyNumber, 3);
    ASSERT_EQ(w.count("Blast"), 1);
    EXPECT_EQ(w.named("Blast")[0]->transform().position(), (engine::Vec3{3, 4, 5}));

    // Further frames would show a second booking if the death were processed again.
    w.step(3);
    EXPECT_EQ(w.pref("destroy20Enemies"), 8) << "an enemy dies once";
}

// The tower has no counter of its own and earns no XP, yet it still raises destroy20Enemies and
// lowers the wave count like the others.
INSTANTIATE_TEST_SUITE_P(Combat, KillBooking, ::testing::Values(
    KillCase{EnemyType::helicopter, "helicopterCount", 5},
    KillCase{EnemyType::F117, "f117Count", 20},
    KillCase{EnemyType::F17, "f17Count", 15},
    KillCase{EnemyType::S37, "s37Count", 10},
    KillCase{EnemyType::communicationTower, nullptr, 0}),
    testnames::by([](const KillCase& c) { for (const auto& [name, value] : engine::enumInfoOf<EnemyType>().values) if (value == static_cast<int>(c.type)) return name; return std::string("unnamed"); }));

// 20 + 5 + 10 = 35 beats the stored 30. No two of these kills add up to more than 30, so in
// whatever order they are processed, only the last one can lift the best.
TEST(HealthScript, KillsInOneFrameAddUpAndLiftTheBestOnlyAboveIt) {
    CombatWorld w;
    w.makePlayer({0, 0, -50});
    auto* score = w.world.createObject("Score")->addComponent<ScoreController>();
    w.world.prefs().setInt("bestXpCount", 30);
    for (EnemyType t : {EnemyType::F117, EnemyType::helicopter, EnemyType::S37}) {
        GameObject* e = w.makeEnemy(t, 10);
        CombatWorld::touch(*e, *w.makeTagged("Bullet", "PlayerBullet"));
    }
    w.step();
    EXPECT_EQ(score->xpCount, 35);
    EXPECT_EQ(w.pref("bestXpCount"), 35);
    EXPECT_EQ(w.pref("destroy20Enemies"), 3);
    EXPECT_EQ(w.pref("killedWithMachineGun"), 3);
    EXPECT_EQ(w.count("Blast"), 3);
}

// A ram removes the enemy by a path that books nothing: no counter, no XP, no explosion of its
// own. The player, set to -1 by the same contact, dies the usual way in the following step.
TEST(HealthScript, RammedEnemyVanishesWithoutScore) {
    CombatWorld w;
    PlayerPlaneControl* player = w.makePlayer();
    auto* score = w.world.createObject("Score")->addComponent<ScoreController>();
    auto* waves = w.world.createObject("Waves")->addComponent<SpawnPointController>();
    waves->setEnabled(false);
    waves->totalEnemyNumber = 2;
    GameObject* enemy = w.makeEnemy(EnemyType::S37, 100);
    engine::Ref<GameObject> alive(enemy);

    // Both sides have to hear of the contact, since the ram is expected to end both the enemy and
    // the player.
    CombatWorld::collide(*enemy, player->gameObject());
    EXPECT_EQ(player->healthScript->health, -1);
    w.step();

    EXPECT_FALSE(alive);
    EXPECT_EQ(w.pref("s37Count"), 0);
    EXPECT_EQ(w.pref("destroy20Enemies"), 0);
    EXPECT_EQ(score->xpCount, 0);
    EXPECT_EQ(waves->totalEnemyNumber, 2) << "a rammed enemy keeps its place under the limit";
    EXPECT_FALSE(player->gameObject().activeSelf()) << "the player dies of the ram at its next frame step";
    EXPECT_EQ(w.count("Blast"), 1) << "only the player's jet explodes";
}

// The tag alone makes the bullet hurt the target, 5 - 10 = -5, but without an EnemyPlaneAI there
// is no enemy type to book. It still explodes, and is then switched off rather than destroyed, as
// the player's jet is.
TEST(HealthScript, ObjectWithoutEnemyBehaviourIsDeactivatedNotScored) {
    CombatWorld w;
    w.makePlayer({0, 0, -50});
    GameObject* target = w.makeTagged("Target", "enemy", {1, 1, 1});
    auto* h = target->addComponent<HealthScript>();
    h->explosionFXTemplate = w.tpl("Blast");
    h->health = 5;
    CombatWorld::touch(*target, *w.makeTagged("Bullet", "PlayerBullet"));
    w.step();
    EXPECT_TRUE(target->isAlive());
    EXPECT_FALSE(target->activeSelf());
    EXPECT_EQ(w.pref("destroy20Enemies"), 0);
    EXPECT_EQ(w.count("Blast"), 1);
}

// Zero already means dead: 1 - 1 = 0 is enough. The jet remains as an inactive object, so pointers
// to it stay usable, and the five extra frames show that its explosion is not repeated.
TEST(HealthScript, DeadPlayerStaysInTheSceneInactiveAndExplodesOnce) {
    CombatWorld w;
    PlayerPlaneControl* player = w.makePlayer({0, 2, 0}, 1);
    CombatWorld::touch(player->gameObject(), *w.makeTagged("Bullet", "EnemyBullet"));
    EXPECT_EQ(player->healthScript->health, 0);
    w.step();
    EXPECT_FALSE(player->gameObject().activeSelf());
    EXPECT_TRUE(player->gameObject().isAlive());
    w.step(5);
    EXPECT_EQ(w.count("Blast"), 1);
}

// --- scenery

TEST(SceneCollider, KillsThePlayerWhateverItsArmour) {
    CombatWorld w;
    // Ten times the usual health, so a fixed amount of damage would hardly pass; scenery has to
    // set health to -1 outright.
    PlayerPlaneControl* player = w.makePlayer({0, 0, 0}, 1000);
    GameObject* ground = w.makeTagged("Ground", "scenery");
    ground->addComponent<SceneCollider>();
    CombatWorld::collide(*ground, player->gameObject());
    EXPECT_EQ(player->healthScript->health, -1);
    w.step();
    EXPECT_FALSE(player->gameObject().activeSelf());
}

TEST(SceneCollider, StopsThePlayersMissileWithOneSmoke) {
    CombatWorld w;
    w.makePlayer({0, 0, -50});
    GameObject* ground = w.makeTagged("Ground", "scenery");
    ground->addComponent<SceneCollider>();
    GameObject* missile = w.world.instantiate(*w.tpl("Dart"), {0, 0, 0}, engine::math::identity());
    engine::Ref<GameObject> alive(missile);
    // The ground tells the missile to go, and the missile sees the ground itself.
    CombatWorld::collide(*ground, *missile);
    w.step();
    EXPECT_FALSE(alive);
    // Both sides react to the contact, yet only one smoke may appear.
    EXPECT_EQ(w.count("Puff"), 1);
}

// Only the ground's side of each contact is delivered, so whatever happens comes from the
// SceneCollider and not from the other object.
TEST(SceneCollider, IgnoresEverythingElse) {
    CombatWorld w;
    PlayerPlaneControl* player = w.makePlayer({0, 0, -50});
    GameObject* ground = w.makeTagged("Ground", "scenery");
    ground->addComponent<SceneCollider>();
    for (const char* tag : {"enemy", "PlayerBullet", "EnemyBullet", "seekForPlayer"}) {
        GameObject* other = w.makeTagged("Other", tag);
        CombatWorld::touch(*ground, *other);
    }
    // The jet takes part in none of these contacts; its health would reveal a collider that kills
    // the player without looking at the tag.
    EXPECT_EQ(player->healthScript->health, 100);
    EXPECT_EQ(w.count("Puff"), 0);
}

// --- the camera shake the game starts on missile hits and on the end of the player's jet

struct ShakeRig {
    Shake* shake;
    // Adds a camera whose shake lasts half a second. The object belongs to the world passed in, so
    // the rig must not be used after that world is gone.
    explicit ShakeRig(CombatWorld& w) {
        shake = w.world.createObject("Main Camera")->addComponent<Shake>();
        shake->shakingTime = 0.5f;
        shake->shakeOnY = 0.3f;
    }
};

// The first step shows that the camera is at rest before the hit. The shake then begins within the
// contact itself, without waiting for a frame.
TEST(HealthScript, MissileHitOnThePlayerShakesTheCamera) {
    CombatWorld w;
    PlayerPlaneControl* player = w.makePlayer();
    ShakeRig rig(w);
    w.step();
    EXPECT_FALSE(rig.shake->shakeEnabled);
    CombatWorld::touch(player->gameObject(), *w.makeTagged("Missile", "seekForPlayer"));
    EXPECT_TRUE(rig.shake->shakeEnabled);
    // 0.6 s is about six frames more than the shake's 0.5 s, enough for it to have ended.
    w.run(0.6f);
    EXPECT_FALSE(rig.shake->shakeEnabled);
}

// The bullet comes first and gets a frame of its own, so the shake found at the end can only stem
// from the crash.
TEST(HealthScript, BulletHitsDoNotShakeButACrashDoes) {
    CombatWorld w;
    PlayerPlaneControl* player = w.makePlayer();
    ShakeRig rig(w);
    w.step();
    CombatWorld::touch(player->gameObject(), *w.makeTagged("Bullet", "EnemyBullet"));
    w.step();
    EXPECT_FALSE(rig.shake->shakeEnabled);
    GameObject* ground = w.makeTagged("Ground", "scenery");
    ground->addComponent<SceneCollider>();
    CombatWorld::collide(*ground, player->gameObject());
    w.step();
    EXPECT_FALSE(player->gameObject().activeSelf());
    EXPECT_TRUE(rig.shake->shakeEnabled);
}

// The same kind of death as in the booking tests, with a camera present: it takes a hit on the
// player or the player's end to shake it.
TEST(HealthScript, EnemyDeathsDoNotShake) {
    CombatWorld w;
    w.makePlayer({0, 0, -50});
    ShakeRig rig(w);
    GameObject* enemy = w.makeEnemy(EnemyType::F117, 10);
    CombatWorld::touch(*enemy, *w.makeTagged("Missile", "seeker"));
    w.step();
    EXPECT_FALSE(rig.shake->shakeEnabled);
}

}  // namespace

}  // namespace health_script_test
}  // namespace
