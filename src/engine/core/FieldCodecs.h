// How each kind of field is read from data, shown in watches and re-pointed in template copies.
// Included at the end of Registry.h, with RefCodecs.h for references to objects, assets and templates.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/DataName.h"

namespace engine {

std::string jsonTypeName(const Json& j);

// The codecs below never touch a JSON value themselves: they go through these functions (Registry.cpp),
// so that a file that registers a type compiles without the JSON library. A codec's node() writes what
// a watch shows into out.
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

bool isNull(const Json& j);
std::size_t readListSize(const Json& j, LoadContext& ctx);        // fails unless a list
const Json& listItem(const Json& j, std::size_t index);
std::string readObjectPath(const Json& j, LoadContext& ctx);      // fails unless a string
std::string readAssetName(const Json& j, const char* kind, LoadContext& ctx);

void showNull(Node& out);
void showNumber(Node& out, double v);
void showInteger(Node& out, long long v);
void showUnsigned(Node& out, unsigned long long v);
void showBool(Node& out, bool v);
void showString(Node& out, const std::string& v);
void showFloats(Node& out, const float* v, int count);            // vectors: a list of numbers
void showEnum(Node& out, int value, std::type_index type);
void showComponent(Node& out, Component* c);                       // null reads as null
void showObject(Node& out, GameObject* o);
Node& showList(Node& out, std::size_t count);                      // a list of count nulls to fill
Node& listSlot(Node& list, std::size_t index);
}  // namespace codec

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_same_v<T, float> || std::is_same_v<T, double>>> {
    static constexpr bool kHasReferences = false;
    static void read(const Json& j, T& out, LoadContext& ctx) { out = static_cast<T>(codec::readFloat(j, ctx)); }
    static void node(const T& v, Node& out) { codec::showNumber(out, static_cast<double>(v)); }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr bool kHasReferences = false;
    static void read(const Json& j, T& out, LoadContext& ctx) { out = static_cast<T>(codec::readInt(j, ctx)); }
    static void node(const T& v, Node& out) {
        if constexpr (std::is_unsigned_v<T>) codec::showUnsigned(out, v);
        else codec::showInteger(out, v);
    }
};

template <>
struct FieldCodec<bool> {
    static constexpr bool kHasReferences = false;
    static void read(const Json& j, bool& out, LoadContext& ctx) { out = codec::readBool(j, ctx); }
    static void node(const bool& v, Node& out) { codec::showBool(out, v); }
};

template <>
struct FieldCodec<std::string> {
    static constexpr bool kHasReferences = false;
    static void read(const Json& j, std::string& out, LoadContext& ctx) { out = codec::readString(j, ctx); }
    static void node(const std::string& v, Node& out) { codec::showString(out, v); }
};

template <>
struct FieldCodec<Vec2> {
    static constexpr bool kHasReferences = false;
    static void read(const Json& j, Vec2& out, LoadContext& ctx) { out = codec::readVec2(j, ctx); }
    static void node(const Vec2& v, Node& out) {
        const float xy[2] = {v.x, v.y};
        codec::showFloats(out, xy, 2);
    }
};

template <>
struct FieldCodec<Vec3> {
    static constexpr bool kHasReferences = false;
    static void read(const Json& j, Vec3& out, LoadContext& ctx) { out = codec::readVec3(j, ctx); }
    static void node(const Vec3& v, Node& out) {
        const float xyz[3] = {v.x, v.y, v.z};
        codec::showFloats(out, xyz, 3);
    }
};

template <>
struct FieldCodec<Vec4> {
    static constexpr bool kHasReferences = false;
    static void read(const Json& j, Vec4& out, LoadContext& ctx) { out = codec::readVec4(j, ctx); }
    static void node(const Vec4& v, Node& out) {
        const float xyzw[4] = {v.x, v.y, v.z, v.w};
        codec::showFloats(out, xyzw, 4);
    }
};

template <>
struct FieldCodec<Quat> {
    static constexpr bool kHasReferences = false;
    static void read(const Json& j, Quat& out, LoadContext& ctx) { out = codec::readQuat(j, ctx); }
    static void node(const Quat& q, Node& out) {
        const float xyzw[4] = {q.x, q.y, q.z, q.w};
        codec::showFloats(out, xyzw, 4);
    }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static constexpr bool kHasReferences = false;
    static void read(const Json& j, T& out, LoadContext& ctx) {
        enumInfoOf<T>();   // its names, entered in the registry on first use
        out = static_cast<T>(codec::readEnum(j, typeid(T), ctx));
    }
    static void node(const T& v, Node& out) {
        enumInfoOf<T>();
        codec::showEnum(out, static_cast<int>(v), typeid(T));
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static constexpr bool kHasReferences = FieldCodec<T>::kHasReferences;
    static void read(const Json& j, std::vector<T>& out, LoadContext& ctx) {
        const std::size_t count = codec::readListSize(j, ctx);
        std::vector<T> items(count);
        std::string where = ctx.where;
        for (std::size_t i = 0; i < count; ++i) {
            ctx.where = where + "/" + std::to_string(i);
            FieldCodec<T>::read(codec::listItem(j, i), items[i], ctx);
        }
        ctx.where = where;
        out = std::move(items);
    }
    static void node(const std::vector<T>& v, Node& out) {
        Node& list = codec::showList(out, v.size());
        for (std::size_t i = 0; i < v.size(); ++i) FieldCodec<T>::node(v[i], codec::listSlot(list, i));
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
    static void node(const SceneName& s, Node& out) { codec::showString(out, s.name); }
};

// Raw pointers are only results of methods (never fields).
template <class T>
struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static constexpr bool kHasReferences = false;
    static void node(T* const& p, Node& out) {
        if constexpr (std::is_same_v<T, GameObject>) codec::showObject(out, p);
        else codec::showComponent(out, p);
    }
};

}  // namespace engine
