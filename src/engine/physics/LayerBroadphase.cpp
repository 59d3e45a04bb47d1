#include "engine/physics/LayerBroadphase.h"

#include <algorithm>

namespace engine {

struct LayerBroadphase::Proxy : btBroadphaseProxy {
    Proxy(const btVector3& lo, const btVector3& hi, void* user, int group, int mask)
        : btBroadphaseProxy(lo, hi, user, group, mask) {}
    btDbvtNode* leaf = nullptr;
    int layer = 0;
    int changedAt = -1;   // index in changed_, -1 when at rest since the last search
};

namespace {

using Proxy = LayerBroadphase::Proxy;

int layerOf(int group) {
    auto bits = static_cast<unsigned>(group);
    for (int i = 0; i < LayerBroadphase::kLayers; ++i)
        if (bits >> i & 1u) return i;
    return 0;
}

// Leaves are kept a little larger than their bounds, stretched ahead of the motion, so a collider
// moving steadily rebuilds its place in the tree every few steps rather than at each one. Pairs and
// queries always test the exact bounds.
constexpr btScalar kLeafMargin = 0.05f;   // as Bullet's own tree broadphase
constexpr btScalar kLeafLookAhead = 4;    // steps of the last motion the leaf reaches ahead

btDbvtVolume volumeOf(const btBroadphaseProxy& p) { return btDbvtVolume::FromMM(p.m_aabbMin, p.m_aabbMax); }

bool boundsMeet(const btBroadphaseProxy& a, const btBroadphaseProxy& b) {
    return TestAabbAgainstAabb2(a.m_aabbMin, a.m_aabbMax, b.m_aabbMin, b.m_aabbMax);
}

// Every collider whose bounds a moved proxy's bounds touch becomes a pair (the pair cache applies
// the layer filter and keeps each pair once).
struct PairFinder : btDbvt::ICollide {
    btHashedOverlappingPairCache& pairs;
    Proxy* mover = nullptr;
    explicit PairFinder(btHashedOverlappingPairCache& p) : pairs(p) {}
    void Process(const btDbvtNode* leaf) override {
        auto* other = static_cast<Proxy*>(leaf->data);
        if (other != mover && boundsMeet(*mover, *other)) pairs.addOverlappingPair(mover, other);
    }
};

// The same for two trees walked against each other: a pair of leaves whose exact bounds touch, one of
// them new or moved (a pair of two colliders at rest is as the last search left it).
struct TreePairFinder : btDbvt::ICollide {
    btHashedOverlappingPairCache& pairs;
    explicit TreePairFinder(btHashedOverlappingPairCache& p) : pairs(p) {}
    void Process(const btDbvtNode* x, const btDbvtNode* y) override {
        auto* a = static_cast<Proxy*>(x->data);
        auto* b = static_cast<Proxy*>(y->data);
        if ((a->changedAt >= 0 || b->changedAt >= 0) && boundsMeet(*a, *b)) pairs.addOverlappingPair(a, b);
    }
};

// Two layers' trees are walked against each other when at least this many of their colliders moved
// and they are at least one in kTreeWalkShare of the two trees' leaves.
constexpr int kTreeWalkMovers = 16;
constexpr int kTreeWalkShare = 2;

// A ray (or a box swept along it, aabbMin/aabbMax being the box) against a collider's exact bounds.
struct RayTester : btDbvt::ICollide {
    btBroadphaseRayCallback& callback;
    btVector3 from, boxMin, boxMax;
    RayTester(btBroadphaseRayCallback& c, const btVector3& f, const btVector3& lo, const btVector3& hi)
        : callback(c), from(f), boxMin(lo), boxMax(hi) {}
    void Process(const btDbvtNode* leaf) override {
        auto* p = static_cast<Proxy*>(leaf->data);
        btVector3 bounds[2] = {p->m_aabbMin - boxMax, p->m_aabbMax - boxMin};
        btScalar enter = 1;
        if (btRayAabb2(from, callback.m_rayDirectionInverse, callback.m_signs, bounds, enter, 0, callback.m_lambda_max))
            callback.process(p);
    }
};

struct AabbTester : btDbvt::ICollide {
    btBroadphaseAabbCallback& callback;
    btBroadphaseProxy box;
    AabbTester(btBroadphaseAabbCallback& c, const btVector3& lo, const btVector3& hi) : callback(c) {
        box.m_aabbMin = lo;
        box.m_aabbMax = hi;
    }
    void Process(const btDbvtNode* leaf) override {
        auto* p = static_cast<Proxy*>(leaf->data);
        if (boundsMeet(box, *p)) callback.process(p);
    }
};

}  // namespace

LayerBroadphase::LayerBroadphase() = default;

LayerBroadphase::~LayerBroadphase() {
    // The collision world removes its objects first; whatever is left goes with the trees.
    for (btDbvt& tree : trees_) {
        if (!tree.m_root) continue;
        struct Collect : btDbvt::ICollide {
            std::vector<Proxy*> found;
            void Process(const btDbvtNode* leaf) override { found.push_back(static_cast<Proxy*>(leaf->data)); }
        } collect;
        btDbvt::enumLeaves(tree.m_root, collect);
        for (Proxy* p : collect.found) delete p;
    }
}

btBroadphaseProxy* LayerBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int /*shapeType*/,
                                                void* userPtr, int group, int mask, btDispatcher* /*dispatcher*/) {
    auto* p = new Proxy(aabbMin, aabbMax, userPtr, group, mask);
    p->m_uniqueId = ++lastId_;
    p->layer = layerOf(group);
    p->leaf = trees_[p->layer].insert(volumeOf(*p), p);
    markChanged(*p);
    return p;
}

void LayerBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    auto* p = static_cast<Proxy*>(proxy);
    trees_[p->layer].remove(p->leaf);
    pairs_.removeOverlappingPairsContainingProxy(p, dispatcher);
    if (p->changedAt >= 0) {
        Proxy* last = changed_.back();
        changed_[static_cast<std::size_t>(p->changedAt)] = last;
        last->changedAt = p->changedAt;
        changed_.pop_back();
    }
    delete p;
}

void LayerBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                              btDispatcher* /*dispatcher*/) {
    auto* p = static_cast<Proxy*>(proxy);
    btDbvtVolume volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
    btDbvtVolume before = volumeOf(*p);
    if (!NotEqual(volume, before)) return;
    p->m_aabbMin = aabbMin;
    p->m_aabbMax = aabbMax;
    markChanged(*p);
    if (p->leaf->volume.Contain(volume)) return;
    if (Intersect(volume, before)) {
        volume.Expand(btVector3(kLeafMargin, kLeafMargin, kLeafMargin));
        volume.SignedExpand((aabbMin - before.Mins()) * kLeafLookAhead);
    }   // else a jump: no telling where it goes next
    trees_[p->layer].update(p->leaf, volume);
}

void LayerBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
    aabbMin = proxy->m_aabbMin;
    aabbMax = proxy->m_aabbMax;
}

void LayerBroadphase::markChanged(Proxy& p) {
    if (p.changedAt >= 0) return;
    p.changedAt = static_cast<int>(changed_.size());
    changed_.push_back(&p);
}

void LayerBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // Pairs whose bounds parted. The cache fills a removed pair's slot with its last pair, so the same
    // index is looked at again.
    btBroadphasePairArray& list = pairs_.getOverlappingPairArray();
    for (int i = 0; i < list.size();) {
        auto* a = static_cast<Proxy*>(list[i].m_pProxy0);
        auto* b = static_cast<Proxy*>(list[i].m_pProxy1);
        if ((a->changedAt >= 0 || b->changedAt >= 0) && !boundsMeet(*a, *b)) {
            pairs_.removeOverlappingPair(a, b, dispatcher);
            continue;
        }
        ++i;
    }

    // New pairs. Each pair of layers that meet is searched in one of two ways: when many of their
    // colliders moved (a swarm of bullets), the two trees are walked against each other once, which
    // shares the descent of every mover; otherwise each changed collider queries the other tree alone.
    int changedIn[kLayers] = {};
    unsigned wanted[kLayers] = {};   // layers the changed colliders of a layer meet
    for (const Proxy* p : changed_) {
        ++changedIn[p->layer];
        wanted[p->layer] |= static_cast<unsigned>(p->m_collisionFilterMask);
    }
    unsigned walked[kLayers] = {};   // bit b of walked[a]: layers a and b were walked tree against tree
    TreePairFinder treeFinder(pairs_);
    for (int a = 0; a < kLayers; ++a) {
        if (!changedIn[a] || !trees_[a].m_root) continue;
        for (int b = 0; b < kLayers; ++b) {
            if (!(wanted[a] >> b & 1u) || !trees_[b].m_root || (walked[a] >> b & 1u)) continue;
            int moved = changedIn[a] + (a == b ? 0 : changedIn[b]);
            int leaves = trees_[a].m_leaves + (a == b ? 0 : trees_[b].m_leaves);
            if (moved < kTreeWalkMovers || moved * kTreeWalkShare < leaves) continue;
            trees_[a].collideTTpersistentStack(trees_[a].m_root, trees_[b].m_root, treeFinder);
            walked[a] |= 1u << b;
            walked[b] |= 1u << a;
        }
    }
    PairFinder finder(pairs_);
    for (Proxy* p : changed_) {
        finder.mover = p;
        auto mask = static_cast<unsigned>(p->m_collisionFilterMask) & ~walked[p->layer];
        for (int layer = 0; layer < kLayers; ++layer)
            if ((mask >> layer & 1u) && trees_[layer].m_root)
                trees_[layer].collideTVNoStackAlloc(trees_[layer].m_root, volumeOf(*p), queryStack_, finder);
    }
    // A pass of rebalancing for each tree that changed (Bullet's own broadphase does the same).
    unsigned touched = 0;
    for (Proxy* p : changed_) {
        touched |= 1u << p->layer;
        p->changedAt = -1;
    }
    changed_.clear();
    for (int layer = 0; layer < kLayers; ++layer)
        if (touched >> layer & 1u) trees_[layer].optimizeIncremental(1);
}

void LayerBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                              const btVector3& aabbMin, const btVector3& aabbMax) {
    RayTester tester(rayCallback, rayFrom, aabbMin, aabbMax);
    for (btDbvt& tree : trees_)
        if (tree.m_root)
            tree.rayTestInternal(tree.m_root, rayFrom, rayTo, rayCallback.m_rayDirectionInverse, rayCallback.m_signs,
                                 rayCallback.m_lambda_max, aabbMin, aabbMax, rayStack_, tester);
}

void LayerBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) {
    AabbTester tester(callback, aabbMin, aabbMax);
    btDbvtVolume volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
    for (btDbvt& tree : trees_)
        if (tree.m_root) tree.collideTVNoStackAlloc(tree.m_root, volume, queryStack_, tester);
}

void LayerBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    bool any = false;
    btDbvtVolume bounds;
    for (const btDbvt& tree : trees_) {
        if (!tree.m_root) continue;
        if (any) Merge(bounds, tree.m_root->volume, bounds);
        else bounds = tree.m_root->volume;
        any = true;
    }
    if (!any) {
        aabbMin = aabbMax = btVector3(0, 0, 0);
        return;
    }
    aabbMin = bounds.Mins();
    aabbMax = bounds.Maxs();
}

int LayerBroadphase::proxyCount() const {
    int n = 0;
    for (const btDbvt& tree : trees_) n += tree.m_leaves;
    return n;
}

}  // namespace engine
