/*
 * Checks the enemy aircraft and its scenery monitor in a small combat world stepped at a fixed
 * frame length, against values worked out by hand. A helper builds an aircraft with known limits,
 * and each test changes the few that it is about, often switching pursuit off so that the heading
 * holds while timers run. The aircraft finds the player through a static reference, and its shots
 * and missiles are counted as objects by template name. The last section calls the monitor's
 * trigger handler directly, so it needs no real collision.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "../combat/CombatTestWorld.h"
#include "opponents/EnemyAIMonitor.h"
#include "opponents/EnemyPlaneAI.h"

namespace {
namespace enemy_plane_aitest {

using combat_test::CombatWorld;
using engine::GameObject;
using engine::Quat;
using engine::Vec3;

namespace {

namespace math = engine::math;

// An enemy aircraft with the usual numbers: break-off at 10, firing band up to 100, leash 300,
// height band 5..200, three seconds of straight flight after a break-off.
EnemyPlaneAI* aircraft(CombatWorld& w, const Vec3& at, float speed = 0, bool guns = false) {
    GameObject* e = w.makeEnemy(EnemyType::F17, 100, at, true);
    auto* ai = e->getComponent<EnemyPlaneAI>();
    ai->speed = speed;
    ai->maximumLookAtDistance = 10;
    ai->minimumShotDistance = 100;
    ai->maxDistanceFromOrigem = 300;
    ai->minimumY = 5;
    ai->maximumY = 200;
    ai->timeBeforeSeekPlayer = 3;
    if (guns) {
        ai->bullet = w.tpl("Spark");   // a plain object that stays: count the shots
        // The guns are children of the aircraft, one unit to each side and one ahead in its own
        // space, so they turn with it.
        GameObject* left = w.world.createObject("LeftGun", &e->transform());
        left->transform().setLocalPosition({-1, 0, 1});
        GameObject* right = w.world.createObject("RightGun", &e->transform());
        right->transform().setLocalPosition({1, 0, 1});
        ai->leftGunPosition = &left->transform();
        ai->rightGunPosition = &right->transform();
    }
    return ai;
}

TEST(EnemyPlaneAI, FliesStraightUntilThePlayerExists) {
    CombatWorld w;
    // The reference is static and belongs to no single world, so it is cleared here to be sure
    // that this test has no player.
    PlayerPlaneControl::playerTransform.reset();
    EnemyPlaneAI* ai = aircraft(w, {0, 50, 0}, 10);
    w.step(60);
    EXPECT_NEAR(ai->transform().position().z, 10 * 60 * combat_test::kDt, 1e-3f);
    EXPECT_NEAR(ai->transform().position().x, 0, 1e-5f);
    EXPECT_FALSE(ai->playerTrans);
}

TEST(EnemyPlaneAI, MeasuresDistanceInTheXYPlaneOnly) {
    CombatWorld w;
    w.makePlayer({3, 54, 0});
    EnemyPlaneAI* ai = aircraft(w, {0, 50, 250});
    w.step();
    // The player is 3 away in x and 4 in y, which gives 5. With the 250 along z counted in, it
    // would be just over 250.
    EXPECT_NEAR(ai->distanceFromPlayer, 5, 1e-4f);
    EXPECT_FALSE(ai->canSeekPlayer) << "5 is within the break-off distance, whatever the z gap";
}

TEST(EnemyPlaneAI, SameXYFarAlongZBreaksOffAndTheLeashTurnsIt) {
    CombatWorld w;
    w.makePlayer({0, 50, 0});
    EnemyPlaneAI* ai = aircraft(w, {0, 50, 400});   // facing +z, away from the player
    w.step();
    EXPECT_EQ(ai->distanceFromPlayer, 0);
    // The distance of 0 calls for a break-off in this same frame, but z = 400 lies beyond the
    // leash of 300, and the leash has the last word.
    EXPECT_TRUE(ai->canSeekPlayer) << "the leash allows pursuit again";
    EXPECT_NEAR(glm::dot(ai->transform().forward(), Vec3{0, 0, -1}), 1, 1e-5f) << "snapped to face the player";
}

TEST(EnemyPlaneAI, PursuesBySlerpingTowardThePlayerByFrameTime) {
    CombatWorld w;
    w.makePlayer({100, 50, 100});
    EnemyPlaneAI* ai = aircraft(w, {0, 50, 0}, 0);
    Quat goal = math::lookRotation(Vec3{100, 0, 100});
    Quat before = ai->transform().rotation();
    w.step();
    // A slerp by a factor t covers the fraction t of the angle, so one frame turns 45 degrees
    // times the frame length.
    EXPECT_NEAR(math::angle(before, ai->transform().rotation()), math::angle(before, goal) * combat_test::kDt, 1e-2f);
    // Every frame closes the same fraction of what is left, so the turn never quite ends. After
    // ten seconds about e^-10 of the 45 degrees remains, some 0.002 degrees.
    w.run(10);
    EXPECT_NEAR(glm::dot(ai->transform().forward(), glm::normalize(Vec3{100, 0, 100})), 1, 1e-3f);
}

TEST(EnemyPlaneAI, BreaksOffInsideTheLookAtDistanceAndResumesLater) {
    CombatWorld w;
    w.makePlayer({4, 50, 0});
    EnemyPlaneAI* ai = aircraft(w, {0, 50, 0}, 0);
    w.step();
    ASSERT_FALSE(ai->canSeekPlayer);
    double brokeOff = w.world.time().time;
    // Move the player away: the aircraft still flies straight until the break-off time is up.
    PlayerPlaneControl::playerTransform->setPosition({60, 50, 60});
    Quat straight = ai->transform().rotation();
    // The limit of five seconds lets an aircraft that never resumes fail the test instead of
    // looping forever.
    while (!ai->canSeekPlayer && w.world.time().time < brokeOff + 5) {
        EXPECT_TRUE(math::approxEqual(ai->transform().rotation(), straight));
        w.step();
    }
    EXPECT_NEAR(w.world.time().time - brokeOff, 3, 1e-3);
    // The loop ends as soon as the flag is back, before any turn was made with it, so one more
    // frame is needed to see the pursuit.
    w.step();
    EXPECT_FALSE(math::approxEqual(ai->transform().rotation(), straight)) << "pursuit again";
    EXPECT_FALSE(ai->isInvoking("enableSeekPlayer")) << "the first call cancels the pile of calls";
}

TEST(EnemyPlaneAI, HeightBandClampsAndLevelsAtOnce) {
    struct Case {
        // Each y lies outside the band of 5 to 200. The pitch must drop to 0 while the yaw of 200
        // and the roll of 10 stay.
        float y, pitch, expectY;
    };
    for (Case c : {Case{260, -30, 200}, Case{1, 25, 5}}) {
        CombatWorld w;
        w.makePlayer({0, c.y, -200});
        EnemyPlaneAI* ai = aircraft(w, {0, c.y, 0});
        ai->transform().setEulerAngles({c.pitch, 200, 10});
        ai->canSeekPlayer = false;   // no pursuit turn this frame
        // The player shares the aircraft's x and y, so the measured distance is 0. A limit of -1
        // keeps that from counting as a break-off.
        ai->maximumLookAtDistance = -1;
        w.step();
        Vec3 e = ai->transform().eulerAngles();
        EXPECT_NEAR(ai->transform().position().y, c.expectY, 1e-4f);
        EXPECT_NEAR(e.x, 0, 1e-3f);
        EXPECT_NEAR(e.y, 200, 1e-3f);
        EXPECT_NEAR(e.z, 10, 1e-3f);
    }
}

TEST(EnemyPlaneAI, GunsFireEveryTwoSecondsOnlyInsideTheBand) {
    struct Case {
        // The offset is the whole distance, since both share y and z: 50 lies between 10 and 100,
        // 5 is too near and 150 too far. Each volley leaves two objects, so three volleys count as
        // 6.
        float offsetX;
        int volleysIn5s;
    };
    for (Case c : {Case{50, 3}, Case{5, 0}, Case{150, 0}}) {
        CombatWorld w;
        w.makePlayer({c.offsetX, 50, 0});
        EnemyPlaneAI* ai = aircraft(w, {0, 50, 0}, 0, true);
        ai->canSeekPlayer = false;   // hold the heading
        // The wait outlasts the five-second run, so a break-off at offset 5 cannot bring the
        // pursuit back during it.
        ai->timeBeforeSeekPlayer = 100;
        w.run(5);   // calls at 0, 2 and 4 s
        EXPECT_EQ(w.count("Spark"), 2 * c.volleysIn5s) << c.offsetX;
    }
}

TEST(EnemyPlaneAI, BulletsLeaveBothMuzzlesWithTheAircraftsRotation) {
    CombatWorld w;
    w.makePlayer({50, 50, 0});
    EnemyPlaneAI* ai = aircraft(w, {0, 50, 0}, 0, true);
    // A turned aircraft is needed here: at zero rotation, muzzle offsets applied along the world's
    // axes would give the same positions.
    ai->transform().setEulerAngles({0, 30, 0});
    ai->canSeekPlayer = false;
    ai->timeBeforeSeekPlayer = 100;
    for (int i = 0; i < 5 && w.count("Spark") == 0; ++i) w.step();
    std::vector<GameObject*> shots = w.named("Spark");
    ASSERT_EQ(shots.size(), 2u);
    Quat q = ai->transform().rotation();
    Vec3 left = ai->transform().position() + math::rotate(q, Vec3{-1, 0, 1});
    Vec3 right = ai->transform().position() + math::rotate(q, Vec3{1, 0, 1});
    // The left bullet is expected first, so both the order of firing and the order in which
    // named() lists the objects matter.
    EXPECT_NEAR(glm::length(shots[0]->transform().position() - left), 0, 1e-4f);
    EXPECT_NEAR(glm::length(shots[1]->transform().position() - right), 0, 1e-4f);
    for (GameObject* shot : shots) EXPECT_TRUE(math::approxEqual(shot->transform().rotation(), q));
}

TEST(EnemyPlaneAI, WithoutBothMuzzlesTheGunsStaySilent) {
    CombatWorld w;
    w.makePlayer({50, 50, 0});
    EnemyPlaneAI* ai = aircraft(w, {0, 50, 0}, 0, true);
    // The left gun and the bullet stay set and the player is inside the band, so one missing
    // muzzle must silence both guns.
    ai->rightGunPosition.reset();
    w.run(5);
    EXPECT_EQ(w.count("Spark"), 0);
}

TEST(EnemyPlaneAI, MissilePeriodIsZeroTenOrTwentySeconds) {
    std::set<int> seen;
    // The period depends on the world's seed, so several fixed seeds are tried. The number of
    // launches then tells the period: four for 10 seconds, two for 20 and one for 0.
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        CombatWorld w(seed);
        w.makePlayer({50, 50, 0});
        EnemyPlaneAI* ai = aircraft(w, {0, 50, 0});
        ai->seekerTemplate = w.tpl("Blast");   // any template: count the launches
        ai->canSeekPlayer = false;
        ai->timeBeforeSeekPlayer = 1000;
        w.run(9.9f);
        EXPECT_EQ(w.count("Blast"), 0) << "first call at 10 s";
        w.run(35.2f);   // up to 45.1 s: calls at 10, 20, 30, 40 (period 10), 10, 30 (20) or 10 (0)
        int n = w.count("Blast");
        EXPECT_TRUE(n == 1 || n == 2 || n == 4) << "seed " << seed << ": " << n;
        seen.insert(n);
    }
    EXPECT_EQ(seen.size(), 3u) << "each of the three periods comes up";
}

TEST(EnemyPlaneAI, MissileOutsideTheBandWaitsForTheNextPursuitFrame) {
    CombatWorld w(3);
    w.makePlayer({4, 50, 0});   // inside the break-off distance: no pursuit
    EnemyPlaneAI* ai = aircraft(w, {0, 50, 0});
    ai->seekerTemplate = w.tpl("Blast");
    ai->timeBeforeSeekPlayer = 1000;
    // This stops just after the first missile call at 10 seconds. With the player only 4 away the
    // missile is prepared but not launched.
    w.run(10.05f);
    EXPECT_TRUE(ai->missilePrepared);
    EXPECT_EQ(w.count("Blast"), 0);
    // Far beyond the band now: the first pursuit frame fires it anyway.
    PlayerPlaneControl::playerTransform->setPosition({250, 50, 0});
    // Pursuit is switched on by hand, because the wait of 1000 seconds would not end within the
    // test.
    ai->canSeekPlayer = true;
    w.step();
    EXPECT_FALSE(ai->missilePrepared);
    EXPECT_EQ(w.count("Blast"), 1);
}

TEST(EnemyPlaneAI, TowerNeverMovesAndFiresEverySecondMissileCall) {
    // Seeds where the tower's period comes out as 10 s fire at 20 and 40; 20 s at 30; 0 never.
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        CombatWorld w(seed);
        w.makePlayer({50, 50, 0});
        EnemyPlaneAI* tower = aircraft(w, {0, 0, 0}, 20, true);
        // The type changes before the first frame, so no frame is flown as a jet. The speed of 20,
        // the guns and a height below the band's 5 would move a jet or make it fire, so the
        // results below come from the tower type.
        tower->enemyType = EnemyType::communicationTower;
        tower->seekerTemplate = w.tpl("Blast");
        w.run(45.1f);
        EXPECT_EQ(tower->transform().position(), (Vec3{0, 0, 0}));
        EXPECT_EQ(tower->distanceFromPlayer, 0);
        EXPECT_EQ(w.count("Spark"), 0) << "a distance of 0 is never inside the band";
        int n = w.count("Blast");
        EXPECT_TRUE(n == 0 || n == 1 || n == 2) << "seed " << seed << ": " << n;
    }
}

TEST(EnemyPlaneAI, RangeMarksShowAndHideTheReticle) {
    CombatWorld w;
    w.makePlayer();
    EnemyPlaneAI* ai = aircraft(w, {0, 50, 0});
    GameObject* reticle = w.world.createObject("Reticle", &ai->transform());
    reticle->setActive(false);
    ai->playerFighterReticle = reticle;
    ai->isInRange();
    EXPECT_TRUE(ai->inRange);
    EXPECT_TRUE(reticle->activeSelf());
    ai->isOutOfRange();
    EXPECT_FALSE(ai->inRange);
    EXPECT_FALSE(reticle->activeSelf());
}

// --- scenery avoidance

struct AvoidRig {
    CombatWorld w;
    EnemyPlaneAI* ai;
    EnemyAIMonitor* monitor;
    engine::SphereCollider* rock;
    AvoidRig() {
        w.makePlayer({300, 50, 0});
        ai = aircraft(w, {0, 50, 0}, 12);
        GameObject* m = w.world.createObject("Monitor", &ai->transform());
        monitor = m->addComponent<EnemyAIMonitor>();
        monitor->enemyPlaneAI = ai;
        monitor->goUpSpeed = 6;
        // The rock stands 5000 units away, out of reach of the monitor. Tests hand its collider to
        // onTriggerEnter themselves and so choose the moment of contact.
        GameObject* r = w.makeTagged("Rock", "scenery", {0, 0, 5000});
        rock = r->addComponent<engine::SphereCollider>();
    }
};

TEST(EnemyAIMonitor, SceneryStartsAOneSecondClimb) {
    AvoidRig rig;
    rig.w.step();
    Vec3 p0 = rig.ai->transform().position();
    rig.monitor->onTriggerEnter(*rig.rock);
    EXPECT_TRUE(rig.ai->avoidingScenery);
    EXPECT_TRUE(rig.monitor->isActive);
    float pitch0 = rig.ai->transform().eulerAngles().x;
    rig.w.step();
    Vec3 p1 = rig.ai->transform().position();
    // Half speed along the (level) nose, plus the monitor's lift along world y.
    EXPECT_NEAR(p1.y - p0.y, 6 * combat_test::kDt, 1e-4f);
    EXPECT_NEAR(glm::length(Vec3{p1.x - p0.x, 0, p1.z - p0.z}), 12 * 0.5f * combat_test::kDt, 1e-4f);
    float pitch1 = rig.ai->transform().eulerAngles().x;
    // A rising nose means a falling pitch. deltaAngle takes the shortest signed difference, so the
    // result also holds when the angle goes from 0 to just under 360.
    EXPECT_NEAR(math::deltaAngle(pitch0, pitch1), -5 * combat_test::kDt, 1e-3f) << "the nose rises 5 degrees per second";
    rig.w.run(1.0f);
    EXPECT_FALSE(rig.ai->avoidingScenery);
    EXPECT_FALSE(rig.monitor->isActive);
}

TEST(EnemyAIMonitor, TwoContactsHalfASecondApartEndOneSecondAfterTheFirst) {
    AvoidRig rig;
    rig.w.step();
    rig.monitor->onTriggerEnter(*rig.rock);
    double first = rig.w.world.time().time;
    rig.w.run(0.5f);
    // The second contact must not start the second anew: the climb ends at 1.0 after the first
    // contact, not at 1.5.
    rig.monitor->onTriggerEnter(*rig.rock);
    while (rig.ai->avoidingScenery && rig.w.world.time().time < first + 3) rig.w.step();
    EXPECT_NEAR(rig.w.world.time().time - first, 1.0, 1e-3);
}

TEST(EnemyAIMonitor, IgnoresAnythingButScenery) {
    AvoidRig rig;
    // It is the same rock and the same collider, so only the tag can make the difference.
    rig.rock->gameObject().tag = "Player";
    rig.monitor->onTriggerEnter(*rig.rock);
    EXPECT_FALSE(rig.ai->avoidingScenery);
    EXPECT_FALSE(rig.monitor->isActive);
}

}  // namespace

}  // namespace enemy_plane_aitest
}  // namespace
