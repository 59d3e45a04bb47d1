/*
 * Builds an object with its Transform and carries changes of its active state to its components
 * and children. setActive works out the effective state from the parent's, and
 * refreshActiveInHierarchy passes it down the tree. Where that state flips on an object in a scene
 * that is not a prototype, the components get awake() and onEnable(), or onDisable(). Flags on
 * each component keep these calls from repeating, and addComponent follows the same order for a
 * late arrival.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace engine {

// The Transform is marked as awoken here, so becameActive never calls awake() on it.
GameObject::GameObject(World* world, std::string n) : name(std::move(n)), world_(world) {
    auto t = std::make_unique<Transform>();
    t->gameObject_ = this;
    t->type_ = &typeInfoOf<Transform>();
    t->awoken_ = true;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

void GameObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    Transform* p = transform_->parent();
    refreshActiveInHierarchy(p ? p->gameObject().activeInHierarchy() : true);
}

void GameObject::refreshActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // Hooks run only when the effective state flips: switching on a child of an inactive parent
    // sets activeSelf_, but now stays false and nothing is called.
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        if (inScene_ && !prototype_) {
            if (now) becameActive();
            else becameInactive();
        }
    }
    for (Transform* child : transform_->children()) child->gameObject().refreshActiveInHierarchy(activeInHierarchy_);
}

void GameObject::becameActive() {
    // Copy: a waking component may add others.
    std::vector<Component*> list;
    for (auto& c : components_) list.push_back(c.get());
    for (Component* c : list) {
        if (!c->awoken_) { c->awoken_ = true; c->awake(); }
    }
    // A second pass, so every component in the list has had awake() before the first onEnable().
    // activeInHierarchy_ is read again each time because a hook may have switched the object off.
    for (Component* c : list) {
        if (c->enabled_ && !c->enabledCalled_ && activeInHierarchy_) { c->enabledCalled_ = true; c->onEnable(); }
    }
}

void GameObject::becameInactive() {
    for (auto& c : components_) {
        // Clearing enabledCalled_ lets onEnable() run at the next activation; awoken_ stays set,
        // so awake() does not.
        if (c->enabledCalled_) { c->enabledCalled_ = false; c->onDisable(); }
        world_->scheduler().stopSequences(*c);
    }
}

Component* GameObject::getComponent(const TypeInfo& type) const {
    for (const auto& c : components_)
        if (c->type_->isA(type)) return c.get();
    return nullptr;
}

void GameObject::attach(std::unique_ptr<Component> c) {
    c->gameObject_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    if (inScene_ && !prototype_) world_->registerComponent(raw);
}

Component* GameObject::addComponent(const TypeInfo& type) {
    if (!type.create) {
        log::error("addComponent: " + type.name + " cannot be created (abstract or not a component)");
        return nullptr;
    }
    auto c = type.create();
    c->type_ = &type;
    Component* raw = c.get();
    attach(std::move(c));
    if (inScene_ && !prototype_ && activeInHierarchy_) {
        raw->awoken_ = true;
        raw->awake();
        if (raw->enabled_ && !raw->enabledCalled_ && activeInHierarchy_) { raw->enabledCalled_ = true; raw->onEnable(); }
    }
    return raw;
}

bool GameObject::sendMessage(const std::string& method, const Json* arg, bool requireReceiver) {
    if (!activeInHierarchy_ || prototype_) return false;
    bool handled = false;
    // Refs, not raw pointers, because a called method may destroy a component further down the
    // list; its Ref then gives null and is skipped.
    std::vector<Ref<Component>> list;
    for (auto& c : components_) list.emplace_back(c.get());
    for (auto& ref : list) {
        Component* c = ref.get();
        if (!c) continue;
        const MethodInfo* m = c->type_->findMethod(method);
        if (!m) continue;
        // An argument of 5 goes to call1 if the method has it, otherwise call0 runs and the 5 is
        // dropped. With no argument call0 is preferred, and a method with only call1 gets a null
        // Json.
        if (arg && !arg->is_null() && m->call1) { m->call1(*c, *arg); handled = true; }
        else if (m->call0) { m->call0(*c); handled = true; }
        else if (m->call1) { m->call1(*c, Json()); handled = true; }
    }
    if (!handled && requireReceiver) log::error("SendMessage " + method + " has no receiver on '" + name + "'");
    return handled;
}

GameObject* GameObject::find(const std::string& n) { return World::current().find(n); }
GameObject* GameObject::findWithTag(const std::string& t) { return World::current().findWithTag(t); }
std::vector<GameObject*> GameObject::findGameObjectsWithTag(const std::string& t) {
    return World::current().findGameObjectsWithTag(t);
}

}  // namespace engine
