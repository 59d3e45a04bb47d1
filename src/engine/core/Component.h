// The base of every game behaviour and engine component.
//
// A component overrides only the steps it uses. The engine calls, in this order of a component's life:
// awake (when its object first becomes active) -> onEnable -> start (before its first update, only while
// enabled) -> update / lateUpdate / onGUI every frame while enabled and active -> onDisable -> onDestroy.
// Contact steps reach it before the frame's updates, also while disabled (never while inactive).
//
// Methods called by name (invoke, invokeRepeating, sendMessage, tween completions, UI bindings) must be
// listed in the component's registration (see Reflection.h).
//
// This header needs nothing of GameObject or Transform: the templates and inline calls that reach a
// component's object are in GameObject.h. Game code includes engine/Core.h, which has all three.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/Sequence.h"
#include "engine/math/Math.h"

namespace engine {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;
class Template;

class Component : public Object {
public:
    Component() = default;
    Component(const Component& other);  // template copies: fields come along, engine bookkeeping does not
    Component& operator=(const Component&) = delete;
    ~Component() override;

    GameObject& gameObject() const {
        KESTRAVA_CHECK(gameObject_, "a component used before it is on an object (components come from addComponent)");
        return *gameObject_;
    }
    Transform& transform() const;
    const TypeInfo& typeInfo() const { return *type_; }
    World& world() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;

    // --- steps (override what you use)
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onGUI() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onApplicationPause(bool) {}

    // --- calls by name on this component, in game time (they keep firing while disabled or inactive)
    void invoke(const std::string& method, float delay);
    void invokeRepeating(const std::string& method, float delay, float rate);  // rate 0 runs once
    void cancelInvoke(const std::string& method);
    void cancelInvoke();
    bool isInvoking(const std::string& method) const;

    // --- timed sequences (stop when the object is deactivated or destroyed, not when disabled)
    void startSequence(Sequence sequence);
    void stopAllSequences();

    // --- conveniences
    template <class T> T* getComponent() const;
    GameObject* instantiate(const Template& tpl, const Vec3& position, const Quat& rotation) const;

    bool started() const { return started_; }

private:
    friend class GameObject;
    friend class World;
    GameObject* gameObject_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // onEnable has run without a matching onDisable
};

}  // namespace engine
