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

btDbvtVolume volumeOf(const btBroadphaseProxy& p) { return btDbvtVolume::FromMM(p.m_aabbMin, p.m_aabbMax); }

// Every leaf a moved proxy's bounds touch becomes a pair (the pair cache applies the layer filter
// and keeps each pair once).
struct PairFinder : btDbvt::ICollide {
    btHashedOverlappingPairCache& pairs;
    Proxy* mover = nullptr;
    explicit PairFinder(btHashedOverlappingPairCache& p) : pairs(p) {}
    void Process(const btDbvtNode* leaf) override {
        auto* other = static_cast<Proxy*>(leaf->data);
        if (other != mover) pairs.addOverlappingPair(mover, other);
    }
};

struct RayTester : btDbvt::ICollide {
    btBroadphaseRayCallback& callback;
    explicit RayTester(btBroadphaseRayCallback& c) : callback(c) {}
    void Process(const btDbvtNode* leaf) override { callback.process(static_cast<Proxy*>(leaf->data)); }
};

struct AabbTester : btDbvt::ICollide {
    btBroadphaseAabbCallback& callback;
    explicit AabbTester(btBroadphaseAabbCallback& c) : callback(c) {}
    void Process(const btDbvtNode* leaf) override { callback.process(static_cast<Proxy*>(leaf->data)); }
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
    p->m_aabbMin = aabbMin;
    p->m_aabbMax = aabbMax;
    if (!NotEqual(volume, p->leaf->volume)) return;
    trees_[p->layer].update(p->leaf, volume);
    markChanged(*p);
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
        if ((a->changedAt >= 0 || b->changedAt >= 0) && !Intersect(a->leaf->volume, b->leaf->volume)) {
            pairs_.removeOverlappingPair(a, b, dispatcher);
            continue;
        }
        ++i;
    }

    // New pairs: every changed proxy against the trees of the layers it meets.
    PairFinder finder(pairs_);
    for (Proxy* p : changed_) {
        finder.mover = p;
        auto mask = static_cast<unsigned>(p->m_collisionFilterMask);
        for (int layer = 0; layer < kLayers; ++layer)
            if ((mask >> layer & 1u) && trees_[layer].m_root)
                trees_[layer].collideTVNoStackAlloc(trees_[layer].m_root, p->leaf->volume, queryStack_, finder);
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
    RayTester tester(rayCallback);
    for (btDbvt& tree : trees_)
        if (tree.m_root)
            tree.rayTestInternal(tree.m_root, rayFrom, rayTo, rayCallback.m_rayDirectionInverse, rayCallback.m_signs,
                                 rayCallback.m_lambda_max, aabbMin, aabbMax, rayStack_, tester);
}

void LayerBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) {
    AabbTester tester(callback);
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
