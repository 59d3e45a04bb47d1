// Position, rotation and scale of an object, local to its parent, with world getters and setters.
// World values are computed from the parent chain when first asked and kept until this transform or
// one above it changes (the change marks the whole subtree below it).
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

enum class Space { Self, World };

class Transform : public Component {
public:
    Transform() = default;
    Transform(const Transform& other);  // copies local values only, never the parent or children

    // --- local
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return math::eulerAngles(localRotation_); }
    void setLocalPosition(const Vec3& p) { localPosition_ = p; changed(); }
    void setLocalRotation(const Quat& q) { localRotation_ = q; changed(); }
    void setLocalScale(const Vec3& s) { localScale_ = s; changed(); }
    void setLocalEulerAngles(const Vec3& e) { localRotation_ = math::euler(e); changed(); }

    // --- world
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    Vec3 eulerAngles() const { return math::eulerAngles(rotation()); }
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    void setEulerAngles(const Vec3& e) { setRotation(math::euler(e)); }
    void setPositionAndRotation(const Vec3& p, const Quat& q) { setPosition(p); setRotation(q); }

    Vec3 forward() const { return math::rotate(rotation(), math::kForward); }
    Vec3 up() const { return math::rotate(rotation(), math::kUp); }
    Vec3 right() const { return math::rotate(rotation(), math::kRight); }

    // --- moves
    void translate(const Vec3& delta, Space space = Space::Self);
    void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void lookAt(const Vec3& worldPoint, const Vec3& worldUp = math::kUp);
    void lookAt(const Transform& target, const Vec3& worldUp = math::kUp) { lookAt(target.position(), worldUp); }

    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const { return math::rotate(rotation(), local); }

    // --- hierarchy
    Transform* parent() const { return parent_; }
    void setParent(Transform* newParent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    Transform* find(const std::string& childPath) const;  // "Child/Grandchild"
    Transform* root();
    bool isChildOf(const Transform& other) const;

private:
    friend class GameObject;
    friend class World;
    // A local value or the parent changed: the world values of this transform and of everything
    // below it are out of date. (Below a transform whose world values are out of date, all are.)
    void changed() {
        worldValid_ = false;
        for (Transform* c : children_) c->worldChanged();
    }
    void worldChanged() {
        if (!worldValid_) return;
        worldValid_ = false;
        for (Transform* c : children_) c->worldChanged();
    }
    void computeWorld() const;

    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_ = math::identity();
    Vec3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    // World values of a transform with a parent, valid while worldValid_.
    mutable Vec3 worldPosition_{0, 0, 0};
    mutable Quat worldRotation_ = math::identity();
    mutable Vec3 worldScale_{1, 1, 1};
    mutable bool worldValid_ = false;
};

KESTRAVA_COMPONENT(Transform)   // placement in world and local terms, as properties (Transform.cpp)

}  // namespace engine
