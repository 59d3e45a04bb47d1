// The physics world: colliders as objects of Bullet's collision world (no dynamics), the contact
// step that turns overlapping pairs into enter and exit events, and ray and line casts.
//
// Sections: Bullet glue · bodies and shapes · lifecycle · step (sync, overlaps, sweeps, diff,
// events) · PhysicsWorld · queries · components and codecs
#include "engine/physics/Physics.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerBroadphase.h"
#include "engine/physics/LayerMatrix.h"

namespace engine {

// ---------------------------------------------------------------- Bullet glue
namespace {

constexpr float kMaxRayLength = 1e6f;      // "unlimited" rays stop here
constexpr float kSweepFraction = 0.5f;     // sweep a step longer than this share of the smallest extent
constexpr float kSweepStart = 1e-4f;       // swept hits before this fraction were overlaps at the start, not hits

btVector3 bt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
btQuaternion bt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
Vec3 vec(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
Vec3 absv(const Vec3& v) { return Vec3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }
int groupBit(int layer) { return static_cast<int>(1u << layer); }

enum class Kind { Box, Sphere, Capsule, Mesh, None };

Kind kindOf(Collider& c) {
    if (dynamic_cast<BoxCollider*>(&c)) return Kind::Box;
    if (dynamic_cast<SphereCollider*>(&c)) return Kind::Sphere;
    if (dynamic_cast<CapsuleCollider*>(&c)) return Kind::Capsule;
    if (dynamic_cast<MeshCollider*>(&c)) return Kind::Mesh;
    return Kind::None;
}

// What a shape was built from, in world units; a change rebuilds the shape.
struct ShapeParams {
    Vec3 dims{-1, -1, -1};   // box: half extents; sphere: radius in x; capsule: radius, cylinder part; mesh: scale
    int axis = 0;
    const Mesh* mesh = nullptr;
    std::size_t meshPositions = 0;
    bool operator==(const ShapeParams&) const = default;
};

}  // namespace

// ---------------------------------------------------------------- bodies and shapes

namespace {

struct Body;

// Where a swept mover met another collider along its step.
struct PathHit {
    Body* other;
    float fraction;   // 0 at the last step's pose, 1 at this one
    Vec3 point;
};

struct Body {
    Collider* collider = nullptr;
    Kind kind = Kind::None;
    std::uint64_t serial = 0;        // tells a re-registered collider from its earlier self
    std::size_t index = 0;           // in Impl::bodies
    btCollisionObject object;
    std::unique_ptr<btCollisionShape> shape;
    ShapeParams params;
    float sweepThreshold = 0;        // displacement per step above which the step is swept
    bool inWorld = false;            // has a shape and sits in Bullet's world
    int layer = -1;
    std::uint64_t matrixVersion = 0;

    Vec3 stepCenter{0, 0, 0};        // pose at the last step: motion, velocity, sweeps
    Quat stepRotation = math::identity();
    Vec3 syncedCenter{0, 0, 0};      // pose Bullet holds
    Quat syncedRotation = math::identity();
    Vec3 velocity{0, 0, 0};
    bool fresh = true;               // not yet through a step
    bool dirty = true;               // shape or filter changed since the last step

    bool swept = false;              // moved far this step: its path is searched
    btTransform sweepFrom;
    std::vector<PathHit> pathHits;
};

// A pair that overlaps: A is the side with the smaller (object id, collider id).
struct Pair {
    std::uint64_t objA = 0, objB = 0, colA = 0, colB = 0;
    Body* a = nullptr;
    Body* b = nullptr;
    bool trigger = false;
    Vec3 point{0, 0, 0};

    bool operator<(const Pair& o) const {
        if (objA != o.objA) return objA < o.objA;
        if (objB != o.objB) return objB < o.objB;
        if (colA != o.colA) return colA < o.colA;
        return colB < o.colB;
    }
    bool sameAs(const Pair& o) const { return colA == o.colA && colB == o.colB; }
};

enum class EventKind { CollisionEnter, TriggerEnter, TriggerExit };

const char* eventName(EventKind k) {
    switch (k) {
        case EventKind::CollisionEnter: return "collision-enter";
        case EventKind::TriggerEnter: return "trigger-enter";
        case EventKind::TriggerExit: return "trigger-exit";
    }
    return "";
}

// Everything an event needs once user code may have run (no Body pointers: bodies may go).
struct Event {
    EventKind kind;
    Ref<Collider> a, b;
    std::uint64_t serialA, serialB;
    Vec3 point, velocityA, velocityB;
};

// Triangles of a mesh, shared by every collider that uses it.
// The mesh's corners are welded (the same position, to the bit, is one vertex), so the terrain keeps
// 9,409 vertices instead of three for each of its 18,432 triangles; the triangles are the same ones in
// the same order, so the tree and every contact are as with a triangle soup.
struct MeshShape {
    std::vector<float> vertices;   // x, y, z
    std::vector<int> indices;      // three a triangle
    btTriangleIndexVertexArray triangles;
    int faces = 0;
    std::unique_ptr<btBvhTriangleMeshShape> bvh;
};

// The first touch of a mover's path against one collider.
struct FirstTouch : btCollisionWorld::ConvexResultCallback {
    bool touched = false;
    Vec3 point{0, 0, 0};
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        touched = true;
        m_closestHitFraction = r.m_hitFraction;
        point = vec(r.m_hitPointLocal);   // a world point, whatever the name says
        return r.m_hitFraction;
    }
};

// Nearest hit on the layers of a mask (the engine layer is the proxy's filter group).
struct MaskedRay : btCollisionWorld::ClosestRayResultCallback {
    std::uint32_t mask;
    MaskedRay(const btVector3& from, const btVector3& to, std::uint32_t m) : ClosestRayResultCallback(from, to), mask(m) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return (static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & mask) != 0;
    }
};

// Bullet keeps 4,096 contact manifolds and as many pair algorithms ready by default, 4.4 MB with every
// page written; a crowded battle has a few hundred pairs, and past its pools Bullet takes more from
// the heap, so a smaller pool changes nothing but the memory held.
btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}

}  // namespace

struct PhysicsWorld::Impl {
    World& world;
    LayerMatrix layers;
    std::uint64_t matrixVersion = 1;

    btDefaultCollisionConfiguration configuration{poolSizes()};
    btCollisionDispatcher dispatcher{&configuration};
    LayerBroadphase broadphase;
    btCollisionWorld bullet{&dispatcher, &broadphase, &configuration};

    std::vector<std::unique_ptr<Body>> bodies;
    std::uint64_t nextSerial = 1;
    std::vector<Pair> pairs;                  // this step's overlaps, sorted
    std::vector<Rigidbody*> rigidbodies;
    std::unordered_map<const GameObject*, int> bodiesOn;   // objects carrying a Rigidbody
    std::unordered_map<const Mesh*, std::unique_ptr<MeshShape>> meshShapes;   // a mesh is read once
    std::vector<std::unique_ptr<MeshShape>> retiredMeshShapes;   // others may still point at these

    explicit Impl(World& w) : world(w) {
        bullet.setForceUpdateAllAabbs(false);
    }
    ~Impl() { dropAll(); }

    // --- shapes
    ShapeParams paramsFor(const Body& b, const Vec3& lossyScale) const;
    btBvhTriangleMeshShape* meshShape(const Mesh& mesh);
    void rebuildShape(Body& b, const ShapeParams& p);
    void link(Body& b);
    void unlink(Body& b);

    // --- bodies
    Body* add(Collider& c);
    void remove(Collider& c);
    void dropAll();
    // Follows the collider's transform and shape; true when its pose or shape changed. With bounds
    // false its broadphase box is left to the caller (a step sets a swept mover's box once, whole path
    // and all, instead of twice).
    bool sync(Body& b, bool bounds = true);
    // Brings up to date the colliders a query on these layers can see: those registered on one of
    // them and those whose object has moved onto one since. The rest wait for the next step.
    void syncLayers(std::uint32_t mask) {
        for (auto& b : bodies) {
            int now = b->collider->gameObject().layer;
            std::uint32_t seen = (LayerMatrix::inRange(b->layer) ? 1u << b->layer : 0u) |
                                 (LayerMatrix::inRange(now) ? 1u << now : 1u);
            if (seen & mask) sync(*b);
        }
    }

    // --- step
    void step(float dt);
    bool mayPair(const Body& a, const Body& b) const;
    const GameObject* nearestBody(const GameObject& o) const;
    void collectOverlaps(std::vector<Pair>& out);
    void startSweep(Body& b);
    void castAlong(Body& mover, Body& other);
    void collectSweeps(const std::vector<Body*>& swept, std::vector<Pair>& out);
    Pair makePair(Body* x, Body* y, const Vec3& point) const;
    void deliver(const Event& e);
};

// ---------------------------------------------------------------- shapes

ShapeParams PhysicsWorld::Impl::paramsFor(const Body& b, const Vec3& lossyScale) const {
    ShapeParams p;
    Vec3 s = absv(lossyScale);
    switch (b.kind) {
        case Kind::Box:
            p.dims = absv(static_cast<const BoxCollider*>(b.collider)->size) * 0.5f * s;
            break;
        case Kind::Sphere:
            p.dims = Vec3(std::fabs(static_cast<const SphereCollider*>(b.collider)->radius) * std::max({s.x, s.y, s.z}), 0, 0);
            break;
        case Kind::Capsule: {
            auto* c = static_cast<const CapsuleCollider*>(b.collider);
            p.axis = std::clamp(c->direction, 0, 2);
            float across = std::max(s[(p.axis + 1) % 3], s[(p.axis + 2) % 3]);
            float r = std::fabs(c->radius) * across;
            float h = std::fabs(c->height) * s[p.axis];
            p.dims = Vec3(r, std::max(0.0f, h - 2 * r), 0);
            break;
        }
        case Kind::Mesh: {
            const Mesh* m = static_cast<const MeshCollider*>(b.collider)->mesh.get();
            p.dims = lossyScale;
            p.mesh = m;
            p.meshPositions = m ? m->positions.size() : 0;
            break;
        }
        case Kind::None: break;
    }
    return p;
}

btBvhTriangleMeshShape* PhysicsWorld::Impl::meshShape(const Mesh& mesh) {
    auto& slot = meshShapes[&mesh];
    std::size_t faces = mesh.positions.size() / 3;
    if (slot && slot->faces == static_cast<int>(faces)) return slot->bvh.get();
    if (faces == 0) return nullptr;
    if (slot) retiredMeshShapes.push_back(std::move(slot));   // the mesh changed size: rebuild
    auto made = std::make_unique<MeshShape>();
    made->faces = static_cast<int>(faces);
    made->indices.reserve(faces * 3);
    {
        struct Key {
            std::uint32_t x, y, z;
            bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
        };
        struct KeyHash {
            std::size_t operator()(const Key& k) const {
                return (static_cast<std::size_t>(k.x) * 0x9E3779B97F4A7C15ull) ^ (static_cast<std::size_t>(k.y) * 0xC2B2AE3D27D4EB4Full) ^
                       (static_cast<std::size_t>(k.z) * 0x165667B19E3779F9ull);
            }
        };
        std::unordered_map<Key, int, KeyHash> seen;
        seen.reserve(faces * 3);
        for (std::size_t i = 0; i < faces * 3; ++i) {
            const Vec3& v = mesh.positions[i];
            Key k;
            std::memcpy(&k.x, &v.x, 4);
            std::memcpy(&k.y, &v.y, 4);
            std::memcpy(&k.z, &v.z, 4);
            auto [it, added] = seen.emplace(k, static_cast<int>(made->vertices.size() / 3));
            if (added) made->vertices.insert(made->vertices.end(), {v.x, v.y, v.z});
            made->indices.push_back(it->second);
        }
    }
    made->vertices.shrink_to_fit();
    btIndexedMesh part;
    part.m_numTriangles = made->faces;
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(made->indices.data());
    part.m_triangleIndexStride = 3 * sizeof(int);
    part.m_numVertices = static_cast<int>(made->vertices.size() / 3);
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(made->vertices.data());
    part.m_vertexStride = 3 * sizeof(float);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    made->triangles.addIndexedMesh(part, PHY_INTEGER);
    // The bounds Bullet would find by six passes over every triangle, found in one: per axis the first
    // corner that reaches furthest, plus the shape's margin (0), as Bullet computes them.
    btVector3 lo, hi;
    for (int axis = 0; axis < 3; ++axis) {
        float most = -BT_LARGE_FLOAT, least = -BT_LARGE_FLOAT, top = 0, bottom = 0;
        for (std::size_t i = 0; i < faces * 3; ++i) {
            float c = mesh.positions[i][axis];
            if (c > most) most = top = c;
            if (-c > least) {
                least = -c;
                bottom = c;
            }
        }
        const btScalar margin = 0;
        hi[axis] = top + margin;
        lo[axis] = bottom - margin;
    }
    made->triangles.setPremadeAabb(lo, hi);
    made->bvh = std::make_unique<btBvhTriangleMeshShape>(&made->triangles, true);
    slot = std::move(made);
    return slot->bvh.get();
}

void PhysicsWorld::Impl::rebuildShape(Body& b, const ShapeParams& p) {
    unlink(b);
    b.shape.reset();
    b.params = p;
    b.dirty = true;
    float smallest = 0;
    switch (b.kind) {
        case Kind::Box:
            b.shape = std::make_unique<btBoxShape>(bt(p.dims));
            smallest = 2 * std::min({p.dims.x, p.dims.y, p.dims.z});
            break;
        case Kind::Sphere:
            b.shape = std::make_unique<btSphereShape>(p.dims.x);
            smallest = 2 * p.dims.x;
            break;
        case Kind::Capsule:
            if (p.axis == 0) b.shape = std::make_unique<btCapsuleShapeX>(p.dims.x, p.dims.y);
            else if (p.axis == 2) b.shape = std::make_unique<btCapsuleShapeZ>(p.dims.x, p.dims.y);
            else b.shape = std::make_unique<btCapsuleShape>(p.dims.x, p.dims.y);
            smallest = 2 * p.dims.x;
            break;
        case Kind::Mesh:
            if (p.mesh) {
                if (btBvhTriangleMeshShape* bvh = meshShape(*p.mesh))
                    b.shape = std::make_unique<btScaledBvhTriangleMeshShape>(bvh, bt(p.dims));
            }
            if (p.mesh && !b.shape)
                log::warning("MeshCollider on '" + b.collider->gameObject().name + "': mesh '" + p.mesh->name +
                             "' has no triangles; it touches nothing");
            break;
        case Kind::None: break;
    }
    b.sweepThreshold = kSweepFraction * smallest;
    if (b.shape) {
        b.object.setCollisionShape(b.shape.get());
        link(b);
    }
}

void PhysicsWorld::Impl::link(Body& b) {
    if (b.inWorld || !b.shape) return;
    bullet.addCollisionObject(&b.object, groupBit(b.layer), static_cast<int>(layers.meetMask(b.layer)));
    b.inWorld = true;
}

void PhysicsWorld::Impl::unlink(Body& b) {
    if (!b.inWorld) return;
    bullet.removeCollisionObject(&b.object);
    b.inWorld = false;
}

// ---------------------------------------------------------------- lifecycle

Body* PhysicsWorld::Impl::add(Collider& c) {
    if (c.backendHandle || c.gameObject().isPrototype()) return nullptr;
    Kind kind = kindOf(c);
    if (kind == Kind::None) return nullptr;   // the plain base type has no shape
    auto body = std::make_unique<Body>();
    Body* b = body.get();
    b->collider = &c;
    b->kind = kind;
    b->serial = nextSerial++;
    b->index = bodies.size();
    b->object.setUserPointer(b);
    bodies.push_back(std::move(body));
    c.backendHandle = b;
    sync(*b);
    b->stepCenter = b->syncedCenter;
    b->stepRotation = b->syncedRotation;
    return b;
}

void PhysicsWorld::Impl::remove(Collider& c) {
    Body* b = static_cast<Body*>(c.backendHandle);
    if (!b) return;
    c.backendHandle = nullptr;
    unlink(*b);
    // Leaving the world ends its pairs without exit events.
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(), [b](const Pair& p) { return p.a == b || p.b == b; }), pairs.end());
    std::size_t i = b->index;
    if (i + 1 != bodies.size()) {
        std::swap(bodies[i], bodies.back());
        bodies[i]->index = i;
    }
    bodies.pop_back();
}

void PhysicsWorld::Impl::dropAll() {
    for (auto& b : bodies) {
        unlink(*b);
        b->collider->backendHandle = nullptr;
    }
    bodies.clear();
    pairs.clear();
    rigidbodies.clear();
    bodiesOn.clear();
    meshShapes.clear();
    retiredMeshShapes.clear();
}

bool PhysicsWorld::Impl::sync(Body& b, bool bounds) {
    Collider& c = *b.collider;
    Transform& t = c.transform();
    Vec3 position = t.position();
    Quat rotation = t.rotation();
    Vec3 scale = t.lossyScale();

    int layer = c.gameObject().layer;
    if (!LayerMatrix::inRange(layer)) layer = 0;
    if (layer != b.layer || b.matrixVersion != matrixVersion) {
        b.layer = layer;
        b.matrixVersion = matrixVersion;
        if (b.inWorld) {
            unlink(b);   // the broadphase filters by layer only when pairs are made
            link(b);
        }
        b.dirty = true;
    }

    ShapeParams p = paramsFor(b, scale);
    bool rebuilt = false;
    if (!(p == b.params)) {
        rebuildShape(b, p);
        rebuilt = true;
    }

    Vec3 center = position + math::rotate(rotation, scale * c.center);
    if (rebuilt || center != b.syncedCenter || rotation != b.syncedRotation) {
        b.syncedCenter = center;
        b.syncedRotation = rotation;
        b.object.setWorldTransform(btTransform(bt(rotation), bt(center)));
        if (b.inWorld && bounds) bullet.updateSingleAabb(&b.object);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- step

const GameObject* PhysicsWorld::Impl::nearestBody(const GameObject& o) const {
    if (bodiesOn.empty()) return nullptr;
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (bodiesOn.count(&t->gameObject())) return &t->gameObject();
    return nullptr;
}

bool PhysicsWorld::Impl::mayPair(const Body& a, const Body& b) const {
    const GameObject& ga = a.collider->gameObject();
    const GameObject& gb = b.collider->gameObject();
    if (&ga == &gb || !layers.meet(a.layer, b.layer)) return false;
    if (ga.transform().isChildOf(gb.transform()) || gb.transform().isChildOf(ga.transform())) return false;
    const GameObject* ba = nearestBody(ga);
    const GameObject* bb = nearestBody(gb);
    if (ba && ba == bb) return false;
    return a.collider->hasMoved || b.collider->hasMoved || ba || bb;
}

Pair PhysicsWorld::Impl::makePair(Body* x, Body* y, const Vec3& point) const {
    std::uint64_t ox = x->collider->gameObject().instanceId(), oy = y->collider->gameObject().instanceId();
    std::uint64_t cx = x->collider->instanceId(), cy = y->collider->instanceId();
    if (ox > oy || (ox == oy && cx > cy)) {
        std::swap(x, y);
        std::swap(ox, oy);
        std::swap(cx, cy);
    }
    Pair p;
    p.objA = ox;
    p.objB = oy;
    p.colA = cx;
    p.colB = cy;
    p.a = x;
    p.b = y;
    p.trigger = x->collider->isTrigger || y->collider->isTrigger;
    p.point = point;
    return p;
}

void PhysicsWorld::Impl::collectOverlaps(std::vector<Pair>& out) {
    for (int i = 0, n = dispatcher.getNumManifolds(); i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        int deepest = -1;
        btScalar depth = 0;
        for (int k = 0; k < m->getNumContacts(); ++k) {
            btScalar d = m->getContactPoint(k).getDistance();
            if (d <= depth) {
                depth = d;
                deepest = k;
            }
        }
        if (deepest < 0) continue;
        auto* a = static_cast<Body*>(m->getBody0()->getUserPointer());
        auto* b = static_cast<Body*>(m->getBody1()->getUserPointer());
        if (!mayPair(*a, *b)) continue;
        const btManifoldPoint& pt = m->getContactPoint(deepest);
        out.push_back(makePair(a, b, vec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f)));
    }
}

// A swept mover's broadphase box covers its whole path, so the step's pair search also finds what
// lies along it (cheaper than a query of its own per mover).
void PhysicsWorld::Impl::startSweep(Body& b) {
    b.swept = true;
    b.sweepFrom = btTransform(bt(b.stepRotation), bt(b.stepCenter));
    b.pathHits.clear();
    btVector3 lo, hi, lo2, hi2;
    b.shape->getAabb(b.sweepFrom, lo, hi);
    b.shape->getAabb(b.object.getWorldTransform(), lo2, hi2);
    lo.setMin(lo2);
    hi.setMax(hi2);
    btVector3 slack(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    broadphase.setAabb(b.object.getBroadphaseHandle(), lo - slack, hi + slack, &dispatcher);
}

void PhysicsWorld::Impl::castAlong(Body& mover, Body& other) {
    if (!mayPair(mover, other)) return;
    // A path that starts inside the other is left to the overlap test: a cast out of a penetrating
    // start reports nonsense.
    if (std::binary_search(pairs.begin(), pairs.end(), makePair(&mover, &other, Vec3(0, 0, 0)))) return;
    FirstTouch touch;
    btCollisionWorld::objectQuerySingle(static_cast<btConvexShape*>(mover.shape.get()), mover.sweepFrom,
                                        mover.object.getWorldTransform(), &other.object, other.shape.get(),
                                        other.object.getWorldTransform(), touch, 0);
    if (touch.touched && touch.m_closestHitFraction >= kSweepStart)
        mover.pathHits.push_back(PathHit{&other, touch.m_closestHitFraction, touch.point});
}

void PhysicsWorld::Impl::collectSweeps(const std::vector<Body*>& swept, std::vector<Pair>& out) {
    btBroadphasePairArray& all = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < all.size(); ++i) {
        auto* x = static_cast<Body*>(static_cast<btCollisionObject*>(all[i].m_pProxy0->m_clientObject)->getUserPointer());
        auto* y = static_cast<Body*>(static_cast<btCollisionObject*>(all[i].m_pProxy1->m_clientObject)->getUserPointer());
        if (x->swept) castAlong(*x, *y);
        if (y->swept) castAlong(*y, *x);
    }
    for (Body* b : swept) {
        b->swept = false;
        std::sort(b->pathHits.begin(), b->pathHits.end(), [](const PathHit& p, const PathHit& q) {
            return p.fraction < q.fraction || (p.fraction == q.fraction && p.other->serial < q.other->serial);
        });
        for (const PathHit& h : b->pathHits) {
            out.push_back(makePair(b, h.other, h.point));
            if (!b->collider->isTrigger && !h.other->collider->isTrigger) break;   // a solid stops a solid
        }
    }
}

void PhysicsWorld::Impl::step(float dt) {
    // Bodies: velocity over the step.
    for (Rigidbody* r : rigidbodies) {
        Vec3 p = r->transform().position();
        r->velocity_ = (dt > 0 && r->hasLast_) ? (p - r->lastPosition_) / dt : Vec3(0, 0, 0);
        r->lastPosition_ = p;
        r->hasLast_ = true;
    }

    // Colliders: follow their transforms; remember who moved and who must be swept.
    std::vector<Body*> swept;
    for (auto& owned : bodies) {
        Body& b = *owned;
        bool changed = sync(b, false);
        bool moved = b.syncedCenter != b.stepCenter || b.syncedRotation != b.stepRotation;
        b.velocity = (dt > 0 && !b.fresh) ? (b.syncedCenter - b.stepCenter) / dt : Vec3(0, 0, 0);
        if (moved) b.collider->hasMoved = true;
        if (b.inWorld) {
            // Pairs of two resting colliders keep last step's result without a new narrow phase.
            b.object.forceActivationState(moved || b.fresh || b.dirty ? ACTIVE_TAG : ISLAND_SLEEPING);
            if (moved && b.kind != Kind::Mesh && glm::length(b.syncedCenter - b.stepCenter) > b.sweepThreshold) {
                startSweep(b);
                swept.push_back(&b);
            } else if (changed) {
                bullet.updateSingleAabb(&b.object);
            }
        }
        b.stepCenter = b.syncedCenter;
        b.stepRotation = b.syncedRotation;
        b.fresh = false;
        b.dirty = false;
    }

    bullet.computeOverlappingPairs();
    // Contacts are found afresh for every pair with a mover: a contact kept from an earlier step
    // reads as ever deeper when its object jumps on through the other.
    for (int k = 0, n = dispatcher.getNumManifolds(); k < n; ++k) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(k);
        if (m->getBody0()->isActive() || m->getBody1()->isActive()) m->clearManifold();
    }
    dispatcher.dispatchAllCollisionPairs(broadphase.getOverlappingPairCache(), bullet.getDispatchInfo(), &dispatcher);

    std::vector<Pair> now;
    collectOverlaps(now);
    if (!swept.empty()) collectSweeps(swept, now);
    std::stable_sort(now.begin(), now.end());   // an overlap's own point wins over a swept one
    now.erase(std::unique(now.begin(), now.end(), [](const Pair& x, const Pair& y) { return x.sameAs(y); }), now.end());

    // Diff against the last step: new pairs enter, ended trigger pairs exit.
    std::vector<Event> events;
    auto event = [&](EventKind kind, const Pair& p) {
        events.push_back(Event{kind, Ref<Collider>(p.a->collider), Ref<Collider>(p.b->collider), p.a->serial, p.b->serial,
                               p.point, p.a->velocity, p.b->velocity});
    };
    std::size_t i = 0, j = 0;
    while (i < pairs.size() || j < now.size()) {
        if (j == now.size() || (i < pairs.size() && pairs[i] < now[j])) {
            if (pairs[i].trigger) event(EventKind::TriggerExit, pairs[i]);
            ++i;
        } else if (i == pairs.size() || now[j] < pairs[i]) {
            event(now[j].trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter, now[j]);
            ++j;
        } else {
            now[j].trigger = pairs[i].trigger;   // a pair keeps the kind it began with, so its exit matches
            ++i;
            ++j;
        }
    }
    pairs = std::move(now);

    for (const Event& e : events) deliver(e);
}

namespace {

// The collider while it is still registered as the same body that made the event.
Collider* stillThere(const Ref<Collider>& r, std::uint64_t serial) {
    Collider* c = r.get();
    if (!c || !c->backendHandle || static_cast<Body*>(c->backendHandle)->serial != serial) return nullptr;
    return c;
}

template <class Call>
void toEveryComponent(GameObject& o, Call call) {
    std::vector<Ref<Component>> list;
    list.reserve(o.components().size());
    for (const auto& c : o.components()) list.emplace_back(c.get());
    for (const Ref<Component>& r : list) {
        if (!o.isAlive() || !o.activeInHierarchy()) return;
        if (Component* c = r.get()) call(*c);
    }
}

}  // namespace

void PhysicsWorld::Impl::deliver(const Event& e) {
    Collider* ca = stillThere(e.a, e.serialA);
    Collider* cb = stillThere(e.b, e.serialB);
    if (!ca || !cb) return;   // deactivated or disabled by an earlier event of this step
    GameObject& ga = ca->gameObject();
    GameObject& gb = cb->gameObject();
    if (world.hooks.contact) world.hooks.contact(eventName(e.kind), ga, gb);
    switch (e.kind) {
        case EventKind::CollisionEnter: {
            Collision toA{&gb, cb, e.point, e.velocityB - e.velocityA};
            Collision toB{&ga, ca, e.point, e.velocityA - e.velocityB};
            toEveryComponent(ga, [&](Component& c) { c.onCollisionEnter(toA); });
            toEveryComponent(gb, [&](Component& c) { c.onCollisionEnter(toB); });
            break;
        }
        case EventKind::TriggerEnter:
            toEveryComponent(ga, [&](Component& c) { if (Collider* o = e.b.get()) c.onTriggerEnter(*o); });
            toEveryComponent(gb, [&](Component& c) { if (Collider* o = e.a.get()) c.onTriggerEnter(*o); });
            break;
        case EventKind::TriggerExit:
            toEveryComponent(ga, [&](Component& c) { if (Collider* o = e.b.get()) c.onTriggerExit(*o); });
            toEveryComponent(gb, [&](Component& c) { if (Collider* o = e.a.get()) c.onTriggerExit(*o); });
            break;
    }
}

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>(world)) {}
PhysicsWorld::~PhysicsWorld() = default;

bool PhysicsWorld::loadLayers(const std::string& path, std::string& error) {
    try {
        Json j = SceneLoader::readJsonFile(path, path);
        if (!impl_->layers.load(j, path, error)) return false;
    } catch (const DataError& e) {
        error = e.what();
        return false;
    }
    ++impl_->matrixVersion;
    return true;
}

int PhysicsWorld::layerIndex(const std::string& name) const { return impl_->layers.index(name); }
std::string PhysicsWorld::layerName(int index) const { return impl_->layers.name(index); }
bool PhysicsWorld::layersMeet(int a, int b) const { return impl_->layers.meet(a, b); }

void PhysicsWorld::setLayersMeet(int a, int b, bool meet) {
    if (impl_->layers.meet(a, b) == meet) return;
    impl_->layers.set(a, b, meet);
    ++impl_->matrixVersion;
}

void PhysicsWorld::step(float deltaTime) { impl_->step(deltaTime); }

void PhysicsWorld::add(Collider& c) { impl_->add(c); }
void PhysicsWorld::remove(Collider& c) { impl_->remove(c); }

void PhysicsWorld::addBody(Rigidbody& body) {
    auto& list = impl_->rigidbodies;
    if (std::find(list.begin(), list.end(), &body) != list.end()) return;
    list.push_back(&body);
    impl_->bodiesOn[&body.gameObject()] += 1;
    body.velocity_ = Vec3(0, 0, 0);
    body.lastPosition_ = body.transform().position();
    body.hasLast_ = true;
}

void PhysicsWorld::removeBody(Rigidbody& body) {
    auto& list = impl_->rigidbodies;
    auto it = std::find(list.begin(), list.end(), &body);
    if (it == list.end()) return;
    list.erase(it);
    auto on = impl_->bodiesOn.find(&body.gameObject());
    if (on != impl_->bodiesOn.end() && --on->second <= 0) impl_->bodiesOn.erase(on);
    body.velocity_ = Vec3(0, 0, 0);
    body.hasLast_ = false;
}

void PhysicsWorld::clear() { impl_->dropAll(); }

// ---------------------------------------------------------------- queries

bool PhysicsWorld::raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    float length = glm::length(ray.direction);
    if (!(length > 0) || !std::isfinite(length) || !(maxDistance > 0)) return false;
    if (!std::isfinite(ray.origin.x) || !std::isfinite(ray.origin.y) || !std::isfinite(ray.origin.z)) return false;
    Vec3 direction = ray.direction / length;
    float reach = std::min(maxDistance, kMaxRayLength);

    impl_->syncLayers(static_cast<std::uint32_t>(layerMask));   // moves made earlier in this frame count
    btVector3 from = bt(ray.origin), to = bt(ray.origin + direction * reach);
    MaskedRay result(from, to, static_cast<std::uint32_t>(layerMask));
    impl_->bullet.rayTest(from, to, result);
    if (!result.hasHit()) return false;

    auto* b = static_cast<Body*>(result.m_collisionObject->getUserPointer());
    hit.point = vec(result.m_hitPointWorld);
    btVector3 n = result.m_hitNormalWorld;
    hit.normal = n.length2() > 0 ? vec(n.normalized()) : -direction;
    hit.distance = result.m_closestHitFraction * reach;
    hit.collider = b->collider;
    hit.transform = &b->collider->transform();
    hit.gameObject = &b->collider->gameObject();
    return true;
}

bool PhysicsWorld::linecast(const Vec3& start, const Vec3& end, RaycastHit& hit, int layerMask) {
    Vec3 d = end - start;
    float length = glm::length(d);
    if (!(length > 0)) return false;
    return raycast(Ray{start, d / length}, hit, length, layerMask);
}

bool Physics::raycast(const Ray& r, RaycastHit& h, float d, int m) { return World::current().physics().raycast(r, h, d, m); }
bool Physics::raycast(const Vec3& o, const Vec3& dir, RaycastHit& h, float d, int m) { return raycast(Ray{o, dir}, h, d, m); }
bool Physics::linecast(const Vec3& a, const Vec3& b, RaycastHit& h, int m) { return World::current().physics().linecast(a, b, h, m); }

// ---------------------------------------------------------------- components and codecs

void FieldCodec<LayerMask>::read(const Json& j, LayerMask& out, LoadContext& ctx) {
    if (j.is_number()) {
        out.value = codec::readInt(j, ctx);
        return;
    }
    if (!j.is_array()) ctx.fail("expected a layer mask: a number or a list of layer names, got " + jsonTypeName(j));
    int value = 0;
    for (const Json& item : j) {
        if (!item.is_string()) ctx.fail("expected a layer name (string) in the layer mask, got " + jsonTypeName(item));
        int index = ctx.world().physics().layerIndex(item.get<std::string>());
        if (index < 0) ctx.fail("unknown layer '" + item.get<std::string>() + "' in the layer mask (see layers.json)");
        value |= groupBit(index);
    }
    out.value = value;
}

void FieldCodec<LayerMask>::node(const LayerMask& m, Node& out) { out = Node::of(Json(m.value)); }

KESTRAVA_REGISTER(Collider)
KESTRAVA_REGISTER(BoxCollider)
KESTRAVA_REGISTER(SphereCollider)
KESTRAVA_REGISTER(CapsuleCollider)
KESTRAVA_REGISTER(MeshCollider)
KESTRAVA_REGISTER(Rigidbody, custom(reg.property("velocity", [](Rigidbody& r) { return nodeOf(r.velocity()); }, nullptr, false)))

Collider::Collider(const Collider& other) : Component(other), isTrigger(other.isTrigger), center(other.center) {}

void PhysicsWorld::prepareMeshShape(const MeshCollider& collider) {
    if (const Mesh* mesh = collider.mesh.get()) impl_->meshShape(*mesh);
}

void Collider::onEnable() { world().physics().add(*this); }
void Collider::onDisable() { world().physics().remove(*this); }
void Collider::onDestroy() { world().physics().remove(*this); }

void Rigidbody::onEnable() { world().physics().addBody(*this); }
void Rigidbody::onDisable() { world().physics().removeBody(*this); }
void Rigidbody::onDestroy() { world().physics().removeBody(*this); }

}  // namespace engine
