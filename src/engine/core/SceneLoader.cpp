#include "engine/core/SceneLoader.h"

#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/DataName.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/render/RenderSettings.h"

namespace engine {
namespace {

struct Fixup {
    std::string path;
    std::function<void(GameObject*)> apply;
    std::string where;
};

class DataContext : public LoadContext {
public:
    explicit DataContext(World& w) : world_(w) {}
    void resolveObject(const std::string& path, std::function<void(GameObject*)> apply) override {
        fixups.push_back(Fixup{path, std::move(apply), where});
    }
    World& world() override { return world_; }
    std::vector<Fixup> fixups;

private:
    World& world_;
};

const std::set<std::string> kObjectKeys = {"name", "tag", "layer", "active", "position", "euler", "rotation",
                                           "scale", "components", "children", "template", "dontDestroyOnLoad"};

class Builder {
public:
    Builder(World& world, std::string label, bool isTemplate)
        : world_(world), ctx_(world), label_(std::move(label)), isTemplate_(isTemplate) {}

    GameObject* build(const Json& desc, const std::string& pointer, Transform* parent) {
        if (!desc.is_object()) {
            error(pointer, "", "expected an object description, got " + jsonTypeName(desc));
            return nullptr;
        }
        std::string name;
        if (desc.contains("name")) {
            if (desc["name"].is_string()) name = desc["name"].get<std::string>();
            else error(pointer + "/name", "", "expected the object's name (a string), got " + jsonTypeName(desc["name"]));
        }
        for (auto it = desc.begin(); it != desc.end(); ++it)
            if (!kObjectKeys.count(it.key()))
                error(pointer + "/" + jsonPointerEscape(it.key()), name,
                      "unknown key (allowed: name, tag, layer, active, position, euler, rotation, scale, components, children, template, dontDestroyOnLoad)");

        GameObject* obj = nullptr;
        if (desc.contains("template")) {
            if (isTemplate_) {
                error(pointer + "/template", name, "a template cannot place another template; list it as a field instead");
            } else if (!desc["template"].is_string()) {
                error(pointer + "/template", name, "expected a template name (string)");
            } else {
                try {
                    Template* tpl = world_.loadTemplate(desc["template"].get<std::string>());
                    std::vector<GameObject*> made;
                    obj = adoptClone(world_.cloneForLoader(tpl->prototype(), made), made);
                } catch (const DataError& e) {
                    error(pointer + "/template", name, e.what());
                }
            }
        }
        if (!obj) obj = make(name.empty() ? "GameObject" : name);
        if (!name.empty()) obj->name = name;
        if (parent) obj->transform().setParent(parent, false);

        setWith(pointer, obj->name, desc, "tag", [&](const Json& j) { obj->tag = codec::readString(j, ctx_); });
        setWith(pointer, obj->name, desc, "layer", [&](const Json& j) {
            if (j.is_string()) {
                int index = world_.layerIndexForLoader(j.get<std::string>());
                if (index < 0) ctx_.fail("unknown layer '" + j.get<std::string>() + "'");
                obj->layer = index;
            } else {
                int v = codec::readInt(j, ctx_);
                if (v < 0 || v > 31) ctx_.fail("layer must be 0..31");
                obj->layer = v;
            }
        });
        setWith(pointer, obj->name, desc, "active", [&](const Json& j) { obj->setActiveSelfForLoader(codec::readBool(j, ctx_)); });
        setWith(pointer, obj->name, desc, "dontDestroyOnLoad", [&](const Json& j) { obj->setDontDestroyOnLoadForLoader(codec::readBool(j, ctx_)); });
        setWith(pointer, obj->name, desc, "position", [&](const Json& j) { obj->transform().setLocalPosition(codec::readVec3(j, ctx_)); });
        setWith(pointer, obj->name, desc, "euler", [&](const Json& j) { obj->transform().setLocalEulerAngles(codec::readVec3(j, ctx_)); });
        setWith(pointer, obj->name, desc, "rotation", [&](const Json& j) { obj->transform().setLocalRotation(codec::readQuat(j, ctx_)); });
        setWith(pointer, obj->name, desc, "scale", [&](const Json& j) { obj->transform().setLocalScale(codec::readVec3(j, ctx_)); });

        if (desc.contains("components")) {
            const Json& comps = desc["components"];
            if (!comps.is_object()) error(pointer + "/components", obj->name, "expected an object of components by type name");
            else
                for (auto it = comps.begin(); it != comps.end(); ++it)
                    applyComponent(obj, it.key(), it.value(), pointer + "/components/" + jsonPointerEscape(it.key()));
        }
        if (desc.contains("children")) {
            const Json& kids = desc["children"];
            if (!kids.is_array()) error(pointer + "/children", obj->name, "expected a list of objects");
            else
                for (std::size_t i = 0; i < kids.size(); ++i)
                    build(kids[i], pointer + "/children/" + std::to_string(i), &obj->transform());
        }
        return obj;
    }

    void resolveAll(const std::vector<GameObject*>& extraScope) {
        for (auto& f : ctx_.fixups) {
            ctx_.where = f.where;
            GameObject* target = findPath(f.path, extraScope);
            if (!target) {
                errors.push_back(f.where + ": no object named '" + excerpt(f.path) + "'" +
                                 (isTemplate_ ? " inside this template (templates refer only to their own objects)" : " in this scene"));
                continue;
            }
            try {
                f.apply(target);
            } catch (const DataError& e) {
                errors.push_back(e.what());
            }
        }
        ctx_.fixups.clear();
    }

    void throwIfErrors() {
        if (errors.empty()) return;
        std::string all;
        for (const auto& e : errors) all += (all.empty() ? "" : "\n") + e;
        throw DataError(all);
    }

    void setLabel(const std::string& label) { label_ = label; }
    std::vector<std::string> errors;
    std::vector<std::unique_ptr<GameObject>> owned;
    std::vector<GameObject*> created;
    DataContext& context() { return ctx_; }

private:
    GameObject* make(const std::string& name) {
        auto obj = world_.makeObjectForLoader(name, isTemplate_);
        GameObject* raw = obj.get();
        owned.push_back(std::move(obj));
        created.push_back(raw);
        return raw;
    }

    GameObject* adoptClone(std::vector<std::unique_ptr<GameObject>> clones, const std::vector<GameObject*>& order) {
        for (auto& c : clones) owned.push_back(std::move(c));
        for (GameObject* o : order) created.push_back(o);
        return order.empty() ? nullptr : order.front();
    }

    template <class Fn>
    void setWith(const std::string& pointer, const std::string& objName, const Json& desc, const char* key, Fn fn) {
        if (!desc.contains(key)) return;
        ctx_.where = place(pointer + "/" + key, objName);
        try {
            fn(desc[key]);
        } catch (const DataError& e) {
            errors.push_back(e.what());
        }
    }

    void applyComponent(GameObject* obj, const std::string& typeName, const Json& fields, const std::string& pointer) {
        const TypeInfo* type = registry::find(typeName);
        if (!type || (!type->create && typeName != "Transform")) {
            error(pointer, obj->name, type ? "'" + typeName + "' cannot be placed (abstract or not a component)"
                                           : "unknown component '" + excerpt(typeName) + "'");
            return;
        }
        if (!fields.is_object()) {
            error(pointer, obj->name, "expected an object of fields, got " + jsonTypeName(fields));
            return;
        }
        Component* c = nullptr;
        for (auto& existing : obj->components())
            if (&existing->typeInfo() == type) { c = existing.get(); break; }
        if (!c) c = world_.addComponentForLoader(*obj, *type);
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            std::string fp = pointer + "/" + jsonPointerEscape(it.key());
            const FieldInfo* f = type->findField(it.key());
            if (!f) {
                std::string names;
                for (const auto& n : type->fields) if (n.sceneSettable) names += (names.empty() ? "" : ", ") + n.name;
                error(fp, obj->name, "unknown field of " + typeName + (names.empty() ? " (it has none)" : " (fields: " + names + ")"));
                continue;
            }
            if (!f->sceneSettable || !f->set) {
                error(fp, obj->name, "'" + it.key() + "' is run-time state of " + typeName + " and cannot be set by data");
                continue;
            }
            ctx_.where = place(fp, obj->name);
            try {
                f->set(*c, it.value(), ctx_);
            } catch (const DataError& e) {
                errors.push_back(e.what());
            } catch (const std::exception& e) {
                errors.push_back(ctx_.where + ": " + e.what());
            }
        }
    }

    GameObject* findPath(const std::string& path, const std::vector<GameObject*>& extraScope) {
        std::size_t slash = path.find('/');
        std::string head = path.substr(0, slash);
        auto search = [&](const std::vector<GameObject*>& scope) -> GameObject* {
            for (GameObject* o : scope) {
                if (o->name != head) continue;
                if (slash == std::string::npos) return o;
                if (Transform* t = o->transform().find(path.substr(slash + 1))) return &t->gameObject();
            }
            return nullptr;
        };
        if (GameObject* o = search(created)) return o;
        return search(extraScope);
    }

    std::string place(const std::string& pointer, const std::string& objName) const {
        return label_ + ": " + (pointer.empty() ? "/" : pointer) + (objName.empty() ? "" : " (object '" + excerpt(objName) + "')");
    }
    void error(const std::string& pointer, const std::string& objName, const std::string& what) {
        errors.push_back(place(pointer, objName) + ": " + what);
    }

    World& world_;
    DataContext ctx_;
    std::string label_;
    bool isTemplate_;
};

void readRenderSettings(const Json& j, RenderSettings& s, LoadContext& ctx, std::vector<std::string>& errors, const std::string& label) {
    if (!j.is_object()) { errors.push_back(label + ": /render: expected an object"); return; }
    struct Entry { const char* key; std::function<void(const Json&)> set; };
    const Entry entries[] = {
        {"skyTop", [&](const Json& v) { s.skyTop = codec::readVec3(v, ctx); }},
        {"skyHorizon", [&](const Json& v) { s.skyHorizon = codec::readVec3(v, ctx); }},
        {"skyBottom", [&](const Json& v) { s.skyBottom = codec::readVec3(v, ctx); }},
        {"sunDirection", [&](const Json& v) { s.sunDirection = codec::readVec3(v, ctx); }},
        {"sunColor", [&](const Json& v) { s.sunColor = codec::readVec3(v, ctx); }},
        {"ambient", [&](const Json& v) { s.ambient = codec::readVec3(v, ctx); }},
        {"fog", [&](const Json& v) { s.fog = codec::readBool(v, ctx); }},
        {"fogColor", [&](const Json& v) { s.fogColor = codec::readVec3(v, ctx); }},
        {"fogStart", [&](const Json& v) { s.fogStart = codec::readFloat(v, ctx); }},
        {"fogEnd", [&](const Json& v) { s.fogEnd = codec::readFloat(v, ctx); }},
    };
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const auto& e : entries) {
            if (it.key() != e.key) continue;
            known = true;
            ctx.where = label + ": /render/" + it.key();
            try { e.set(it.value()); } catch (const DataError& err) { errors.push_back(err.what()); }
        }
        if (!known)
            errors.push_back(label + ": /render/" + it.key() +
                             ": unknown setting (skyTop, skyHorizon, skyBottom, sunDirection, sunColor, ambient, fog, fogColor, fogStart, fogEnd)");
    }
}

}  // namespace

Json SceneLoader::readJsonFile(const std::string& path, const std::string& label) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DataError(label + ": cannot be read (" + path + ")");
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    Json out;
    JsonParseError error;
    if (!parseJson(text, out, error)) throw DataError(label + ": " + error.describe());
    return out;
}

std::vector<GameObject*> SceneLoader::loadScene(const Json& scene, const std::string& label, RenderSettings& settings) {
    Builder b(world_, label, false);
    if (!scene.is_object()) throw DataError(label + ": expected a scene object {\"name\", \"objects\": [...]}");
    for (auto it = scene.begin(); it != scene.end(); ++it)
        if (it.key() != "name" && it.key() != "objects" && it.key() != "render" && it.key() != "comment" && it.key() != "include")
            b.errors.push_back(label + ": /" + it.key() + ": unknown key (allowed: name, render, objects, include, comment)");
    if (scene.contains("render")) readRenderSettings(scene["render"], settings, b.context(), b.errors, label);
    if (!scene.contains("objects") || !scene["objects"].is_array()) {
        b.errors.push_back(label + ": /objects: expected a list of objects");
    } else {
        const Json& objs = scene["objects"];
        for (std::size_t i = 0; i < objs.size(); ++i) b.build(objs[i], "/objects/" + std::to_string(i), nullptr);
    }
    // Parts of a scene kept in files of their own (scenes/parts/NAME.json: {"objects": [...]}), so that
    // the flight, the combat and the HUD can be edited apart. References reach across parts.
    if (scene.contains("include")) {
        const Json& inc = scene["include"];
        if (!inc.is_array()) b.errors.push_back(label + ": /include: expected a list of part names");
        else
            for (std::size_t k = 0; k < inc.size(); ++k) {
                std::string where = label + ": /include/" + std::to_string(k);
                std::string why;
                if (!inc[k].is_string()) { b.errors.push_back(where + ": expected a part name"); continue; }
                if (!checkDataName(inc[k].get<std::string>(), NameForm::Plain, "scene part", why)) { b.errors.push_back(where + ": " + why); continue; }
                std::string partLabel = "scenes/parts/" + inc[k].get<std::string>() + ".json";
                try {
                    Json part = readJsonFile(world_.options().dataDir + "/" + partLabel, partLabel);
                    if (!part.is_object() || !part.contains("objects") || !part["objects"].is_array()) {
                        b.errors.push_back(partLabel + ": /objects: expected a list of objects");
                        continue;
                    }
                    for (auto it = part.begin(); it != part.end(); ++it)
                        if (it.key() != "objects" && it.key() != "comment")
                            b.errors.push_back(partLabel + ": /" + it.key() + ": unknown key (allowed: objects, comment)");
                    b.setLabel(partLabel);
                    const Json& objs = part["objects"];
                    for (std::size_t i = 0; i < objs.size(); ++i) b.build(objs[i], "/objects/" + std::to_string(i), nullptr);
                    b.setLabel(label);
                } catch (const DataError& e) {
                    b.errors.push_back(e.what());
                }
            }
    }
    std::vector<GameObject*> survivors;
    for (GameObject* o : world_.objects()) survivors.push_back(o);
    b.resolveAll(survivors);
    b.throwIfErrors();
    for (auto& o : b.owned) world_.adoptFromLoader(std::move(o));
    return b.created;
}

std::unique_ptr<GameObject> SceneLoader::loadTemplate(const Json& object, const std::string& label,
                                                      std::vector<std::unique_ptr<GameObject>>& descendants) {
    Builder b(world_, label, true);
    GameObject* root = b.build(object, "", nullptr);
    b.resolveAll({});
    b.throwIfErrors();
    std::unique_ptr<GameObject> rootOwned;
    for (auto& o : b.owned) {
        if (o.get() == root) rootOwned = std::move(o);
        else descendants.push_back(std::move(o));
    }
    return rootOwned;
}

}  // namespace engine
