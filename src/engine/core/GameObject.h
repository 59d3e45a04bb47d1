// A scene object: name, tag, layer, active flag, a Transform and components.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/JsonFwd.h"
#include "engine/core/Transform.h"

namespace engine {

class World;

class GameObject : public Object {
public:
    GameObject(World* world, std::string name);
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    World& world() const { return *world_; }
    Transform& transform() const { return *transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);
    bool compareTag(const std::string& t) const { return tag == t; }

    // --- components
    template <class T> T* getComponent() const;
    template <class T> std::vector<T*> getComponents() const;
    template <class T> T* getComponentInChildren() const;   // self first, then children depth first (active only)
    template <class T> T* addComponent();
    Component* getComponent(const TypeInfo& type) const;
    Component* addComponent(const TypeInfo& type);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls the method of that name on every component that has one; without a receiver it logs an
    // error when requireReceiver is set. An inactive object receives nothing. Returns whether any
    // component handled it.
    bool sendMessage(const std::string& method, const Json* arg = nullptr, bool requireReceiver = false);

    bool isPrototype() const { return prototype_; }   // part of a template, never runs
    bool survivesSceneLoads() const { return dontDestroyOnLoad_; }

    // Loader only: flags set before the object joins the world.
    void setActiveSelfForLoader(bool on) { activeSelf_ = on; }
    void setDontDestroyOnLoadForLoader(bool on) { dontDestroyOnLoad_ = on; }

    // --- static conveniences on the current world
    static GameObject* find(const std::string& name);                          // active objects only
    static GameObject* findWithTag(const std::string& tag);                    // first active with the tag
    static std::vector<GameObject*> findGameObjectsWithTag(const std::string& tag);

private:
    friend class World;
    friend class Transform;
    void attach(std::unique_ptr<Component> c);
    void refreshActiveInHierarchy(bool parentActive);
    void becameActive();
    void becameInactive();

    World* world_;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool prototype_ = false;
    bool dontDestroyOnLoad_ = false;
    bool inScene_ = false;
};

template <class T>
T* GameObject::getComponent() const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::getComponentInChildren() const {
    if (auto* t = getComponent<T>()) return t;
    for (Transform* child : transform_->children())
        if (child->gameObject().activeInHierarchy())
            if (auto* t = child->gameObject().getComponentInChildren<T>()) return t;
    return nullptr;
}

template <class T>
T* GameObject::addComponent() {
    return static_cast<T*>(addComponent(typeInfoOf<T>()));
}

template <class T>
T* Component::getComponent() const {
    return gameObject_->getComponent<T>();
}

inline Transform& Component::transform() const { return gameObject_->transform(); }

}  // namespace engine
