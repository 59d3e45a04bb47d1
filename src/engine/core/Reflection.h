// Names as data, the half a header carries: under each class one line says which fields data may set
// and which methods may be called by name, and the class's .cpp registers the type once.
//
//   // BulletScript.h, under the class
//   KESTRAVA_COMPONENT(BulletScript, fields(speed, lifetime, smoke), methods(explode))
//   // BulletScript.cpp
//   KESTRAVA_REGISTER(BulletScript)
//
// The header line only declares: it becomes a function template that no including file instantiates,
// so a component's header costs next to nothing to include. The registration body (the builder, every
// field's codec, the std::function thunks) is compiled once, where KESTRAVA_REGISTER stands. A field
// or method added to the header line needs nothing else. Sections and the builder: Registry.h.
//
// Registration is lazy: each type's table is built on the first call of its accessor (typeInfoOf<T>,
// a function-local static), and KESTRAVA_REGISTER also calls it at start-up so that the type can be
// found by name. A derived type's table reads its base's through the base's accessor, so no order of
// object files or of static initialisation can leave a base half-built.
#pragma once

#include <functional>

#include "engine/core/Preprocessor.h"

namespace engine {

class Object;

struct TypeInfo;
struct Node;
class LoadContext;
template <class T>
class TypeBuilder;
template <class T, class Enable = void>
struct FieldCodec;
using RemapFn = std::function<Object*(Object*)>;  // prototype object -> its copy (or itself), for template copies

// Picks a type's own accessor by argument-dependent lookup (in the type's namespace, never a base's).
template <class T>
struct TypeTag {};

// The names a registered type offers (built on first use).
template <class T>
const TypeInfo& typeInfoOf() {
    return kestravaTypeInfo(TypeTag<T>{});
}

}  // namespace engine

// --- sections of a registration line (expanded inside the describe template; `reg` is the builder)
#define KESTRAVA_SECTION_fields(...) KESTRAVA_FOR_EACH_B(KESTRAVA_ITEM_FIELD, __VA_ARGS__)
#define KESTRAVA_SECTION_state(...) KESTRAVA_FOR_EACH_B(KESTRAVA_ITEM_STATE, __VA_ARGS__)
#define KESTRAVA_SECTION_methods(...) KESTRAVA_FOR_EACH_B(KESTRAVA_ITEM_METHOD, __VA_ARGS__)
#define KESTRAVA_SECTION_statics(...) KESTRAVA_FOR_EACH_B(KESTRAVA_ITEM_STATIC, __VA_ARGS__)
#define KESTRAVA_SECTION_staticMethods(...) KESTRAVA_FOR_EACH_B(KESTRAVA_ITEM_STATIC_METHOD, __VA_ARGS__)
#define KESTRAVA_SECTION_custom(...) __VA_ARGS__;
#define KESTRAVA_ITEM_FIELD(x) reg.field(#x, &Self::x, true);
#define KESTRAVA_ITEM_STATE(x) reg.field(#x, &Self::x, false);
#define KESTRAVA_ITEM_METHOD(x) reg.method(#x, &Self::x);
#define KESTRAVA_ITEM_STATIC(x) reg.staticField(#x, &Self::x);
#define KESTRAVA_ITEM_STATIC_METHOD(x) reg.staticMethod(#x, &Self::x);
#define KESTRAVA_APPLY_SECTION(s) KESTRAVA_CAT(KESTRAVA_SECTION_, s)

// The declaration a header carries: the accessor, and what the registration will hold as a template
// over the builder (only KESTRAVA_REGISTER instantiates it).
#define KESTRAVA_DECLARE_IMPL(T, BASE, ...)                                                         \
    const ::engine::TypeInfo& kestravaTypeInfo(::engine::TypeTag<T>);                               \
    template <class KestravaBuilder>                                                                 \
    void kestravaDescribe(KestravaBuilder& reg, ::engine::TypeTag<T>) {                             \
        using Self = T;                                                                              \
        static_assert(sizeof(Self) > 0);                                                             \
        reg.template inherit<BASE>();                                                                \
        __VA_OPT__(KESTRAVA_FOR_EACH_A(KESTRAVA_APPLY_SECTION, __VA_ARGS__))                         \
    }

// A component (or a class with statics only) and its names.
#define KESTRAVA_COMPONENT(T, ...) KESTRAVA_DECLARE_IMPL(T, void __VA_OPT__(, ) __VA_ARGS__)
// A component that inherits the fields and methods of a registered base component.
#define KESTRAVA_COMPONENT_DERIVED(T, BASE, ...) KESTRAVA_DECLARE_IMPL(T, BASE __VA_OPT__(, ) __VA_ARGS__)
// A plain class whose static fields and operations are reachable by name.
#define KESTRAVA_STATIC_TYPE(T, ...) KESTRAVA_DECLARE_IMPL(T, void __VA_OPT__(, ) __VA_ARGS__)

// Names for an enumeration (data may give either the name or the number). T may be nested in a class
// (KESTRAVA_ENUM(Shake::ShakePhase, positive, negative, neutral)). Nothing to register in a .cpp: the
// table is built the first time a field of that type is read or shown.
#define KESTRAVA_ENUM_ITEM(x) reg.value(#x, static_cast<int>(Self::x));
#define KESTRAVA_ENUM(T, ...)                                                                       \
    template <class KestravaBuilder>                                                                 \
    void kestravaDescribeEnum(KestravaBuilder& reg, ::engine::TypeTag<T>) {                         \
        using Self = T;                                                                              \
        reg.name(#T);                                                                                \
        KESTRAVA_FOR_EACH_B(KESTRAVA_ENUM_ITEM, __VA_ARGS__)                                         \
    }
// Older spelling for an enumeration inside a class; Id is not needed any more.
#define KESTRAVA_NESTED_ENUM(Id, T, ...) KESTRAVA_ENUM(T, __VA_ARGS__)
