// Ground air-defence sites: the launch period and its log line, launches in turn across engagements,
// the head that turns only while the player is inside, the trigger volume, and a missing target.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "PickupTestWorld.h"
#include "combat/Seeker.h"
#include "engine/physics/Collider.h"
#include "opponents/GroundAir.h"

namespace {
namespace ground_air_test {

using engine::GameObject;
using engine::Vec3;
using world_test::TestWorld;

namespace {

// A site built by code with the real missile fired at the player; launch point i stands at
// x = 100 * i (far apart, so a missile's start tells which point launched it), facing +z.
struct SiteRig {
    // Declared first so that it is built before everything the constructor body creates in it and
    // outlives the lists of pointers below.
    TestWorld w;
    GroundAir* site = nullptr;
    GameObject* head = nullptr;
    std::vector<GameObject*> points;

    // Everything is wired before any frame runs. The tests take the first step themselves, and
    // values the site picks at its start, such as launchPeriod, can be read only after it.
    SiteRig(std::uint64_t seed, int pointCount, const std::string& targetName = "Player") : w(seed) {
        w.makePlayer({0, 60, 300});
        GameObject* root = w.world.createObject("Site");
        head = w.world.createObject("Head", &root->transform());
        head->transform().setPosition({0, 4, 0});
        for (int i = 0; i < pointCount; ++i) {
            GameObject* p = w.world.createObject("Launch " + std::to_string(i), &root->transform());
            p->transform().setPosition({100.0f * i, 4, 2});
            points.push_back(p);
        }
        site = root->addComponent<GroundAir>();
        site->head = &head->transform();
        site->targetName = targetName;
        site->seekerPlayer = w.tpl("EnemyMissile");
        for (GameObject* p : points) site->listOfSpawnPoints.emplace_back(&p->transform());
        recordLaunches();
    }

    // The component pointer is dereferenced without a check, so this relies on makePlayer having
    // given the player a collider.
    engine::Collider& playerCollider() const { return *w.player->gameObject().getComponent<engine::Collider>(); }
    // enter and leave call the trigger handlers directly, wherever the jet happens to be. That
    // lets a test choose the exact moment of entry without flying through a volume.
    void enter() { site->onTriggerEnter(playerCollider()); }
    void leave() { site->onTriggerExit(playerCollider()); }

    // Missiles fired so far, by the launch point each was created at, in order.
    std::vector<int> fired;
    // The hook captures this, so the rig has to stay at the address where it was built. Objects
    // that come with a scene are skipped. For the others, x divided by 100 and rounded gives the
    // launch point: a missile created at x = 200 is recorded as 2.
    void recordLaunches() {
        w.world.hooks.beforeAwake = [this](const std::vector<GameObject*>& created, bool fromScene) {
            if (fromScene) return;
            for (GameObject* o : created)
                if (o->name == "EnemyMissile") fired.push_back(static_cast<int>(std::lround(o->transform().position().x / 100.0f)));
        };
    }
    const std::vector<int>& launches() const { return fired; }
};

TEST(GroundAir, LaunchPeriodIsThreeToSevenSecondsLoggedOnceAsABareNumber) {
    std::map<int, int> periods;
    for (std::uint64_t seed = 1; seed <= 150; ++seed) {
        // The capture has to exist before the rig, so that the line logged at the site's start is
        // caught. Both are new for each seed, which keeps the count at one.
        world_test::LogCapture log;
        SiteRig rig(seed, 1);
        rig.w.step(30);
        const int p = rig.site->launchPeriod;
        periods[p] += 1;
        ASSERT_EQ(log.infos.size(), 1u) << "seed " << seed;
        EXPECT_EQ(log.infos[0], std::to_string(p));
        EXPECT_TRUE(rig.site->isInvoking("launchSeeker"));
        EXPECT_TRUE(rig.site->isInvoking("lookToTarget"));
    }
    // Five different whole numbers with 3 as the smallest and 7 as the largest must be 3, 4, 5, 6
    // and 7. The map is ordered by key, so its two ends are the extremes.
    ASSERT_EQ(periods.size(), 5u);
    EXPECT_EQ(periods.begin()->first, 3);
    EXPECT_EQ(periods.rbegin()->first, 7);
    // An even spread would give each period 30 of the 150 seeds. The tolerance accepts shares from
    // 12 to 28 percent, about 18 to 42 seeds.
    for (const auto& [p, n] : periods) EXPECT_NEAR(n / 150.0, 0.2, 0.08) << p << " s";
}

TEST(GroundAir, FirstMissileOfAnEngagementWaitsForTheNextTick) {
    SiteRig rig(11, 1);
    rig.w.step();
    // runUntil takes a time on the world's clock, not a duration. With a period of 4, the player
    // enters at 8.5 s, nothing may be fired by 11.95 s, and one missile must be out by 12.05 s.
    const int period = rig.site->launchPeriod;
    // The schedule runs from the first frame; the player arrives between two ticks.
    rig.w.runUntil(period * 2 + 0.5);
    rig.enter();
    rig.w.step();
    EXPECT_TRUE(rig.launches().empty()) << "nothing at the moment of entry";
    rig.w.runUntil(period * 3 - 0.05);
    EXPECT_TRUE(rig.launches().empty());
    rig.w.runUntil(period * 3 + 0.05);
    EXPECT_EQ(rig.launches().size(), 1u) << "the first tick after entry";
}

TEST(GroundAir, LaunchPointsAreUsedInTurnAcrossEngagements) {
    SiteRig rig(7, 3);
    rig.w.runUntil(0.1);                 // past the tick at the start
    const double period = rig.site->launchPeriod;
    rig.enter();
    rig.w.runUntil(2 * period + 0.1);    // ticks at P and 2P
    EXPECT_EQ(rig.launches(), (std::vector<int>{0, 1}));
    rig.leave();
    rig.w.runUntil(5 * period + 0.1);    // three idle ticks: the index waits
    EXPECT_EQ(rig.launches().size(), 2u);
    // index names the point to use next, not the last one used: after points 0 and 1 have fired it
    // is 2. The idle ticks at 3P, 4P and 5P must not move it.
    EXPECT_EQ(rig.site->index, 2);
    rig.enter();
    // The ticks at 6P, 7P and 8P fire points 2, 0 and 1, so the index wraps once and ends at 2
    // again.
    rig.w.runUntil(8 * period + 0.1);
    EXPECT_EQ(rig.launches(), (std::vector<int>{0, 1, 2, 0, 1})) << "the next point after the last one used";
    EXPECT_EQ(rig.site->index, 2);
}

TEST(GroundAir, MissilesLeaveWithTheLaunchPointsRotation) {
    SiteRig rig(2, 1);
    // The yaw of 30 degrees differs from the default of zero, so a missile that ignored its launch
    // point's rotation would fail the check below.
    rig.points[0]->transform().setEulerAngles({-10, 30, 0});
    rig.w.step();
    rig.enter();
    rig.w.runUntil(rig.site->launchPeriod + 0.02);
    GameObject* missile = nullptr;
    // The launch returns no handle to the test, so the missile is looked up by name. Only the tick
    // at one period has passed since entry, so there is one to find.
    for (GameObject* o : rig.w.world.objects())
        if (o->name == "EnemyMissile") missile = o;
    ASSERT_NE(missile, nullptr);
    EXPECT_EQ(missile->tag, "seekForPlayer");
    EXPECT_NEAR(missile->getComponent<Seeker>()->startRotatioY, 30, 1e-3);
}

TEST(GroundAir, TheHeadTurnsOnlyWhileThePlayerIsInsideAndResumesFromWhereItStopped) {
    SiteRig rig(3, 1);
    engine::Transform& jet = rig.w.player->transform();
    engine::Transform& head = rig.head->transform();
    const engine::Quat start = head.rotation();
    // Gives the cosine of the angle between the head's forward axis and the direction to the jet.
    // A value above 0.9999 means the two are less than about 0.8 degrees apart.
    auto facing = [&] {
        Vec3 to = glm::normalize(jet.position() - head.position());
        return glm::dot(head.forward(), to);
    };

    for (int i = 0; i < 60; ++i) {   // outside: the jet circles, the head stays
        jet.setPosition({200 * std::sin(i * 0.1f), 60, 200 * std::cos(i * 0.1f)});
        rig.w.step();
    }
    EXPECT_TRUE(engine::math::approxEqual(head.rotation(), start));

    rig.enter();
    jet.setPosition({-80, 40, 50});
    rig.w.step(4);
    EXPECT_GT(facing(), 0.9999f) << "faces the jet within a look period";
    const engine::Quat held = head.rotation();

    rig.leave();
    // The jet is moved well away from where the head points, so a head that was still tracking
    // would turn visibly during these 30 frames.
    jet.setPosition({90, 70, -60});
    rig.w.step(30);
    EXPECT_TRUE(engine::math::approxEqual(head.rotation(), held)) << "stops the moment the jet leaves";

    // The jet has not moved since the head was frozen, so the head has to turn from its held
    // rotation to the new direction within four frames.
    rig.enter();
    rig.w.step(4);
    EXPECT_GT(facing(), 0.9999f);
}

TEST(GroundAir, OnlyThePlayerSwitchesTheSite) {
    SiteRig rig(4, 1);
    GameObject* enemy = rig.w.world.createObject("Enemy");
    enemy->tag = "enemy";
    auto* c = enemy->addComponent<engine::SphereCollider>();
    rig.w.step();
    rig.site->onTriggerEnter(*c);
    EXPECT_FALSE(rig.site->activated);
    rig.enter();
    EXPECT_TRUE(rig.site->activated);
    // The player is still inside here. A handler that cleared the flag on any exit, without
    // checking who left, would fail at this point.
    rig.site->onTriggerExit(*c);
    EXPECT_TRUE(rig.site->activated) << "an enemy leaving changes nothing";
    rig.leave();
    EXPECT_FALSE(rig.site->activated);
}

TEST(GroundAir, TheRealVolumeEngagesAJetFlyingIn) {
    TestWorld w(5);
    w.makePlayer({0, 40, -300});
    GameObject* site = w.world.instantiate(*w.tpl("GroundAirSite").get(), {0, 0, 0}, engine::math::identity());
    auto* air = site->getComponent<GroundAir>();
    w.step();
    ASSERT_TRUE(air->target);
    EXPECT_EQ(&air->target->gameObject(), &w.player->gameObject());
    engine::Transform& jet = w.player->transform();
    bool engaged = false;
    float enteredAt = 0;
    // The loop stops at the first frame that finds the site active, and the frame limit keeps it
    // from running forever if that never happens. The jet flies at height 40, so a distance of
    // 131.5 is reached at about z = -125.
    for (int i = 0; i < 600 && !engaged; ++i) {   // 40 units per second toward the site
        jet.setPosition(jet.position() + Vec3{0, 0, 40 * world_test::kDt});
        w.step();
        if (air->activated) {
            engaged = true;
            // The site stands at the origin, so the length of the jet's position is its distance
            // from the site.
            enteredAt = glm::length(jet.position());
        }
    }
    ASSERT_TRUE(engaged);
    EXPECT_NEAR(enteredAt, 130 + 1.5f, 2.0f) << "the volume's radius plus the jet's";
    jet.setPosition({0, 400, 0});
    w.step(2);
    EXPECT_FALSE(air->activated) << "leaving switches it off";
}

TEST(GroundAir, WithoutItsTargetTheSiteStaysIdle) {
    world_test::LogCapture log;
    SiteRig rig(6, 2, "Nobody");
    const engine::Quat start = rig.head->transform().rotation();
    rig.w.step();
    rig.enter();
    // Sixteen seconds contain at least two launch ticks even with the longest period, at 7 and 14
    // s. The player has entered, so it is the missing target that keeps the site idle.
    rig.w.runUntil(16);
    EXPECT_TRUE(rig.launches().empty());
    EXPECT_TRUE(engine::math::approxEqual(rig.head->transform().rotation(), start));
    bool said = false;
    for (const auto& s : log.warnings) said = said || s.find("'Nobody'") != std::string::npos;
    EXPECT_TRUE(said);
}

}  // namespace

}  // namespace ground_air_test
}  // namespace
