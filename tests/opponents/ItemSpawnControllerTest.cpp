// Pickup spawning: the opening pickup, the period, the run of kinds, free and held spawn points, the
// maximum, and the attempt that finds no free point.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "PickupTestWorld.h"
#include "engine/render/MeshRenderer.h"
#include "opponents/ItemSpawnController.h"

namespace {
namespace item_spawn_controller_test {

using engine::GameObject;
using engine::Vec3;
using world_test::TestWorld;

namespace {

// A spawner over the real pickup templates (kinds[i] is a template name) and `points` spawn points
// along x, `spacing` apart, each with a marker renderer as the scene data gives them.
struct SpawnRig {
    TestWorld w;
    ItemSpawnController* spawner = nullptr;
    std::vector<GameObject*> points;
    std::vector<std::string> kinds;

    // The default period of 1000 seconds keeps timed pickups out of tests that call spawnItem by
    // hand. Those tests run only a frame or two, far short of the first timed pickup at 30 s.
    SpawnRig(std::uint64_t seed, std::vector<std::string> kindNames, int pointCount, int maximum, float period = 1000,
             float spacing = 10)
        : w(seed), kinds(std::move(kindNames)) {
        for (int i = 0; i < pointCount; ++i) {
            GameObject* p = w.world.createObject("Point " + std::to_string(i));
            // With the default spacing of 10, neighbouring points are much farther apart than the
            // one unit within which a pickup holds a point, so each pickup holds only its own.
            p->transform().setPosition({spacing * i, 50, 0});
            auto* marker = p->addComponent<engine::MeshRenderer>();
            marker->mesh = engine::AssetRef<engine::Mesh>(w.world.assets().get<engine::Mesh>("cube"), "cube");
            points.push_back(p);
        }
        GameObject* c = w.world.createObject("Item Spawner");
        spawner = c->addComponent<ItemSpawnController>();
        // The templates go in the same order as the names, so the number from kindOf can be
        // compared directly with the spawner's lastItem. The loop reads the member because the
        // constructor's parameter has been moved from.
        for (const auto& k : kinds) spawner->listOfItems.push_back(w.tpl(k));
        for (GameObject* p : points) spawner->listOfSpawnPoint.emplace_back(&p->transform());
        spawner->timeBetweenSpawn = period;
        spawner->maximumItemNumber = maximum;
    }

    // Every pickup alive, in creation order.
    std::vector<GameObject*> pickups() const {
        // The result includes the opening pickup, which the spawner's own list leaves out, so it
        // is usually one longer than arrayOfItems. Objects whose destruction has been requested
        // are left out even while they still exist.
        std::vector<GameObject*> out;
        for (GameObject* o : w.world.objects())
            if (o->isAlive() && !o->destroyRequested() && std::find(kinds.begin(), kinds.end(), o->name) != kinds.end())
                out.push_back(o);
        return out;
    }
    int kindOf(GameObject* pickup) const {
        // A name that is not among the kinds would give kinds.size(), one past the last valid
        // number.
        return static_cast<int>(std::find(kinds.begin(), kinds.end(), pickup->name) - kinds.begin());
    }
    int pointOf(GameObject* pickup) const {
        // Exact comparison is enough because a pickup is placed at the very position of its point.
        // A pickup that matches no point gives -1.
        for (std::size_t i = 0; i < points.size(); ++i)
            if (pickup->transform().position() == points[i]->transform().position()) return static_cast<int>(i);
        return -1;
    }
    // An object standing in for a waiting pickup, entered in the spawner's list.
    GameObject* hold(const Vec3& where) {
        // The name is not one of the kinds, so pickups() does not count these objects. They do
        // count toward the maximum through the list.
        GameObject* o = w.world.createObject("Held");
        o->transform().setPosition(where);
        spawner->arrayOfItems.emplace_back(o);
        return o;
    }
};

TEST(ItemSpawnController, OpensWithTheFirstKindAtTheFirstPointUncountedAndHidesTheMarkers) {
    SpawnRig rig(1, {"ItemMissile", "ItemMedicine"}, 3, 2);
    rig.w.step();
    std::vector<GameObject*> made = rig.pickups();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->name, "ItemMissile");
    EXPECT_EQ(made[0]->transform().position(), rig.points[0]->transform().position());
    EXPECT_TRUE(engine::math::approxEqual(made[0]->transform().rotation(), engine::math::identity()));
    EXPECT_TRUE(rig.spawner->arrayOfItems.empty()) << "the opening pickup neither counts nor holds its point";
    EXPECT_TRUE(rig.spawner->checkAvailableSpawnPoint(rig.points[0]->transform().position()));
    for (GameObject* p : rig.points) EXPECT_FALSE(p->getComponent<engine::MeshRenderer>()->enabled()) << p->name;
    EXPECT_EQ(ItemSpawnController::sharedInstance(), rig.spawner);
}

TEST(ItemSpawnController, FirstPeriodicPickupThirtySecondsInThenOneEveryPeriod) {
    // Six points and a maximum of 10 leave room for every pickup here, so only the clock decides
    // when one appears.
    SpawnRig rig(3, {"ItemMissile", "ItemMedicine"}, 6, 10, 12);
    rig.w.runUntil(29.9);
    EXPECT_EQ(rig.pickups().size(), 1u) << "only the opening pickup before 30 s";
    rig.w.runUntil(30.02);
    EXPECT_EQ(rig.pickups().size(), 2u);
    // Two pickups exist but the list holds one, because the opening pickup was never entered.
    EXPECT_EQ(rig.spawner->arrayOfItems.size(), 1u);
    rig.w.runUntil(41.9);
    EXPECT_EQ(rig.pickups().size(), 2u);
    // The second timed pickup is due one period after the first, at 30 + 12 = 42 s.
    rig.w.runUntil(42.02);
    EXPECT_EQ(rig.pickups().size(), 3u);
}

TEST(ItemSpawnController, NoKindThreeTimesRunningAndTheStateCountsTheRun) {
    for (int kindCount : {2, 3}) {
        std::vector<std::string> kinds = {"ItemMissile", "ItemMedicine", "SoundPickup"};
        // Cutting the list keeps the first two names, or all three.
        kinds.resize(static_cast<std::size_t>(kindCount));
        std::set<int> seen;
        int longestRun = 0;
        for (std::uint64_t seed = 1; seed <= 40; ++seed) {
            // With 80 points and a maximum of 1000, none of the 40 attempts can fail for lack of
            // room, so each must add exactly one entry. The check on the list's size below depends
            // on this.
            SpawnRig rig(seed, kinds, 80, 1000);
            rig.w.step();
            std::vector<int> order;
            for (int i = 0; i < 40; ++i) {
                rig.spawner->spawnItem();
                ASSERT_EQ(rig.spawner->arrayOfItems.size(), static_cast<std::size_t>(i + 1));
                // New pickups are added at the end of the list, so the last entry is the one just
                // made.
                int kind = rig.kindOf(rig.spawner->arrayOfItems.back().get());
                order.push_back(kind);
                seen.insert(kind);
                // Counts backwards from the newest pickup while the kind stays the same, the
                // newest included. For the order 0, 1, 1 the run is 2, and repeatItemCount has to
                // agree.
                int run = 1;
                while (run < static_cast<int>(order.size()) && order[order.size() - 1 - run] == kind) ++run;
                longestRun = std::max(longestRun, run);
                ASSERT_LE(run, 2) << kindCount << " kinds, seed " << seed << ", spawn " << i;
                EXPECT_EQ(rig.spawner->lastItem, kind);
                EXPECT_EQ(rig.spawner->repeatItemCount, run);
            }
        }
        // Without this check, a spawner that never repeated a kind at all would also pass the
        // limit above.
        EXPECT_EQ(longestRun, 2) << "runs of two do happen";
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(kindCount)) << "every kind comes up";
    }
}

TEST(ItemSpawnController, AfterTwoOfAKindAThirdDrawOfItTakesTheNextKind) {
    struct Case {
        int kinds, lastItem;
        std::set<int> allowed;   // what the next pickup may be
    };
    const Case cases[] = {
        {2, 0, {1}},      // both draws give kind 1: a drawn 1 as it is, a drawn 0 moved on to 1
        {2, 1, {0}},      // the last kind wraps to the first
        {3, 2, {0, 1}},   // a drawn 2 wraps to 0
        {3, 0, {1, 2}},
    };
    std::vector<std::string> names = {"ItemMissile", "ItemMedicine", "SoundPickup"};
    for (const Case& c : cases) {
        std::set<int> made;
        for (std::uint64_t seed = 1; seed <= 40; ++seed) {
            SpawnRig rig(seed, std::vector<std::string>(names.begin(), names.begin() + c.kinds), 5, 10);
            rig.w.step();
            // The state is planted after the first frame, so nothing done at the start can
            // overwrite it. It stands for two pickups of lastItem having just been made.
            rig.spawner->lastItem = c.lastItem;
            rig.spawner->repeatItemCount = 2;
            rig.spawner->spawnItem();
            ASSERT_EQ(rig.spawner->arrayOfItems.size(), 1u);
            int kind = rig.kindOf(rig.spawner->arrayOfItems[0].get());
            made.insert(kind);
            EXPECT_TRUE(c.allowed.count(kind)) << c.kinds << " kinds after two of " << c.lastItem << ": got " << kind;
            // The kind has changed, so the count starts again at 1 for the new pickup.
            EXPECT_EQ(rig.spawner->repeatItemCount, 1);
            EXPECT_EQ(rig.spawner->lastItem, kind);
        }
        // Being within the allowed set is not enough: over 40 seeds each allowed kind must turn
        // up. With three kinds after two of kind 0, draws of 0 and 1 both give 1 and a draw of 2
        // gives 2.
        EXPECT_EQ(made, c.allowed);
    }
}

TEST(ItemSpawnController, WithOneKindEveryPickupIsThatKind) {
    // With a single kind, moving on to the next one wraps back to the same kind, so the limit of
    // two in a row cannot apply. Ten points and a maximum of 10 leave room for all seven.
    SpawnRig rig(5, {"ItemMedicine"}, 10, 10);
    rig.w.step();
    for (int i = 0; i < 7; ++i) rig.spawner->spawnItem();
    ASSERT_EQ(rig.spawner->arrayOfItems.size(), 7u);
    for (const auto& p : rig.spawner->arrayOfItems) EXPECT_EQ(p->name, "ItemMedicine");
}

TEST(ItemSpawnController, HeldPointsAreSkippedAndTheSearchWrapsToAFreeOne) {
    std::map<int, int> landed;
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        SpawnRig rig(seed, {"ItemMissile", "ItemMedicine"}, 4, 10);
        rig.w.step();
        // The offset is about 0.85 units long, so each object holds its point without standing
        // exactly on it. Point 2 is left free.
        for (int i : {0, 1, 3}) rig.hold(rig.points[static_cast<std::size_t>(i)]->transform().position() + Vec3{0.6f, 0, 0.6f});
        rig.spawner->spawnItem();
        ASSERT_EQ(rig.spawner->arrayOfItems.size(), 4u);
        landed[rig.pointOf(rig.spawner->arrayOfItems.back().get())] += 1;
    }
    // A pickup on no point at all would show up under the key -1, so this also checks that the
    // position is exactly that of point 2.
    EXPECT_EQ(landed, (std::map<int, int>{{2, 60}})) << "the only free point, whatever the draw";
}

TEST(ItemSpawnController, APickupHoldsItsPointOnlyWithinOneUnit) {
    struct Case {
        Vec3 offset;
        bool available;
    };
    // The limit is strict: an offset of exactly 1.0 leaves the point free. The case with 0.7 on
    // two axes is about 0.99 long and still holds it, which shows that distance is measured across
    // axes together.
    const Case cases[] = {{{0, 0, 0}, false}, {{0.99f, 0, 0}, false}, {{0, 0.7f, 0.7f}, false}, {{1.0f, 0, 0}, true}, {{0, -1.5f, 0}, true}};
    for (const Case& c : cases) {
        SpawnRig rig(1, {"ItemMissile"}, 1, 10);
        // No frame is run, so the held object is the only entry. The position asked about is not a
        // spawn point of the rig; the check works for any position.
        rig.hold(Vec3{5, 5, 5} + c.offset);
        EXPECT_EQ(rig.spawner->checkAvailableSpawnPoint({5, 5, 5}), c.available)
            << c.offset.x << ", " << c.offset.y << ", " << c.offset.z;
    }
}

TEST(ItemSpawnController, AnAttemptWithNoFreePointIsSkippedWithoutTouchingTheRunOfKinds) {
    world_test::LogCapture log;
    // The maximum of 5 is above the number of points, so the later attempts fail for want of a
    // free point and not because of the limit.
    SpawnRig rig(2, {"ItemMissile", "ItemMedicine"}, 2, 5);
    rig.w.step();
    rig.spawner->spawnItem();
    rig.spawner->spawnItem();
    ASSERT_EQ(rig.spawner->arrayOfItems.size(), 2u) << "both points taken";
    // Saved before the failed attempts. If a failed attempt changed these values, the next real
    // pickup would be chosen from a run that never happened.
    const int last = rig.spawner->lastItem, repeat = rig.spawner->repeatItemCount;
    const std::size_t before = rig.pickups().size();
    for (int i = 0; i < 3; ++i) rig.spawner->spawnItem();
    EXPECT_EQ(rig.pickups().size(), before);
    EXPECT_EQ(rig.spawner->arrayOfItems.size(), 2u);
    EXPECT_EQ(rig.spawner->lastItem, last);
    EXPECT_EQ(rig.spawner->repeatItemCount, repeat);
    EXPECT_EQ(std::count_if(log.warnings.begin(), log.warnings.end(),
                            [](const std::string& s) { return s.find("no free spawn point") != std::string::npos; }),
              1)
        << "said once, not on every attempt";
}

TEST(ItemSpawnController, AtTheMaximumNothingSpawnsUntilOneIsCollected) {
    SpawnRig rig(4, {"ItemMissile", "ItemMedicine"}, 5, 2);
    rig.w.step();
    // Five points are available, so the last two of the four attempts are refused by the maximum
    // alone.
    for (int i = 0; i < 4; ++i) rig.spawner->spawnItem();
    ASSERT_EQ(rig.spawner->arrayOfItems.size(), 2u);
    EXPECT_EQ(rig.pickups().size(), 3u) << "the opening pickup and two more";

    // The pointer is taken first because removeItem drops the entry it is read from. Leaving the
    // list and being destroyed are separate steps, and the test does both by hand.
    GameObject* taken = rig.spawner->arrayOfItems[0].get();
    rig.spawner->removeItem(taken);
    rig.w.world.destroy(taken);
    rig.spawner->removeItem(rig.points[0]);   // not in the list: ignored
    EXPECT_EQ(rig.spawner->arrayOfItems.size(), 1u);
    rig.w.step();
    rig.spawner->spawnItem();
    EXPECT_EQ(rig.spawner->arrayOfItems.size(), 2u);
    // The opening pickup, the one left in the list and the new one make three again.
    EXPECT_EQ(rig.pickups().size(), 3u);
}

TEST(ItemSpawnController, EmptyListsSpawnNothingAndSaySo) {
    world_test::LogCapture log;
    TestWorld w;
    auto* spawner = w.world.createObject("Item Spawner")->addComponent<ItemSpawnController>();
    spawner->timeBetweenSpawn = 1;
    spawner->maximumItemNumber = 3;
    // With a period of 1 s, this passes the first timed attempt at 30 s and at least one more
    // after it.
    w.runUntil(32);
    EXPECT_TRUE(spawner->arrayOfItems.empty());
    ASSERT_FALSE(log.warnings.empty());
    EXPECT_NE(log.warnings[0].find("must not be empty"), std::string::npos) << log.warnings[0];
}

}  // namespace

}  // namespace item_spawn_controller_test
}  // namespace
