// How each kind of field is read from data, shown in watches and re-pointed in template copies.
// Included at the end of Registry.h, with RefCodecs.h for references to objects, assets and templates.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/DataName.h"

namespace engine {

std::string jsonTypeName(const Json& j);

namespace codec {
float readFloat(const Json& j, LoadContext& ctx);
int readInt(const Json& j, LoadContext& ctx);
bool readBool(const Json& j, LoadContext& ctx);
std::string readString(const Json& j, LoadContext& ctx);
Vec2 readVec2(const Json& j, LoadContext& ctx);
Vec3 readVec3(const Json& j, LoadContext& ctx);
Vec4 readVec4(const Json& j, LoadContext& ctx);   // colours: [r, g, b] or [r, g, b, a]
Quat readQuat(const Json& j, LoadContext& ctx);   // [x, y, z, w]
int readEnum(const Json& j, std::type_index type, LoadContext& ctx);
Json enumToJson(int value, std::type_index type);
}  // namespace codec

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_same_v<T, float> || std::is_same_v<T, double>>> {
    static constexpr bool kHasReferences = false;
    static void read(const Json& j, T& out, LoadContext& ctx) { out = static_cast<T>(codec::readFloat(j, ctx)); }
    static Node node(const T& v) { return Node::of(Json(v)); }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr bool kHasReferences = false;
    static void read(const Json& j, T& out, LoadContext& ctx) { out = static_cast<T>(codec::readInt(j, ctx)); }
    static Node node(const T& v) { return Node::of(Json(v)); }
};

template <>
struct FieldCodec<bool> {
    static constexpr bool kHasReferences = false;
    static void read(const Json& j, bool& out, LoadContext& ctx) { out = codec::readBool(j, ctx); }
    static Node node(const bool& v) { return Node::of(Json(v)); }
};

template <>
struct FieldCodec<std::string> {
    static constexpr bool kHasReferences = false;
    static void read(const Json& j, std::string& out, LoadContext& ctx) { out = codec::readString(j, ctx); }
    static Node node(const std::string& v) { return Node::of(Json(v)); }
};

template <>
struct FieldCodec<Vec2> {
    static constexpr bool kHasReferences = false;
    static void read(const Json& j, Vec2& out, LoadContext& ctx) { out = codec::readVec2(j, ctx); }
    static Node node(const Vec2& v) { return Node::of(Json::array({v.x, v.y})); }
};

template <>
struct FieldCodec<Vec3> {
    static constexpr bool kHasReferences = false;
    static void read(const Json& j, Vec3& out, LoadContext& ctx) { out = codec::readVec3(j, ctx); }
    static Node node(const Vec3& v) { return Node::of(Json::array({v.x, v.y, v.z})); }
};

template <>
struct FieldCodec<Vec4> {
    static constexpr bool kHasReferences = false;
    static void read(const Json& j, Vec4& out, LoadContext& ctx) { out = codec::readVec4(j, ctx); }
    static Node node(const Vec4& v) { return Node::of(Json::array({v.x, v.y, v.z, v.w})); }
};

template <>
struct FieldCodec<Quat> {
    static constexpr bool kHasReferences = false;
    static void read(const Json& j, Quat& out, LoadContext& ctx) { out = codec::readQuat(j, ctx); }
    static Node node(const Quat& q) { return Node::of(Json::array({q.x, q.y, q.z, q.w})); }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static constexpr bool kHasReferences = false;
    static void read(const Json& j, T& out, LoadContext& ctx) {
        enumInfoOf<T>();   // its names, entered in the registry on first use
        out = static_cast<T>(codec::readEnum(j, typeid(T), ctx));
    }
    static Node node(const T& v) {
        enumInfoOf<T>();
        return Node::of(codec::enumToJson(static_cast<int>(v), typeid(T)));
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static constexpr bool kHasReferences = FieldCodec<T>::kHasReferences;
    static void read(const Json& j, std::vector<T>& out, LoadContext& ctx) {
        if (!j.is_array()) ctx.fail("expected a list, got " + jsonTypeName(j));
        std::vector<T> items(j.size());
        std::string where = ctx.where;
        for (std::size_t i = 0; i < j.size(); ++i) {
            ctx.where = where + "/" + std::to_string(i);
            FieldCodec<T>::read(j[i], items[i], ctx);
        }
        ctx.where = where;
        out = std::move(items);
    }
    static Node node(const std::vector<T>& v) {
        std::vector<Node> items;
        items.reserve(v.size());
        for (const auto& item : v) items.push_back(FieldCodec<T>::node(item));
        return Node::list(std::move(items));
    }
    static void remap(std::vector<T>& v, const RemapFn& map) {
        if constexpr (kHasReferences) for (auto& item : v) FieldCodec<T>::remap(item, map);
    }
};

// A scene name: a valid name of a scene in data/scenes.
template <>
struct FieldCodec<SceneName> {
    static constexpr bool kHasReferences = false;
    static void read(const Json& j, SceneName& out, LoadContext& ctx);
    static Node node(const SceneName& s) { return Node::of(Json(s.name)); }
};

namespace detail {
// Numbers are checked against the parameter's range first: a cast of an out-of-range double is
// undefined behaviour, not an error.
template <class A>
A argumentAs(const Json& j) {
    if constexpr (std::is_arithmetic_v<A> && !std::is_same_v<A, bool>) {
        bool fits = false;
        if constexpr (std::is_integral_v<A>) {
            if (j.is_number_unsigned()) fits = j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<A>::max());
            else if (j.is_number_integer())
                fits = j.get<std::int64_t>() >= static_cast<std::int64_t>(std::numeric_limits<A>::lowest()) &&
                       (j.get<std::int64_t>() < 0 || static_cast<std::uint64_t>(j.get<std::int64_t>()) <=
                                                         static_cast<std::uint64_t>(std::numeric_limits<A>::max()));
        } else {
            fits = j.is_number() && std::fabs(j.get<double>()) <= static_cast<double>(std::numeric_limits<A>::max());
        }
        if (!fits)
            throw Json::type_error::create(302, "expected " + std::string(std::is_integral_v<A> ? "a whole number" : "a number") +
                                                    " that fits, got " + excerpt(j.dump(), 40), nullptr);
    }
    return j.get<A>();
}
}  // namespace detail

// Raw pointers are only results of methods (never fields).
template <class T>
struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static constexpr bool kHasReferences = false;
    static Node node(T* const& p);
};

}  // namespace engine
