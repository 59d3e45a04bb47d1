#include "engine/core/Registry.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {
namespace {
struct Tables {
    std::map<std::string, std::unique_ptr<TypeInfo>> byName;
    std::unordered_map<std::type_index, TypeInfo*> byType;
    std::unordered_map<std::type_index, registry::EnumInfo> enums;
};
Tables& tables() {
    static Tables t;
    return t;
}
}  // namespace

// --- Node
Node Node::ofComponent(engine::Component* c) {
    Node n;
    n.kind = Kind::Component;
    n.component = c;
    return n;
}

Node Node::ofObject(engine::GameObject* o) {
    Node n;
    n.kind = Kind::Object;
    n.object = o;
    return n;
}

Json Node::toJson() const {
    switch (kind) {
        case Kind::Value: return value;
        case Kind::Component: return component ? Json(component->gameObject().name) : Json();
        case Kind::Object: return object ? Json(object->name) : Json();
        case Kind::List: {
            Json arr = Json::array();
            for (const auto& item : items) arr.push_back(item.toJson());
            return arr;
        }
    }
    return Json();
}

void LoadContext::fail(const std::string& what) const { throw DataError(where + ": " + what); }

// --- TypeInfo
const FieldInfo* TypeInfo::findField(const std::string& n) const {
    auto it = fieldIndex.find(n);
    return it == fieldIndex.end() ? nullptr : &fields[it->second];
}
const MethodInfo* TypeInfo::findMethod(const std::string& n) const {
    auto it = methodIndex.find(n);
    return it == methodIndex.end() ? nullptr : &methods[it->second];
}
const StaticFieldInfo* TypeInfo::findStaticField(const std::string& n) const {
    auto it = staticFieldIndex.find(n);
    return it == staticFieldIndex.end() ? nullptr : &staticFields[it->second];
}
const StaticMethodInfo* TypeInfo::findStaticMethod(const std::string& n) const {
    auto it = staticMethodIndex.find(n);
    return it == staticMethodIndex.end() ? nullptr : &staticMethods[it->second];
}
bool TypeInfo::isA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}
std::vector<std::string> TypeInfo::fieldNames() const {
    std::vector<std::string> names;
    for (const auto& f : fields) names.push_back(f.name);
    return names;
}
void TypeInfo::buildIndex() {
    fieldIndex.clear(); methodIndex.clear(); staticFieldIndex.clear(); staticMethodIndex.clear();
    for (std::size_t i = 0; i < fields.size(); ++i) fieldIndex[fields[i].name] = i;
    for (std::size_t i = 0; i < methods.size(); ++i) methodIndex[methods[i].name] = i;
    for (std::size_t i = 0; i < staticFields.size(); ++i) staticFieldIndex[staticFields[i].name] = i;
    for (std::size_t i = 0; i < staticMethods.size(); ++i) staticMethodIndex[staticMethods[i].name] = i;
}

namespace registry {
TypeInfo& add(const std::string& name, std::type_index type) {
    auto& t = tables();
    auto it = t.byName.find(name);
    if (it != t.byName.end()) {
        std::fprintf(stderr, "kestrava: type '%s' registered twice\n", name.c_str());
        std::abort();
    }
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->type = type;
    TypeInfo* raw = info.get();
    t.byName[name] = std::move(info);
    t.byType[type] = raw;
    return *raw;
}
const TypeInfo* find(const std::string& name) {
    auto& t = tables();
    auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : it->second.get();
}
const TypeInfo* find(std::type_index type) {
    auto& t = tables();
    auto it = t.byType.find(type);
    return it == t.byType.end() ? nullptr : it->second;
}
std::vector<const TypeInfo*> all() {
    std::vector<const TypeInfo*> out;
    for (auto& [name, info] : tables().byName) out.push_back(info.get());
    return out;
}
const EnumInfo& addEnum(std::type_index type, EnumInfo info) { return tables().enums[type] = std::move(info); }
const EnumInfo* findEnum(std::type_index type) {
    auto& e = tables().enums;
    auto it = e.find(type);
    return it == e.end() ? nullptr : &it->second;
}
}  // namespace registry

// --- codecs
std::string jsonTypeName(const Json& j) {
    if (j.is_null()) return "null";
    if (j.is_boolean()) return "a boolean";
    if (j.is_number_integer()) return "an integer";
    if (j.is_number()) return "a number";
    if (j.is_string()) return "a string";
    if (j.is_array()) return "a list";
    return "an object";
}

std::string lineAndColumn(const std::string& text, std::size_t byteOffset) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < byteOffset && i < text.size(); ++i) {
        if (text[i] == '\n') { ++line; column = 1; }
        else ++column;
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

namespace codec {
float readFloat(const Json& j, LoadContext& ctx) {
    if (!j.is_number()) ctx.fail("expected a number, got " + jsonTypeName(j));
    double v = j.get<double>();
    if (!std::isfinite(v)) ctx.fail("expected a finite number");
    return static_cast<float>(v);
}
int readInt(const Json& j, LoadContext& ctx) {
    if (j.is_number_float()) {
        double v = j.get<double>();
        if (v != std::floor(v)) ctx.fail("expected a whole number, got " + j.dump());
        if (v < -2147483648.0 || v > 2147483647.0) ctx.fail("number out of range: " + j.dump());
        return static_cast<int>(v);
    }
    if (!j.is_number_integer()) ctx.fail("expected a whole number, got " + jsonTypeName(j));
    long long v = j.get<long long>();
    if (v < -2147483648LL || v > 2147483647LL) ctx.fail("number out of range: " + j.dump());
    return static_cast<int>(v);
}
bool readBool(const Json& j, LoadContext& ctx) {
    if (!j.is_boolean()) ctx.fail("expected true or false, got " + jsonTypeName(j));
    return j.get<bool>();
}
std::string readString(const Json& j, LoadContext& ctx) {
    if (!j.is_string()) ctx.fail("expected a string, got " + jsonTypeName(j));
    return j.get<std::string>();
}
namespace {
template <int N>
void readFloats(const Json& j, LoadContext& ctx, float* out, int minCount = N) {
    if (!j.is_array() || static_cast<int>(j.size()) < minCount || static_cast<int>(j.size()) > N)
        ctx.fail("expected a list of " + (minCount == N ? std::to_string(N) : std::to_string(minCount) + " or " + std::to_string(N)) +
                 " numbers, got " + (j.is_array() ? "a list of " + std::to_string(j.size()) : jsonTypeName(j)));
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) ctx.fail("expected numbers in the list, item " + std::to_string(i) + " is " + jsonTypeName(j[i]));
        out[i] = j[i].get<float>();
    }
}
}  // namespace
Vec2 readVec2(const Json& j, LoadContext& ctx) { float v[2]; readFloats<2>(j, ctx, v); return {v[0], v[1]}; }
Vec3 readVec3(const Json& j, LoadContext& ctx) { float v[3]; readFloats<3>(j, ctx, v); return {v[0], v[1], v[2]}; }
Vec4 readVec4(const Json& j, LoadContext& ctx) {
    float v[4] = {1, 1, 1, 1};
    readFloats<4>(j, ctx, v, 3);
    return {v[0], v[1], v[2], v[3]};
}
Quat readQuat(const Json& j, LoadContext& ctx) { float v[4]; readFloats<4>(j, ctx, v); return math::makeQuat(v[0], v[1], v[2], v[3]); }

int readEnum(const Json& j, std::type_index type, LoadContext& ctx) {
    const registry::EnumInfo* info = registry::findEnum(type);
    if (j.is_number_integer()) return j.get<int>();
    if (j.is_string() && info) {
        for (const auto& [name, value] : info->values)
            if (name == j.get<std::string>()) return value;
        std::string names;
        for (const auto& [name, value] : info->values) names += (names.empty() ? "" : ", ") + name;
        ctx.fail("unknown " + info->name + " '" + j.get<std::string>() + "' (one of: " + names + ")");
    }
    ctx.fail("expected a name or a number, got " + jsonTypeName(j));
}
Json enumToJson(int value, std::type_index type) {
    if (const registry::EnumInfo* info = registry::findEnum(type))
        for (const auto& [name, v] : info->values)
            if (v == value) return Json(name);
    return Json(value);
}
}  // namespace codec

}  // namespace engine
