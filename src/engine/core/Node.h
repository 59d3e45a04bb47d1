// What a field, a method's result or a step of a watch path reads as: a plain value, a component, an
// object, or a list of nodes. For the files that read or build them (watches, scripts, computed
// properties); Registry.h only names the type, so that registering a component needs no JSON library.
#pragma once

#include <vector>

#include "engine/core/Json.h"
#include "engine/core/Registry.h"

namespace engine {

struct Node {
    enum class Kind { Value, Component, Object, List };
    Kind kind = Kind::Value;
    Json value;                       // Kind::Value (null when missing)
    engine::Component* component = nullptr;
    engine::GameObject* object = nullptr;
    std::vector<Node> items;          // Kind::List

    static Node of(Json v) { Node n; n.value = std::move(v); return n; }
    static Node ofComponent(engine::Component* c);
    static Node ofObject(engine::GameObject* o);
    static Node list(std::vector<Node> items) { Node n; n.kind = Kind::List; n.items = std::move(items); return n; }
    bool isNull() const { return kind == Kind::Value && value.is_null(); }
    Json toJson() const;              // objects and components read as their object's name
};

// A value as its field codec shows it (a computed property that reads like a field of that type).
template <class T>
Node nodeOf(const T& v) {
    Node n;
    FieldCodec<T>::node(v, n);
    return n;
}

}  // namespace engine
