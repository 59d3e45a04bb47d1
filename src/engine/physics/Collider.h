// Colliders over the Bullet collision world (no dynamics). Any two colliders whose layers may meet
// (data/layers.json) raise contact events on both objects: collision-enter when neither is a trigger,
// trigger-enter / trigger-exit when one is. Objects moved by their transforms are swept between steps.
// A collider takes part while its object is active and the collider enabled (see Physics.h for the
// rules of which pairs raise events).
#pragma once

#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace engine {

class Collider : public Component {
public:
    Collider() = default;
    Collider(const Collider& other);   // template copies: fields only, never the backend's object

    bool isTrigger = false;
    Vec3 center{0, 0, 0};     // local offset

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // Engine bookkeeping: the physics backend's object while registered, else null; whether the
    // collider has ever moved while registered (static scenery never does, see Physics.h).
    void* backendHandle = nullptr;
    bool hasMoved = false;
};

class BoxCollider : public Collider {
public:
    Vec3 size{1, 1, 1};
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;        // 0 = x, 1 = y, 2 = z
};

// A triangle mesh (terrain, large static scenery).
class MeshCollider : public Collider {
public:
    AssetRef<Mesh> mesh;
};

// A contact as the components of one side see it.
struct Collision {
    GameObject* gameObject = nullptr;   // the other object
    Collider* collider = nullptr;       // the other collider
    Vec3 point{0, 0, 0};                // world point of the contact (or of the swept hit)
    Vec3 relativeVelocity{0, 0, 0};     // the other's velocity minus this one's, units per second
};

// Marks an object as a physics body whose velocity others may read. Nothing here is simulated: the
// velocity is the object's displacement over the last physics step divided by its time step.
class Rigidbody : public Component {
public:
    bool isKinematic = true;   // kept for the scene data; every body moves by its transform
    Vec3 velocity() const { return velocity_; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // Engine bookkeeping, written by the physics step.
    Vec3 velocity_{0, 0, 0};
    Vec3 lastPosition_{0, 0, 0};
    bool hasLast_ = false;
};

KESTRAVA_COMPONENT(Collider, fields(isTrigger, center))
KESTRAVA_COMPONENT_DERIVED(BoxCollider, Collider, fields(size))
KESTRAVA_COMPONENT_DERIVED(SphereCollider, Collider, fields(radius))
KESTRAVA_COMPONENT_DERIVED(CapsuleCollider, Collider, fields(radius, height, direction))
KESTRAVA_COMPONENT_DERIVED(MeshCollider, Collider, fields(mesh))
KESTRAVA_COMPONENT(Rigidbody, fields(isKinematic))   // and the computed velocity (PhysicsWorld.cpp)

}  // namespace engine
