#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Node.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace engine {

Transform::Transform(const Transform& other)
    : Component(other),
      localPosition_(other.localPosition_),
      localRotation_(other.localRotation_),
      localScale_(other.localScale_) {}

// The same arithmetic as the parent's transformPoint, so a kept value is the very float the chain
// would give.
void Transform::computeWorld() const {
    const Vec3 parentPosition = parent_->position();
    const Quat parentRotation = parent_->rotation();
    const Vec3 parentScale = parent_->lossyScale();
    worldPosition_ = parentPosition + math::rotate(parentRotation, parentScale * localPosition_);
    worldRotation_ = math::multiply(parentRotation, localRotation_);
    worldScale_ = parentScale * localScale_;
    worldValid_ = true;
}

Vec3 Transform::position() const {
    if (!parent_) return localPosition_;
    if (!worldValid_) computeWorld();
    return worldPosition_;
}

Quat Transform::rotation() const {
    if (!parent_) return localRotation_;
    if (!worldValid_) computeWorld();
    return worldRotation_;
}

Vec3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    if (!worldValid_) computeWorld();
    return worldScale_;
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    return position() + math::rotate(rotation(), lossyScale() * local);
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    Vec3 s = lossyScale();
    Vec3 v = math::rotate(math::inverse(rotation()), world - position());
    return {s.x != 0 ? v.x / s.x : 0, s.y != 0 ? v.y / s.y : 0, s.z != 0 ? v.z / s.z : 0};
}

void Transform::setPosition(const Vec3& p) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    changed();
}

void Transform::setRotation(const Quat& q) {
    localRotation_ = parent_ ? math::multiply(math::inverse(parent_->rotation()), q) : q;
    changed();
}

void Transform::translate(const Vec3& delta, Space space) {
    if (space == Space::Self) setPosition(position() + transformDirection(delta));
    else setPosition(position() + delta);
}

void Transform::rotate(const Vec3& e, Space space) {
    Quat q = math::euler(e);
    if (space == Space::Self) {
        localRotation_ = math::multiply(localRotation_, q);
        changed();
    } else {
        setRotation(math::multiply(q, rotation()));
    }
}

void Transform::lookAt(const Vec3& worldPoint, const Vec3& worldUp) {
    Vec3 dir = worldPoint - position();
    if (dir.x == 0 && dir.y == 0 && dir.z == 0) return;   // looking at itself: keep the rotation
    setRotation(math::lookRotation(dir, worldUp));
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    for (Transform* p = newParent; p; p = p->parent_)
        if (p == this) return;   // never make a cycle
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    changed();
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
        localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z};
        changed();
    }
    GameObject& go = gameObject();
    go.refreshActiveInHierarchy(parent_ ? parent_->gameObject().activeInHierarchy() : true);
}

Transform* Transform::find(const std::string& childPath) const {
    std::size_t slash = childPath.find('/');
    std::string head = childPath.substr(0, slash);
    for (Transform* c : children_) {
        if (c->gameObject().name != head) continue;
        if (slash == std::string::npos) return c;
        if (Transform* deeper = c->find(childPath.substr(slash + 1))) return deeper;
    }
    return nullptr;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

bool Transform::isChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

namespace {
Node vec3Node(const Vec3& v) { return nodeOf(v); }
}  // namespace

}  // namespace engine

namespace engine {
// Transform's names: world and local placement, readable and settable by data and scripts.
KESTRAVA_REGISTER(Transform,
    custom(reg.property("position", [](Transform& t) { return vec3Node(t.position()); },
                 [](Transform& t, const Json& j, LoadContext& c) { t.setPosition(codec::readVec3(j, c)); });
           reg.property("localPosition", [](Transform& t) { return vec3Node(t.localPosition()); },
                 [](Transform& t, const Json& j, LoadContext& c) { t.setLocalPosition(codec::readVec3(j, c)); });
           reg.property("rotation", [](Transform& t) { return nodeOf(t.rotation()); },
                 [](Transform& t, const Json& j, LoadContext& c) { t.setRotation(codec::readQuat(j, c)); });
           reg.property("localRotation", [](Transform& t) { return nodeOf(t.localRotation()); },
                 [](Transform& t, const Json& j, LoadContext& c) { t.setLocalRotation(codec::readQuat(j, c)); });
           reg.property("eulerAngles", [](Transform& t) { return vec3Node(t.eulerAngles()); },
                 [](Transform& t, const Json& j, LoadContext& c) { t.setEulerAngles(codec::readVec3(j, c)); });
           reg.property("localEulerAngles", [](Transform& t) { return vec3Node(t.localEulerAngles()); },
                 [](Transform& t, const Json& j, LoadContext& c) { t.setLocalEulerAngles(codec::readVec3(j, c)); });
           reg.property("localScale", [](Transform& t) { return vec3Node(t.localScale()); },
                 [](Transform& t, const Json& j, LoadContext& c) { t.setLocalScale(codec::readVec3(j, c)); });
           reg.property("forward", [](Transform& t) { return vec3Node(t.forward()); }, nullptr, false)))
}  // namespace engine
