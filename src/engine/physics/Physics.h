// Ray casts, line casts and the per-frame contact step over Bullet's collision world.
//
// Which pairs raise events (once per step, on both objects, after the previous step's pairs are
// diffed against this step's):
//   - the two layers meet in the layer matrix (data/layers.json, see LayerMatrix.h);
//   - the colliders are on different objects, neither object is an ancestor of the other, and they
//     do not share the nearest Rigidbody up their hierarchies (one body never touches itself);
//   - at least one of the two has ever moved while registered, or carries a Rigidbody on its
//     object or an ancestor. Two never-moved colliders without a body are static scenery (terrain
//     against trees, a ground site on the terrain): they never form a pair;
//   - they overlap now (a contact at distance <= 0), or a box, sphere or capsule that moved further
//     than half its smallest extent this step met the other along its path (a sweep from the last
//     pose, so a fast bullet cannot pass through a thin target). A sweep by a solid collider stops
//     at the first solid it meets; triggers before that are met too. A swept meeting counts for
//     that step only.
// Neither is a trigger: collision-enter on every component of both objects. One or both triggers:
// trigger-enter when the pair begins and trigger-exit when it ends. A collider that leaves the world
// (object deactivated or destroyed, collider disabled) drops its pairs silently: no exit event.
// Events go out sorted by the two objects' instance ids and reach disabled components, never
// inactive objects.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/JsonFwd.h"
#include "engine/core/Reflection.h"
#include "engine/math/Math.h"

namespace engine {

class Collider;
class MeshCollider;
class Rigidbody;
class Transform;
class GameObject;
class World;
class Camera;

struct Ray {
    Vec3 origin{0, 0, 0};
    Vec3 direction{0, 0, 1};   // unit length
    Vec3 getPoint(float d) const { return origin + direction * d; }
};

struct RaycastHit {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 1, 0};
    float distance = 0;
    Collider* collider = nullptr;
    Transform* transform = nullptr;
    GameObject* gameObject = nullptr;
};

namespace layers {
constexpr int kDefault = 0;
constexpr int kIgnoreRaycast = 2;
constexpr int kAllLayers = ~0;
constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycast);
}  // namespace layers

// The engine's physics, one per world.
class PhysicsWorld {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld();

    // Reads data/layers.json (names and which layer pairs may meet). Missing file: every pair meets.
    // A bad file changes nothing and names the file and the entry in error.
    bool loadLayers(const std::string& path, std::string& error);
    int layerIndex(const std::string& name) const;       // -1 when unknown
    std::string layerName(int index) const;
    bool layersMeet(int a, int b) const;
    void setLayersMeet(int a, int b, bool meet);

    // Syncs every active collider with its transform, finds the overlapping pairs (sweeping moved
    // colliders), diffs them against the previous step and raises the contact events.
    void step(float deltaTime);

    // Nearest hit among the colliders whose layer is in the mask, triggers included, as the
    // colliders stand now (moves and layer changes made earlier in this frame count; only the
    // colliders the mask can see are brought up to date for it, the rest at the next step). Mesh colliders are two-sided; a
    // ray that starts inside a box, sphere or capsule does not hit that collider. A ray hits nothing
    // beyond 1e6 units; its direction need not be unit length. The layer matrix plays no part.
    bool raycast(const Ray& ray, RaycastHit& hit, float maxDistance = math::kInfinity,
                 int layerMask = layers::kDefaultRaycastLayers);
    bool linecast(const Vec3& start, const Vec3& end, RaycastHit& hit, int layerMask = layers::kDefaultRaycastLayers);

    // Bookkeeping from Collider's and Rigidbody's lifecycles.
    void add(Collider& c);
    void remove(Collider& c);
    void addBody(Rigidbody& body);
    void removeBody(Rigidbody& body);
    void clear();                 // drops every collider and body (each registers again when enabled)
    // Builds the triangle tree of a mesh collider's mesh ahead of the collider's first enable, which
    // then finds it made (a scene's loading does this for the colliders it builds).
    void prepareMeshShape(const MeshCollider& collider);

    struct Impl;
private:
    World& world_;
    std::unique_ptr<Impl> impl_;
};

// Static facade for game code on the current world.
class Physics {
public:
    static bool raycast(const Ray& ray, RaycastHit& hit, float maxDistance = math::kInfinity,
                        int layerMask = layers::kDefaultRaycastLayers);
    static bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                        float maxDistance = math::kInfinity, int layerMask = layers::kDefaultRaycastLayers);
    static bool linecast(const Vec3& start, const Vec3& end, RaycastHit& hit,
                         int layerMask = layers::kDefaultRaycastLayers);
};

// A set of layers in data: a number (bit i = layer i), or a list of layer names.
struct LayerMask {
    int value = 0;
};

template <>
struct FieldCodec<LayerMask> {
    static constexpr bool kHasReferences = false;
    static void read(const Json& j, LayerMask& out, LoadContext& ctx);
    static void node(const LayerMask& m, Node& out);
};

}  // namespace engine
