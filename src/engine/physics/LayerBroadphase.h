// The collision world's broadphase: one bounding-volume tree per engine layer, and pairs looked for
// only between layers that meet (data/layers.json).
//
// Bullet's own tree broadphase keeps every moving collider in one tree and walks every overlap in it
// each step, the layer filter coming only afterwards. When many colliders that never meet crowd into
// one place (a swarm of enemies closing on the jet: enemies, their scenery monitors and their bullets,
// none of which meet each other), that walk grows with the square of their number. Here each moved
// collider queries only the trees of the layers it meets, so its cost grows with what it can actually
// touch.
//
// The pairs are those of overlapping bounds (the bounds the collision world gives, which carry the
// contact threshold), layer filter applied. A pair is looked for when one of its two colliders is new
// or changed its bounds since the last search, and dropped as soon as their bounds part; a pair of two
// colliders at rest is left as it was. Proxies get their unique ids in creation order from 1, as in
// Bullet's own broadphases, so every pair keeps the same two sides.
#pragma once

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <vector>

namespace engine {

class LayerBroadphase : public btBroadphaseInterface {
public:
    static constexpr int kLayers = 32;

    LayerBroadphase();
    ~LayerBroadphase() override;
    LayerBroadphase(const LayerBroadphase&) = delete;
    LayerBroadphase& operator=(const LayerBroadphase&) = delete;

    // The collision filter group is the collider's layer bit; the mask, the layers it meets.
    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax, btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    btOverlappingPairCache* getOverlappingPairCache() override { return &pairs_; }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return &pairs_; }
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void printStats() override {}

    int proxyCount() const;

    struct Proxy;

private:
    void markChanged(Proxy& p);

    btDbvt trees_[kLayers];
    btHashedOverlappingPairCache pairs_;
    std::vector<Proxy*> changed_;   // new or moved since the last pair search
    int lastId_ = 0;
    btAlignedObjectArray<const btDbvtNode*> rayStack_;
    btNodeStack queryStack_;
};

}  // namespace engine
