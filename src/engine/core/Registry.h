// Names as data: every component type registers the fields that data may set and the methods that
// may be called by name. One registry serves the scene loader, sendMessage, the scheduler, the trace's
// watches and the input scripts' "set", "send" and "call" lines.
//
// The header line under a class (Reflection.h) lists the names; this file is the other half, for the
// .cpp files that register types, read fields or call methods by name:
//
//   KESTRAVA_COMPONENT(BulletScript,                       // in BulletScript.h
//       fields(speed, lifetime, smoke),        // set by scene data, watchable
//       state(startTime),                      // run-time state: watchable, never in scene data
//       methods(spawnEnemy),                   // callable by name (no argument or one)
//       statics(seekerLaunchTime),             // static fields, watchable as Class::field
//       staticMethods(SharedInstance),         // static operations, callable as Class::Method
//       custom(reg.method("show", &Self::showArg)))   // anything else, with the builder `reg`
//
//   KESTRAVA_REGISTER(BulletScript)                        // in BulletScript.cpp
//   KESTRAVA_REGISTER(Camera, custom(reg.property(...)))   // sections that need this file's types
//
// Nothing here needs the JSON library: files that only register types compile without it. Files that
// read what a field or method gives back (Node, Json) include Node.h.
//
// Sections: fast lookup tables are built once at start-up; nothing here runs per frame unless asked.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/JsonFwd.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/math/Math.h"

namespace engine {

class Component;
class GameObject;
class Transform;
class World;

// Where data is being applied, for resolving references and for error messages.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // Finds the object at a path ("Name" or "Root/Child/Grandchild") and calls apply with it; during a
    // scene load this happens once every object exists. A path that names nothing is an error.
    virtual void resolveObject(const std::string& path, std::function<void(GameObject*)> apply) = 0;
    virtual World& world() = 0;

    std::string where;  // "file: /objects/3/components/X/field (object 'Name')"
    [[noreturn]] void fail(const std::string& what) const;
};


// How a field type is read from data, shown in watches and re-pointed in template copies: the
// FieldCodec<T> declared in Reflection.h, specialised in FieldCodecs.h for numbers, strings, vectors,
// enums, references and lists, and by the engine's own value types beside their classes.

struct FieldInfo {
    std::string name;
    bool sceneSettable = true;
    std::function<void(Component&, const Json&, LoadContext&)> set;
    std::function<Node(Component&)> get;
    std::function<void(Component&, const RemapFn&)> remap;   // empty for plain values
};

struct MethodInfo {
    std::string name;
    std::function<Json(Component&)> call0;                    // empty when no such overload
    std::function<Json(Component&, const Json&)> call1;       // empty when no such overload
};

struct StaticFieldInfo {
    std::string name;
    std::function<Node()> get;
    std::function<void(const Json&, LoadContext&)> set;
};

struct StaticMethodInfo {
    std::string name;
    std::function<Json()> call0;
    std::function<Json(const Json&)> call1;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    const TypeInfo* base = nullptr;
    std::function<std::unique_ptr<Component>()> create;                  // empty for abstract and static-only types
    std::function<std::unique_ptr<Component>(const Component&)> clone;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::vector<StaticFieldInfo> staticFields;
    std::vector<StaticMethodInfo> staticMethods;
    bool hasStart = false, hasUpdate = false, hasLateUpdate = false, hasGUI = false;

    const FieldInfo* findField(const std::string& n) const;
    const MethodInfo* findMethod(const std::string& n) const;
    const StaticFieldInfo* findStaticField(const std::string& n) const;
    const StaticMethodInfo* findStaticMethod(const std::string& n) const;
    bool isA(const TypeInfo& other) const;
    std::vector<std::string> fieldNames() const;

    std::unordered_map<std::string, std::size_t> fieldIndex, methodIndex, staticFieldIndex, staticMethodIndex;
    void buildIndex();
};

namespace registry {
TypeInfo& add(const std::string& name, std::type_index type);
const TypeInfo* find(const std::string& name);      // components and static-only types
const TypeInfo* find(std::type_index type);
std::vector<const TypeInfo*> all();

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int>> values;
};
const EnumInfo& addEnum(std::type_index type, EnumInfo info);
const EnumInfo* findEnum(std::type_index type);
}  // namespace registry

namespace detail {
template <class... A> struct FirstArg { using type = void; };
template <class A0> struct FirstArg<A0> { using type = std::decay_t<A0>; };
// A method's argument read from a script or data; a json type_error when it does not fit. Defined in
// Registry.cpp for bool, the integer and floating-point types and std::string.
template <class A> A argumentAs(const Json& j);
}  // namespace detail

// The builder's calls write their result into a Node; these turn them into the registry's calls
// (Registry.cpp, where Node and Json are complete).
namespace codec {
using ReadInto = std::function<void(Component&, Node&)>;
using CallInto = std::function<void(Component&, Node&)>;
using CallWithInto = std::function<void(Component&, const Json&, Node&)>;
std::function<Node(Component&)> getter(ReadInto read);
std::function<Node()> staticGetter(std::function<void(Node&)> read);
std::function<Json(Component&)> caller(CallInto call);
std::function<Json(Component&, const Json&)> callerWith(CallWithInto call);
std::function<Json()> staticCaller(std::function<void(Node&)> call);
std::function<Json(const Json&)> staticCallerWith(std::function<void(const Json&, Node&)> call);
}  // namespace codec

// --- the builder the registration macro drives
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}
    TypeInfo& info() { return info_; }

    // First in a derived type's registration: the base's fields and methods come first, as in data.
    template <class Base>
    void inherit() {
        if constexpr (!std::is_void_v<Base>) {
            static_assert(std::is_base_of_v<Base, T>, "a registered base must be a base class");
            const TypeInfo& base = typeInfoOf<Base>();
            info_.base = &base;
            for (const auto& f : base.fields) info_.fields.push_back(f);
            for (const auto& m : base.methods) info_.methods.push_back(m);
        }
    }

    template <class F>
    void field(const char* name, F T::*member, bool sceneSettable) {
        FieldInfo f;
        f.name = name;
        f.sceneSettable = sceneSettable;
        f.set = [member](Component& c, const Json& j, LoadContext& ctx) {
            FieldCodec<F>::read(j, static_cast<T&>(c).*member, ctx);
        };
        f.get = codec::getter([member](Component& c, Node& out) { FieldCodec<F>::node(static_cast<T&>(c).*member, out); });
        if constexpr (FieldCodec<F>::kHasReferences) {
            f.remap = [member](Component& c, const RemapFn& map) { FieldCodec<F>::remap(static_cast<T&>(c).*member, map); };
        }
        add(std::move(f));
    }

    // A computed field (engine components: transform position, camera aspect, ...); for files that
    // include Node.h.
    void property(const char* name, std::function<Node(T&)> get, std::function<void(T&, const Json&, LoadContext&)> set,
                  bool sceneSettable = true) {
        FieldInfo f;
        f.name = name;
        f.sceneSettable = sceneSettable && static_cast<bool>(set);
        f.get = [get](Component& c) { return get(static_cast<T&>(c)); };
        if (set) f.set = [set](Component& c, const Json& j, LoadContext& ctx) { set(static_cast<T&>(c), j, ctx); };
        add(std::move(f));
    }

    template <class R, class... A>
    void method(const char* name, R (T::*fn)(A...)) { addMethod(name, fn); }
    template <class R, class... A>
    void method(const char* name, R (T::*fn)(A...) const) { addMethod(name, fn); }

    template <class F>
    void staticField(const char* name, F* ptr) {
        StaticFieldInfo s;
        s.name = name;
        s.get = codec::staticGetter([ptr](Node& out) { FieldCodec<F>::node(*ptr, out); });
        s.set = [ptr](const Json& j, LoadContext& ctx) { FieldCodec<F>::read(j, *ptr, ctx); };
        info_.staticFields.push_back(std::move(s));
    }

    template <class R, class... A>
    void staticMethod(const char* name, R (*fn)(A...)) {
        StaticMethodInfo* s = findOrAddStatic(name);
        if constexpr (sizeof...(A) == 0) {
            s->call0 = codec::staticCaller([fn](Node& out) { resultInto<R>(out, [&] { return fn(); }); });
        } else if constexpr (sizeof...(A) == 1) {
            s->call1 = codec::staticCallerWith([fn](const Json& arg, Node& out) {
                using Arg = typename detail::FirstArg<A...>::type;
                Arg value = detail::argumentAs<Arg>(arg);
                resultInto<R>(out, [&] { return fn(value); });
            });
        }
    }
    // A static operation given as a lambda (for signatures scripts cannot supply, such as callbacks).
    void staticCall(const char* name, std::function<Json()> call0) { findOrAddStatic(name)->call0 = std::move(call0); }

private:
    void add(FieldInfo f) {
        for (auto& existing : info_.fields)
            if (existing.name == f.name) { existing = std::move(f); return; }
        info_.fields.push_back(std::move(f));
    }
    StaticMethodInfo* findOrAddStatic(const char* name) {
        for (auto& s : info_.staticMethods) if (s.name == name) return &s;
        info_.staticMethods.push_back(StaticMethodInfo{name, {}, {}});
        return &info_.staticMethods.back();
    }
    MethodInfo* findOrAdd(const char* name) {
        for (auto& m : info_.methods) if (m.name == name) return &m;
        info_.methods.push_back(MethodInfo{name, {}, {}});
        return &info_.methods.back();
    }
    // A call's result as a watch shows it (a void call leaves out null).
    template <class R, class Fn>
    static void resultInto(Node& out, Fn&& fn) {
        if constexpr (std::is_void_v<R>) fn();
        else FieldCodec<std::decay_t<R>>::node(fn(), out);
    }
    template <class Fn>
    void addMethod(const char* name, Fn fn) {
        MethodInfo* m = findOrAdd(name);
        bindMethod(m, fn);
    }
    template <class R, class... A>
    void bindMethod(MethodInfo* m, R (T::*fn)(A...)) { bindImpl<R, A...>(m, [fn](T& t, auto&&... a) -> decltype(auto) { return (t.*fn)(a...); }); }
    template <class R, class... A>
    void bindMethod(MethodInfo* m, R (T::*fn)(A...) const) { bindImpl<R, A...>(m, [fn](T& t, auto&&... a) -> decltype(auto) { return (t.*fn)(a...); }); }
    template <class R, class... A, class Call>
    void bindImpl(MethodInfo* m, Call call) {
        static_assert(sizeof...(A) <= 1, "methods called by name take no argument or one");
        if constexpr (sizeof...(A) == 0) {
            m->call0 = codec::caller([call](Component& c, Node& out) {
                resultInto<R>(out, [&]() -> decltype(auto) { return call(static_cast<T&>(c)); });
            });
        } else {
            m->call1 = codec::callerWith([call](Component& c, const Json& arg, Node& out) {
                using Arg = typename detail::FirstArg<A...>::type;
                Arg value = detail::argumentAs<Arg>(arg);
                resultInto<R>(out, [&]() -> decltype(auto) { return call(static_cast<T&>(c), value); });
            });
        }
    }
    TypeInfo& info_;
};

namespace detail {
// Which steps a component type overrides, so each frame pass visits only components that use it.
// (The type of &T::step names the class that declares it; an inherited step is Component's own.)
template <class T>
void detectSteps(TypeInfo& info) {
    info.hasStart = !std::is_same_v<decltype(&T::start), void (Component::*)()>;
    info.hasUpdate = !std::is_same_v<decltype(&T::update), void (Component::*)()>;
    info.hasLateUpdate = !std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>;
    info.hasGUI = !std::is_same_v<decltype(&T::onGUI), void (Component::*)()>;
}
}  // namespace detail

template <class T>
const TypeInfo& registerType(const char* name, void (*build)(TypeBuilder<T>&)) {
    TypeInfo& info = registry::add(name, typeid(T));
    if constexpr (std::is_base_of_v<Component, T> && !std::is_abstract_v<T>) {
        info.create = [] { return std::unique_ptr<Component>(new T()); };
        info.clone = [](const Component& c) { return std::unique_ptr<Component>(new T(static_cast<const T&>(c))); };
    }
    if constexpr (std::is_base_of_v<Component, T>) detail::detectSteps<T>(info);
    TypeBuilder<T> builder(info);
    build(builder);
    info.buildIndex();
    return info;
}

// The builder an enumeration's names are read into (see KESTRAVA_ENUM).
class EnumBuilder {
public:
    void name(const char* n) { info.name = n; }
    void value(const char* n, int v) { info.values.emplace_back(n, v); }
    registry::EnumInfo info;
};

// An enumeration's names, built on first use and entered in the registry.
template <class E>
const registry::EnumInfo& enumInfoOf() {
    static const registry::EnumInfo& info = registry::addEnum(typeid(E), [] {
        EnumBuilder builder;
        kestravaDescribeEnum(builder, TypeTag<E>{});
        return std::move(builder.info);
    }());
    return info;
}

}  // namespace engine

// --- the registration, once per type in its .cpp (in the namespace of the type). Extra sections here
// are for what needs this file's types (computed properties that build JSON, say).
#define KESTRAVA_REGISTER(T, ...)                                                                   \
    const ::engine::TypeInfo& kestravaTypeInfo(::engine::TypeTag<T>) {                              \
        static const ::engine::TypeInfo& info = ::engine::registerType<T>(                          \
            #T, [](::engine::TypeBuilder<T>& reg) {                                                  \
                kestravaDescribe(reg, ::engine::TypeTag<T>{});                                       \
                using Self = T;                                                                      \
                static_assert(sizeof(Self) > 0);                                                     \
                __VA_OPT__(KESTRAVA_FOR_EACH_A(KESTRAVA_APPLY_SECTION, __VA_ARGS__))                 \
            });                                                                                      \
        return info;                                                                                 \
    }                                                                                                \
    namespace {                                                                                      \
    [[maybe_unused]] const ::engine::TypeInfo& KESTRAVA_CAT(kestravaRegistered_, T) =               \
        kestravaTypeInfo(::engine::TypeTag<T>{});                                                    \
    }

#include "engine/core/FieldCodecs.h"
#include "engine/core/RefCodecs.h"
