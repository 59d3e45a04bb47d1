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

}  // namespace engine
