#include "engine/core/Registry.h"

#include <limits>

#include <cassert>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/core/DataName.h"
#include "engine/core/GameObject.h"
#include "engine/core/Node.h"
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

// --- the builder's calls, turned into the registry's
namespace codec {
std::function<Node(Component&)> getter(ReadInto read) {
    return [read = std::move(read)](Component& c) { Node n; read(c, n); return n; };
}
std::function<Node()> staticGetter(std::function<void(Node&)> read) {
    return [read = std::move(read)]() { Node n; read(n); return n; };
}
std::function<Json(Component&)> caller(CallInto call) {
    return [call = std::move(call)](Component& c) { Node n; call(c, n); return n.toJson(); };
}
std::function<Json(Component&, const Json&)> callerWith(CallWithInto call) {
    return [call = std::move(call)](Component& c, const Json& arg) { Node n; call(c, arg, n); return n.toJson(); };
}
std::function<Json()> staticCaller(std::function<void(Node&)> call) {
    return [call = std::move(call)]() { Node n; call(n); return n.toJson(); };
}
std::function<Json(const Json&)> staticCallerWith(std::function<void(const Json&, Node&)> call) {
    return [call = std::move(call)](const Json& arg) { Node n; call(arg, n); return n.toJson(); };
}

bool isNull(const Json& j) { return j.is_null(); }
std::size_t readListSize(const Json& j, LoadContext& ctx) {
    if (!j.is_array()) ctx.fail("expected a list, got " + jsonTypeName(j));
    return j.size();
}
const Json& listItem(const Json& j, std::size_t index) { return j[index]; }
std::string readObjectPath(const Json& j, LoadContext& ctx) {
    if (!j.is_string()) ctx.fail("expected an object name (string) or null, got " + jsonTypeName(j));
    return j.get<std::string>();
}
std::string readAssetName(const Json& j, const char* kind, LoadContext& ctx) {
    if (!j.is_string()) ctx.fail(std::string("expected a ") + kind + " name (string), got " + jsonTypeName(j));
    return j.get<std::string>();
}

void showNull(Node& out) { out = Node(); }
void showNumber(Node& out, double v) { out = Node::of(Json(v)); }
void showInteger(Node& out, long long v) { out = Node::of(Json(v)); }
void showUnsigned(Node& out, unsigned long long v) { out = Node::of(Json(v)); }
void showBool(Node& out, bool v) { out = Node::of(Json(v)); }
void showString(Node& out, const std::string& v) { out = Node::of(Json(v)); }
void showFloats(Node& out, const float* v, int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) list.push_back(v[i]);
    out = Node::of(std::move(list));
}
void showEnum(Node& out, int value, std::type_index type) { out = Node::of(enumToJson(value, type)); }
void showComponent(Node& out, Component* c) { out = c ? Node::ofComponent(c) : Node(); }
void showObject(Node& out, GameObject* o) { out = o ? Node::ofObject(o) : Node(); }
Node& showList(Node& out, std::size_t count) {
    out = Node::list(std::vector<Node>(count));
    return out;
}
Node& listSlot(Node& list, std::size_t index) { return list.items[index]; }
}  // namespace codec

// Numbers are checked against the parameter's range first: a cast of an out-of-range double is
// undefined behaviour, not an error.
namespace detail {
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
// The argument types methods called by name may take.
template bool argumentAs<bool>(const Json&);
template int argumentAs<int>(const Json&);
template unsigned argumentAs<unsigned>(const Json&);
template long argumentAs<long>(const Json&);
template unsigned long argumentAs<unsigned long>(const Json&);
template long long argumentAs<long long>(const Json&);
template unsigned long long argumentAs<unsigned long long>(const Json&);
template float argumentAs<float>(const Json&);
template double argumentAs<double>(const Json&);
template std::string argumentAs<std::string>(const Json&);
}  // namespace detail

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

}  // namespace engine
