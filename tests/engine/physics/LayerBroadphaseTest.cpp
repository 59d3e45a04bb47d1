// The layered broadphase on its own: which bounds become pairs, when pairs end, what a removed proxy
// leaves behind, and queries that cross every layer's tree.
#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "engine/physics/LayerBroadphase.h"

namespace {
namespace layer_broadphase_test {

namespace {

using engine::LayerBroadphase;

constexpr int kShip = 1, kRock = 2, kSwarm = 3;   // swarm: meets ships only, never itself

int bit(int layer) { return 1 << layer; }

int meets(int layer) {
    switch (layer) {
        case kShip: return bit(kShip) | bit(kRock) | bit(kSwarm);
        case kRock: return bit(kShip);
        case kSwarm: return bit(kShip);
    }
    return 0;
}

class Broadphase : public ::testing::Test {
protected:
    Broadphase() : dispatcher_(&configuration_) {}

    btBroadphaseProxy* add(int layer, btVector3 centre, float half = 1) {
        btVector3 h(half, half, half);
        return bp_.createProxy(centre - h, centre + h, 0, nullptr, bit(layer), meets(layer), &dispatcher_);
    }
    void move(btBroadphaseProxy* p, btVector3 centre, float half = 1) {
        btVector3 h(half, half, half);
        bp_.setAabb(p, centre - h, centre + h, &dispatcher_);
    }
    // The pairs after a search, as (smaller id, larger id).
    std::set<std::pair<int, int>> pairs() {
        bp_.calculateOverlappingPairs(&dispatcher_);
        std::set<std::pair<int, int>> out;
        btBroadphasePairArray& list = bp_.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < list.size(); ++i) {
            int a = list[i].m_pProxy0->m_uniqueId, b = list[i].m_pProxy1->m_uniqueId;
            out.insert({std::min(a, b), std::max(a, b)});
        }
        return out;
    }
    using Pairs = std::set<std::pair<int, int>>;

    btDefaultCollisionConfiguration configuration_;
    btCollisionDispatcher dispatcher_;
    LayerBroadphase bp_;
};

TEST_F(Broadphase, PairsOnlyLayersThatMeetAndNumbersProxiesInCreationOrder) {
    btBroadphaseProxy* ship = add(kShip, {0, 0, 0});
    btBroadphaseProxy* rock = add(kRock, {0.5f, 0, 0});
    btBroadphaseProxy* rock2 = add(kRock, {0, 0.5f, 0});
    btBroadphaseProxy* bee = add(kSwarm, {0, 0, 0.5f});
    btBroadphaseProxy* bee2 = add(kSwarm, {0, 0, 0.6f});
    EXPECT_EQ(ship->m_uniqueId, 1);
    EXPECT_EQ(bee2->m_uniqueId, 5);
    EXPECT_EQ(pairs(), (Pairs{{1, 2}, {1, 3}, {1, 4}, {1, 5}})) << "rocks never meet rocks, the swarm never itself";
    EXPECT_EQ(bp_.proxyCount(), 5);
    (void)rock;
    (void)rock2;
    (void)bee;
}

TEST_F(Broadphase, APairEndsWhenTheBoundsPartAndComesBackWhenTheyMeetAgain) {
    btBroadphaseProxy* ship = add(kShip, {0, 0, 0});
    add(kRock, {1.5f, 0, 0});
    EXPECT_EQ(pairs(), (Pairs{{1, 2}}));
    EXPECT_EQ(pairs(), (Pairs{{1, 2}})) << "a pair at rest stays";
    move(ship, {-0.4f, 0, 0});
    EXPECT_EQ(pairs(), (Pairs{{1, 2}})) << "still touching after a move";
    move(ship, {-5, 0, 0});
    EXPECT_EQ(pairs(), Pairs{});
    move(ship, {3, 0, 0});
    EXPECT_EQ(pairs(), (Pairs{{1, 2}})) << "from the other side";
    move(ship, {30, 0, 0});
    move(ship, {2, 0, 0});
    EXPECT_EQ(pairs(), (Pairs{{1, 2}})) << "only where it stands at the search counts";
}

TEST_F(Broadphase, ARemovedProxyTakesItsPairsAndItsPendingMoveWithIt) {
    btBroadphaseProxy* ship = add(kShip, {0, 0, 0});
    btBroadphaseProxy* rock = add(kRock, {1, 0, 0});
    btBroadphaseProxy* bee = add(kSwarm, {-1, 0, 0});
    EXPECT_EQ(pairs(), (Pairs{{1, 2}, {1, 3}}));
    bp_.destroyProxy(rock, &dispatcher_);
    EXPECT_EQ(pairs(), (Pairs{{1, 3}}));

    // Removed between its move and the next search: the search must not see it.
    move(bee, {-1.2f, 0, 0});
    move(ship, {0.1f, 0, 0});
    bp_.destroyProxy(bee, &dispatcher_);
    btBroadphaseProxy* fresh = add(kSwarm, {50, 0, 0});
    bp_.destroyProxy(fresh, &dispatcher_);
    EXPECT_EQ(pairs(), Pairs{});
    EXPECT_EQ(bp_.proxyCount(), 1);
    bp_.destroyProxy(ship, &dispatcher_);
    EXPECT_EQ(bp_.proxyCount(), 0);
}

TEST_F(Broadphase, ACrowdThatNeverMeetsItselfPairsOnlyWithWhatItMeets) {
    // Four hundred swarm members on one spot and one ship among them: four hundred pairs, no more.
    for (int i = 0; i < 400; ++i) add(kSwarm, {0.001f * static_cast<float>(i), 0, 0});
    add(kShip, {0, 0, 0});
    EXPECT_EQ(pairs().size(), 400u);
    EXPECT_EQ(bp_.getOverlappingPairCache()->getNumOverlappingPairs(), 400);
}

// A crowd in motion: every search must give exactly the pairs of touching bounds whose layers meet,
// whether all of them moved (the trees are then walked against each other), a few did (each queries
// alone), some jumped, stood still, or came and went.
TEST_F(Broadphase, ACrowdInMotionPairsExactlyTheTouchingBoundsOfLayersThatMeet) {
    struct Body {
        btBroadphaseProxy* proxy;
        int layer;
        btVector3 centre;
        float half;
    };
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> where(-30, 30), step(-0.6f, 0.6f), size(0.3f, 2.0f);
    std::vector<Body> crowd;
    auto spawn = [&] {
        int layer = kShip + static_cast<int>(rng() % 3);
        btVector3 c(where(rng), where(rng) * 0.2f, where(rng));
        float h = size(rng);
        crowd.push_back(Body{add(layer, c, h), layer, c, h});
    };
    for (int i = 0; i < 300; ++i) spawn();
    for (int search = 0; search < 60; ++search) {
        // Everyone, about a tenth, or only two move, in turns; now and then one jumps far.
        std::size_t share = search % 3 == 0 ? 1 : search % 3 == 1 ? 10 : crowd.size() / 2;
        for (std::size_t i = 0; i < crowd.size(); ++i) {
            if (rng() % share != 0) continue;
            Body& b = crowd[i];
            b.centre += rng() % 40 == 0 ? btVector3(where(rng), 0, where(rng)) : btVector3(step(rng), step(rng), step(rng));
            move(b.proxy, b.centre, b.half);
        }
        if (search % 7 == 3) {
            std::size_t gone = rng() % crowd.size();
            bp_.destroyProxy(crowd[gone].proxy, &dispatcher_);
            crowd.erase(crowd.begin() + static_cast<std::ptrdiff_t>(gone));
            spawn();
        }
        Pairs expected;
        for (std::size_t i = 0; i < crowd.size(); ++i)
            for (std::size_t j = i + 1; j < crowd.size(); ++j) {
                const Body &a = crowd[i], &b = crowd[j];
                if (!(meets(a.layer) & bit(b.layer)) || !(meets(b.layer) & bit(a.layer))) continue;
                btVector3 ha(a.half, a.half, a.half), hb(b.half, b.half, b.half);
                if (!TestAabbAgainstAabb2(a.centre - ha, a.centre + ha, b.centre - hb, b.centre + hb)) continue;
                int x = a.proxy->m_uniqueId, y = b.proxy->m_uniqueId;
                expected.insert({std::min(x, y), std::max(x, y)});
            }
        ASSERT_EQ(pairs(), expected) << "search " << search;
    }
}

TEST_F(Broadphase, RayAndBoxQueriesSeeEveryLayer) {
    add(kShip, {0, 0, 10});
    add(kRock, {0, 0, 20});
    add(kSwarm, {0, 0, 30});
    add(kSwarm, {40, 0, 0});

    struct Collect : btBroadphaseRayCallback {
        std::vector<int> ids;
        bool process(const btBroadphaseProxy* p) override {
            ids.push_back(p->m_uniqueId);
            return true;
        }
    } ray;
    btVector3 from(0, 0, 0), to(0, 0, 100), dir = (to - from).normalized();
    ray.m_rayDirectionInverse = btVector3(dir.x() == 0 ? BT_LARGE_FLOAT : 1 / dir.x(), dir.y() == 0 ? BT_LARGE_FLOAT : 1 / dir.y(),
                                          dir.z() == 0 ? BT_LARGE_FLOAT : 1 / dir.z());
    for (int k = 0; k < 3; ++k) ray.m_signs[k] = ray.m_rayDirectionInverse[k] < 0;
    ray.m_lambda_max = dir.dot(to - from);
    bp_.rayTest(from, to, ray);
    std::sort(ray.ids.begin(), ray.ids.end());
    EXPECT_EQ(ray.ids, (std::vector<int>{1, 2, 3}));

    struct CollectBox : btBroadphaseAabbCallback {
        std::vector<int> ids;
        bool process(const btBroadphaseProxy* p) override {
            ids.push_back(p->m_uniqueId);
            return true;
        }
    } box;
    bp_.aabbTest({-1, -1, 15}, {1, 1, 35}, box);
    std::sort(box.ids.begin(), box.ids.end());
    EXPECT_EQ(box.ids, (std::vector<int>{2, 3}));

    btVector3 lo, hi;
    bp_.getBroadphaseAabb(lo, hi);
    EXPECT_EQ(lo, btVector3(-1, -1, -1));
    EXPECT_EQ(hi, btVector3(41, 1, 31));
}

}  // namespace

}  // namespace layer_broadphase_test
}  // namespace
