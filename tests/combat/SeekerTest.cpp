/*
 * Checks how a Seeker steers a launched missile: which target it takes, when it starts to turn,
 * when it gives up, what destroys it and how long it lives. Each test builds its own CombatWorld,
 * adds a player, launches a missile from a template, advances the world and reads the missile's
 * transform or Seeker fields. A "Dart" gets its target from a ReticleController, while a "RedDart"
 * goes for the player. The lock has to be set up before the missile's first step, because the
 * target is read at the start.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CombatTestWorld.h"
#include "TestNames.h"
#include "combat/ReticleController.h"
#include "combat/Seeker.h"

namespace {
namespace seeker_test {

using combat_test::CombatWorld;
using engine::GameObject;
using engine::Quat;
using engine::Ref;
using engine::Vec3;

namespace {

namespace math = engine::math;

// Yaw 0 points along +z and yaw 90 along +x, the same sense as the yaw given to launch(). For
// example, bearing(350, 300) is about (-52, 0, 295), a little left of north.
Vec3 bearing(float yawDegrees, float distance) {
    return Vec3{std::sin(yawDegrees * math::kDeg2Rad), 0, std::cos(yawDegrees * math::kDeg2Rad)} * distance;
}

// A lock controller that holds `target` as locked without running its own search.
ReticleController* lockOn(CombatWorld& w, GameObject* target) {
    auto* lock = w.world.createObject("Lock")->addComponent<ReticleController>();
    // Switched off so that its own updates can neither replace nor drop the target set by hand
    // below.
    lock->setEnabled(false);
    lock->target = target;
    // With a null target the controller still exists but holds no lock, which is the case of a
    // missile fired without one.
    lock->targetLocked = target != nullptr;
    return lock;
}

// The yaw is in degrees. The missile does not run until the next step, so a test can still change
// its fields after this returns.
GameObject* launch(CombatWorld& w, const char* tpl, const Vec3& at, float yaw) {
    return w.world.instantiate(*w.tpl(tpl), at, math::euler(0, yaw, 0));
}

TEST(Seeker, WithoutALockFliesStraightForItsWholeLife) {
    CombatWorld w;
    w.makePlayer({0, 0, -100});
    // The enemy stands 45 degrees to the right but is not locked, so any sideways drift would mean
    // the missile had found a target on its own.
    GameObject* enemy = w.makeEnemy(EnemyType::F17, 100, {50, 0, 50});
    lockOn(w, nullptr);
    GameObject* m = launch(w, "Dart", {0, 0, 0}, 0);
    (void)enemy;
    w.run(2);
    EXPECT_NEAR(m->transform().position().x, 0, 1e-4f);
    EXPECT_GT(m->transform().position().z, 30);
    EXPECT_FALSE(m->getComponent<Seeker>()->targetPlane);
}

TEST(Seeker, TakesTheLockedTargetAtLaunchAndHomesAfterAShortStraightRun) {
    CombatWorld w;
    w.makePlayer({0, 0, -100});
    GameObject* enemy = w.makeEnemy(EnemyType::F17, 100, {60, 0, 60});
    ReticleController* lock = lockOn(w, enemy);
    GameObject* m = launch(w, "Dart", {0, 0, 0}, 0);
    auto* seeker = m->getComponent<Seeker>();
    w.step();
    // A lock lost after launch changes nothing: the target was read at the start.
    lock->targetLocked = false;
    lock->target.reset();
    EXPECT_EQ(seeker->target.get(), enemy);
    EXPECT_FALSE(seeker->targetPlane);
    // One frame of 1/60 s plus 0.03 s is about 0.047 s, just short of the 0.05 s straight run; the
    // 0.05 s run further down carries it past.
    w.run(0.03f);
    EXPECT_FALSE(seeker->targetPlane) << "straight for the first 0.05 s";
    EXPECT_NEAR(m->transform().position().x, 0, 1e-4f);
    w.run(0.05f);
    EXPECT_EQ(seeker->targetPlane.get(), enemy);
    w.step();
    EXPECT_GT(m->transform().position().x, 0) << "turning toward the target";
}

TEST(Seeker, TurnsTowardAnEnemyByFrameTimeTimesLookingSpeed) {
    CombatWorld w;
    w.makePlayer({0, 0, -100});
    GameObject* enemy = w.makeEnemy(EnemyType::F17, 100, {100, 0, 100});
    lockOn(w, enemy);
    GameObject* m = launch(w, "Dart", {0, 0, 0}, 0);
    w.run(0.1f);
    auto* seeker = m->getComponent<Seeker>();
    ASSERT_TRUE(seeker->targetPlane);
    // Both rotations are taken before the step, because the step changes the missile's heading and
    // position.
    Quat before = m->transform().rotation();
    Quat goal = math::lookRotation(enemy->transform().position() - m->transform().position());
    w.step();
    // Slerp by dt * lookingSpeed = 1/60 * 10 of the way per frame.
    float moved = math::angle(before, m->transform().rotation());
    // 10/60 is one sixth: with 30 degrees left to turn, one frame turns 5.
    EXPECT_NEAR(moved, math::angle(before, goal) / 6, 0.05f);
}

TEST(Seeker, MissileFiredAtThePlayerSnapsOntoItEveryFrame) {
    CombatWorld w;
    PlayerPlaneControl* player = w.makePlayer({20, 10, 80});
    GameObject* m = launch(w, "RedDart", {0, 0, 0}, 0);
    w.run(0.1f);
    auto* seeker = m->getComponent<Seeker>();
    EXPECT_EQ(seeker->targetPlane.get(), &player->gameObject());
    Vec3 toPlayer = glm::normalize(player->transform().position() - m->transform().position());
    Vec3 fwd = m->transform().forward();
    // The dot product of two unit vectors is 1 when they point the same way. A gradual turn like
    // the Dart's would still lag behind here.
    EXPECT_NEAR(glm::dot(fwd, toPlayer), 1, 1e-4f);
}

TEST(Seeker, MissileFiredAtThePlayerFliesStraightWhileThePlayerIsInactive) {
    CombatWorld w;
    PlayerPlaneControl* player = w.makePlayer({0, 0, 80});
    GameObject* m = launch(w, "RedDart", {0, 0, 0}, 0);
    w.run(0.1f);
    player->gameObject().setActive(false);
    // The player is moved well to the right while inactive, so a missile that still followed it
    // would have to turn.
    player->transform().setPosition({80, 0, 80});
    Quat before = m->transform().rotation();
    w.step(10);
    EXPECT_TRUE(math::approxEqual(before, m->transform().rotation()));
}

// --- the 90-degree yaw rule, on the turn since launch wrapped into [-180, 180]

struct YawCase {
    float launchYaw;
    float nowYaw;
    // Whether targetPlane is still set one step after the launch yaw is replaced.
    bool keepsLock;
};

class YawRule : public ::testing::TestWithParam<YawCase> {};

TEST_P(YawRule, ComparesTheWrappedTurnSinceLaunch) {
    const YawCase& c = GetParam();
    CombatWorld w;
    w.makePlayer({0, 0, -100});
    // The target lies straight along the current heading, so the homing step itself does not turn.
    GameObject* enemy = w.makeEnemy(EnemyType::F17, 100, bearing(c.nowYaw, 200));
    lockOn(w, enemy);
    GameObject* m = launch(w, "Dart", {0, 0, 0}, c.nowYaw);
    auto* seeker = m->getComponent<Seeker>();
    w.run(0.1f);
    ASSERT_TRUE(seeker->targetPlane) << "the rule must be exercised with the stored launch yaw";
    // Replaced once the target is held, so the next step is the first to compare against it. The
    // turn is then exactly nowYaw minus launchYaw, wrapped: 350 to 79 gives -271, which wraps to
    // 89 and keeps the lock.
    seeker->startRotatioY = c.launchYaw;
    w.step();
    EXPECT_EQ(static_cast<bool>(seeker->targetPlane), c.keepsLock) << c.launchYaw << " -> " << c.nowYaw;
}

// The pairs sit just either side of 90 degrees in both directions: 10 to 95 is 85, 10 to 101 is
// 91, 180 to 91 is -89 and 180 to 89 is -91. The cases across north would fail on a plain
// difference, since 5 to 355 would count as 350. Exactly 90 is not covered.
INSTANTIATE_TEST_SUITE_P(Combat, YawRule, ::testing::Values(
    YawCase{10, 95, true},
    YawCase{10, 101, false},
    YawCase{180, 91, true},
    YawCase{180, 89, false},
    YawCase{0.5f, 359.9f, true},   // fired near north at a target a little to the left
    YawCase{5, 355, true},         // a small left turn across north is 10 degrees
    YawCase{350, 10, true},        // and the other way 20
    YawCase{350, 79, true},        // 89 degrees right, across north
    YawCase{350, 81, false},       // 91
    YawCase{20, 291, true},        // 89 degrees left, across north
    YawCase{20, 289, false},       // 91
    YawCase{300, 220, true},
    YawCase{0, 80, true}),
    testnames::by([](const YawCase& c) { return testnames::join("launched", c.launchYaw, "now", c.nowYaw); }));

TEST(Seeker, LockOnceLostNeverComesBack) {
    CombatWorld w;
    w.makePlayer({0, 0, -100});
    GameObject* enemy = w.makeEnemy(EnemyType::F17, 100, bearing(0, 200));
    lockOn(w, enemy);
    GameObject* m = launch(w, "Dart", {0, 0, 0}, 0);
    auto* seeker = m->getComponent<Seeker>();
    w.run(0.1f);
    // The missile heads along yaw 0, so the turn becomes -200, wrapped to 160, and the lock goes.
    // Setting it back to 0 makes the turn legal again, which must not revive the target.
    seeker->startRotatioY = 200;
    w.step();
    ASSERT_FALSE(seeker->targetPlane);
    seeker->startRotatioY = 0;
    w.step(30);
    EXPECT_FALSE(seeker->targetPlane);
}

TEST(Seeker, MissileAtThePlayerAcrossNorthKeepsHoming) {
    CombatWorld w;
    PlayerPlaneControl* player = w.makePlayer(bearing(350, 300));
    GameObject* m = launch(w, "RedDart", {0, 0, 0}, 10);
    auto* seeker = m->getComponent<Seeker>();
    w.run(0.1f);
    EXPECT_TRUE(seeker->targetPlane) << "launch yaw 10 and bearing 350 are 20 degrees apart";
    EXPECT_NEAR(m->transform().eulerAngles().y, 350, 0.5f) << "it turned onto the player";
    // The bearing is measured from the origin but the missile has already flown a little way,
    // hence the wider tolerance of 2 degrees.
    player->transform().setPosition(bearing(20, 300));
    w.step(2);
    EXPECT_NEAR(m->transform().eulerAngles().y, 20, 2.0f) << "and follows it back across north";
}

TEST(Seeker, MissileAtThePlayerGivesUpOnceThePlayerIsPastNinetyDegrees) {
    CombatWorld w;
    PlayerPlaneControl* player = w.makePlayer(bearing(70, 300));
    GameObject* m = launch(w, "RedDart", {0, 0, 0}, 350);
    auto* seeker = m->getComponent<Seeker>();
    w.run(0.1f);
    ASSERT_TRUE(seeker->targetPlane) << "80 degrees right of the launch heading, across north";
    // The missile first turns onto the player and then drops it in the same frame, so its final
    // heading is 100 and not 70.
    player->transform().setPosition(bearing(100, 300));
    w.step();
    EXPECT_FALSE(seeker->targetPlane) << "110 degrees from the launch heading";
    const float yaw = m->transform().eulerAngles().y;
    EXPECT_NEAR(yaw, 100, 0.5f) << "it turned onto the player in that frame";
    // Bearing 40 is only 50 degrees from the launch heading, so a missile that could take its
    // target back would turn here.
    player->transform().setPosition(bearing(40, 300));
    w.step(20);
    EXPECT_NEAR(m->transform().eulerAngles().y, yaw, 1e-3f) << "and flies that bearing from then on";
}

// --- contacts

struct MissileContact {
    const char* tpl;
    const char* otherTag;
    // Whether the missile still exists after the contact; smokes is the number of "Puff" objects
    // then in the world.
    bool survives;
    int smokes;
};

class MissileContacts : public ::testing::TestWithParam<MissileContact> {};

TEST_P(MissileContacts, ByTag) {
    const MissileContact& c = GetParam();
    CombatWorld w;
    w.makePlayer({0, 50, -100});
    // A Ref turns false when its object is destroyed, so it can be tested afterwards where a raw
    // pointer could not.
    Ref<GameObject> m(launch(w, c.tpl, {0, 0, 0}, 0));
    w.step();
    CombatWorld::touch(*m, *w.makeTagged("Other", c.otherTag));
    w.step();
    EXPECT_EQ(static_cast<bool>(m), c.survives) << c.tpl << " / " << c.otherTag;
    EXPECT_EQ(w.count("Puff"), c.smokes) << c.tpl << " / " << c.otherTag;
}

// Scenery destroys either missile and leaves one puff. The side a missile is meant for destroys it
// without a puff, and the other tags listed leave it flying.
INSTANTIATE_TEST_SUITE_P(Combat, MissileContacts, ::testing::Values(
    MissileContact{"Dart", "scenery", false, 1},
    MissileContact{"Dart", "enemy", false, 0},
    MissileContact{"Dart", "Player", true, 0},
    MissileContact{"Dart", "PlayerBullet", true, 0},
    MissileContact{"Dart", "EnemyBullet", true, 0},
    MissileContact{"RedDart", "scenery", false, 1},
    MissileContact{"RedDart", "Player", false, 0},
    MissileContact{"RedDart", "enemy", true, 0},
    MissileContact{"RedDart", "EnemyBullet", true, 0}),
    testnames::by([](const MissileContact& c) { return testnames::join(c.tpl, "hits", c.otherTag); }));

TEST(Seeker, LivesItsWholeSecondsOfLifetime) {
    CombatWorld w;
    w.makePlayer({0, 50, -100});
    GameObject* m = launch(w, "Dart", {0, 0, 0}, 0);
    // Set before the first step. The first check comes about 2.92 s after launch and the second
    // about 3.12 s, either side of the 3 s limit.
    m->getComponent<Seeker>()->lifetime = 3;
    Ref<GameObject> alive(m);
    w.step();
    w.run(2.9f);
    EXPECT_TRUE(alive);
    w.run(0.2f);
    EXPECT_FALSE(alive);
}

}  // namespace

}  // namespace seeker_test
}  // namespace
