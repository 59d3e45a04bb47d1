// Watch paths: parsing with registry checks, reading each frame, writing for overrides and scripts.
//
// Sections: small helpers · parsing · reading · writing
#include "app/Watch.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"

namespace kestrava {
namespace {

using engine::GameObject;
using engine::Json;
using engine::Node;
using engine::TypeInfo;
using engine::World;

// --- small helpers

const char* const kObjectSteps[] = {"name", "tag", "layer", "active", "activeSelf", "id", "transform", "gameObject"};
const char* const kTimeFields[] = {"time", "timeScale", "deltaTime", "unscaledTime", "unscaledDeltaTime", "frameCount"};

bool isObjectStep(const std::string& name) {
    for (const char* s : kObjectSteps)
        if (name == s) return true;
    return false;
}

bool isTimeField(const std::string& name) {
    for (const char* s : kTimeFields)
        if (name == s) return true;
    return false;
}

std::string listOf(const char* const* names, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += (i ? ", " : "") + std::string(names[i]);
    return out;
}

std::string fieldList(const TypeInfo& type) {
    std::string out = "enabled, gameObject, transform";
    for (const auto& f : type.fields) out += ", " + f.name;
    return out;
}

bool parseIndex(const std::string& digits, int& out) {
    if (digits.empty() || digits.size() > 9) return false;
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    out = std::stoi(digits);
    return true;
}

std::string objectPath(const GameObject& o) {
    std::string path = o.name;
    for (engine::Transform* p = o.transform().parent(); p; p = p->parent()) path = p->gameObject().name + "/" + path;
    return path;
}

// The object a plain name (or "Root/Child" path) watches: the first one active in the hierarchy, else
// the first one at all, so that "X.active" can read false.
GameObject* findNamed(World& world, const std::string& name) {
    if (name.find('/') != std::string::npos) return world.findPath(name);
    GameObject* any = nullptr;
    for (GameObject* o : world.objects()) {
        if (o->name != name || !o->isAlive()) continue;
        if (o->activeInHierarchy()) return o;
        if (!any) any = o;
    }
    return any;
}

// Resolves references in written values against the running scene, at once.
class LiveContext : public engine::LoadContext {
public:
    LiveContext(World& world, const std::string& where) : world_(world) { this->where = where; }
    void resolveObject(const std::string& path, std::function<void(GameObject*)> apply) override {
        GameObject* o = world_.findPath(path);
        if (!o) fail("no object named '" + path + "'");
        apply(o);
    }
    World& world() override { return world_; }

private:
    World& world_;
};

Node objectStep(GameObject* o, const std::string& name, const TypeInfo* type) {
    if (name == "name") return Node::of(Json(o->name));
    if (name == "tag") return Node::of(Json(o->tag));
    if (name == "layer") return Node::of(Json(o->layer));
    if (name == "active") return Node::of(Json(o->activeInHierarchy()));
    if (name == "activeSelf") return Node::of(Json(o->activeSelf()));
    if (name == "id") return Node::of(Json(o->instanceId()));
    if (name == "transform") return Node::ofComponent(&o->transform());
    if (name == "gameObject") return Node::ofObject(o);
    if (type)
        if (engine::Component* c = o->getComponent(*type)) return Node::ofComponent(c);
    return Node::of(nullptr);
}

Node componentStep(engine::Component* c, const std::string& name, const TypeInfo* type) {
    if (name == "enabled") return Node::of(Json(c->enabled()));
    if (name == "gameObject") return Node::ofObject(&c->gameObject());
    if (name == "transform") return Node::ofComponent(&c->transform());
    if (const engine::FieldInfo* f = c->typeInfo().findField(name)) return f->get(*c);
    return objectStep(&c->gameObject(), name, type);
}

}  // namespace

// ---------------------------------------------------------------- parsing

bool WatchPath::parse(const std::string& text, WatchPath& out, std::string& error) {
    out = WatchPath();
    out.text_ = text;
    auto fail = [&](const std::string& what) {
        error = "'" + engine::excerpt(text) + "': " + engine::excerpt(what, 4 * engine::kMaxEchoBytes);
        return false;
    };
    if (text.empty()) return fail("empty watch path");

    if (text[0] == '#') {
        if (text.rfind("#tag:", 0) == 0) {
            out.root_ = Root::CountTag;
            out.tag_ = text.substr(5);
            if (out.tag_.empty()) return fail("#tag: needs a tag name (#tag:Enemy)");
            return true;
        }
        out.root_ = Root::CountComponent;
        std::string name = text.substr(1);
        if (name.empty() || name.find('.') != std::string::npos) return fail("# is followed by a component type (#HealthScript) or tag:NAME");
        out.type_ = engine::registry::find(name);
        if (!out.type_) return fail("unknown component type '" + name + "'");
        return true;
    }

    std::size_t dot = text.find('.');
    std::size_t colons = text.find("::");
    if (colons != std::string::npos && (dot == std::string::npos || colons < dot)) {
        out.root_ = Root::Static;
        std::string cls = text.substr(0, colons);
        std::string rest = text.substr(colons + 2);
        std::size_t fieldEnd = rest.find_first_of(".[");
        std::string field = rest.substr(0, fieldEnd);
        const TypeInfo* type = engine::registry::find(cls);
        if (!type) return fail("unknown class '" + cls + "'");
        out.static_ = type->findStaticField(field);
        if (!out.static_) {
            std::string names;
            for (const auto& s : type->staticFields) names += (names.empty() ? "" : ", ") + s.name;
            return fail(cls + " has no static field '" + field + "'" + (names.empty() ? " (it has none)" : " (static fields: " + names + ")"));
        }
        if (fieldEnd != std::string::npos) {
            std::string more = rest.substr(fieldEnd);
            if (more[0] == '.') more = more.substr(1);
            if (!out.parseSteps(more, error)) return fail(error);
        }
        return out.checkSteps(error) || fail(error);
    }

    std::string head = text.substr(0, dot);
    std::string rest = dot == std::string::npos ? "" : text.substr(dot + 1);
    if (dot != std::string::npos && rest.empty()) return fail("nothing after the last '.'");

    if (head == "Time") {
        out.root_ = Root::Time;
        if (!isTimeField(rest)) return fail("Time has " + listOf(kTimeFields, std::size(kTimeFields)));
        out.timeField_ = rest;
        return true;
    }

    if (head == "**") {
        out.root_ = Root::All;
    } else if (head == "*") {
        out.root_ = Root::First;
    } else if (head.rfind("*[", 0) == 0 && head.back() == ']') {
        out.root_ = Root::Nth;
        if (!parseIndex(head.substr(2, head.size() - 3), out.nth_)) return fail("'*[N]' takes a number from 0");
    } else if (head.empty()) {
        return fail("an object name comes first");
    } else {
        out.root_ = Root::Named;
        out.object_ = head;
    }
    if (!rest.empty() && !out.parseSteps(rest, error)) return fail(error);
    if (out.root_ != Root::Named) {
        if (out.steps_.empty() || out.steps_[0].kind != Step::Kind::Name || !out.steps_[0].type)
            return fail("'" + head + "' is followed by a component type (" + head + ".HealthScript...; " + head +
                        ".Transform... for every object)" +
                        (out.steps_.empty() || out.steps_[0].kind != Step::Kind::Name ? ""
                                                                                       : "; '" + out.steps_[0].name + "' is not one"));
        out.type_ = out.steps_[0].type;
    }
    return out.checkSteps(error) || fail(error);
}

bool WatchPath::parseSteps(const std::string& rest, std::string& error) {
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t end = rest.find('.', start);
        std::string token = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (token.empty()) {
            error = "an empty step (two dots, or a dot at an end)";
            return false;
        }
        std::size_t bracket = token.find('[');
        std::string name = token.substr(0, bracket);
        if (!name.empty()) {
            Step s;
            s.name = name;
            s.type = engine::registry::find(name);
            steps_.push_back(s);
        }
        while (bracket != std::string::npos) {
            std::size_t close = token.find(']', bracket);
            int index = 0;
            if (close == std::string::npos || !parseIndex(token.substr(bracket + 1, close - bracket - 1), index)) {
                error = "'" + token + "': a list index is written [N] with N from 0";
                return false;
            }
            if (name.empty() && steps_.empty()) {
                error = "'" + token + "': [N] follows a list";
                return false;
            }
            Step s;
            s.kind = Step::Kind::Index;
            s.index = index;
            steps_.push_back(s);
            bracket = close + 1 < token.size() ? close + 1 : std::string::npos;
            if (bracket != std::string::npos && token[bracket] != '[') {
                error = "'" + token + "': unexpected text after ']'";
                return false;
            }
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return true;
}

// Follows the statically known types as far as they go, so that typos fail before the run.
bool WatchPath::checkSteps(std::string& error) const {
    enum class Kind { Object, Component, Dynamic };
    Kind kind = root_ == Root::Static ? Kind::Dynamic : Kind::Object;
    const TypeInfo* type = nullptr;
    const TypeInfo* transformType = engine::registry::find("Transform");
    for (const Step& s : steps_) {
        if (s.kind == Step::Kind::Index) {
            if (kind != Kind::Dynamic) {
                error = "[" + std::to_string(s.index) + "] follows a list field, not an object or a component";
                return false;
            }
            continue;
        }
        if (kind == Kind::Component) {
            if (s.name == "enabled" || type->findField(s.name)) { kind = Kind::Dynamic; continue; }
            if (s.name == "gameObject") { kind = Kind::Object; continue; }
            if (s.name == "transform") { kind = Kind::Component; type = transformType; continue; }
            if (!isObjectStep(s.name) && !s.type) {
                error = type->name + " has no field '" + s.name + "' (it has " + fieldList(*type) + ")";
                return false;
            }
            kind = Kind::Object;   // a step of the component's object
        }
        if (kind == Kind::Object) {
            if (s.name == "transform") { kind = Kind::Component; type = transformType; continue; }
            if (s.name == "gameObject") continue;
            if (isObjectStep(s.name)) { kind = Kind::Dynamic; continue; }
            if (s.type) { kind = Kind::Component; type = s.type; continue; }
            error = "'" + s.name + "' is neither a component type nor one of " + listOf(kObjectSteps, std::size(kObjectSteps));
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- reading

namespace {
Node applyStep(const Node& n, const std::string& name, bool isIndex, int index, const TypeInfo* type) {
    switch (n.kind) {
        case Node::Kind::Value:
            if (isIndex) {
                if (n.value.is_array() && static_cast<std::size_t>(index) < n.value.size()) return Node::of(n.value[index]);
                return Node::of(nullptr);
            }
            if (name == "length") {
                if (n.value.is_array()) return Node::of(Json(n.value.size()));
                if (n.value.is_string()) return Node::of(Json(n.value.get_ref<const std::string&>().size()));
            }
            if (n.value.is_object() && n.value.contains(name)) return Node::of(n.value[name]);
            return Node::of(nullptr);
        case Node::Kind::List:
            if (isIndex) return static_cast<std::size_t>(index) < n.items.size() ? n.items[index] : Node::of(nullptr);
            if (name == "length") return Node::of(Json(n.items.size()));
            return Node::of(nullptr);
        case Node::Kind::Object:
            if (!n.object || isIndex) return Node::of(nullptr);
            return objectStep(n.object, name, type);
        case Node::Kind::Component:
            if (!n.component || isIndex) return Node::of(nullptr);
            return componentStep(n.component, name, type);
    }
    return Node::of(nullptr);
}
}  // namespace

GameObject* WatchPath::firstCarrier(World& world, int n) const {
    for (GameObject* o : world.objects()) {
        if (!o->activeInHierarchy() || !o->isAlive() || !o->getComponent(*type_)) continue;
        if (n-- == 0) return o;
    }
    return nullptr;
}

std::vector<GameObject*> WatchPath::liveTargets(World& world) const {
    std::vector<GameObject*> out;
    switch (root_) {
        case Root::Named:
            if (GameObject* o = findNamed(world, object_)) out.push_back(o);
            break;
        case Root::First:
        case Root::Nth:
            if (GameObject* o = firstCarrier(world, root_ == Root::First ? 0 : nth_)) out.push_back(o);
            break;
        case Root::All:
            for (GameObject* o : world.objects())
                if (o->activeInHierarchy() && o->isAlive() && o->getComponent(*type_)) out.push_back(o);
            break;
        default: break;
    }
    return out;
}

Json WatchPath::read(World& world) const {
    auto follow = [&](Node n) {
        for (const Step& s : steps_) {
            n = applyStep(n, s.name, s.kind == Step::Kind::Index, s.index, s.type);
            if (n.isNull()) return Json();
        }
        return n.toJson();
    };
    switch (root_) {
        case Root::Time: {
            const engine::TimeState& t = world.time();
            if (timeField_ == "time") return Json(t.time);
            if (timeField_ == "timeScale") return Json(t.timeScale);
            if (timeField_ == "deltaTime") return Json(t.deltaTime);
            if (timeField_ == "unscaledTime") return Json(t.unscaledTime);
            if (timeField_ == "unscaledDeltaTime") return Json(t.unscaledDeltaTime);
            return Json(t.frameCount);
        }
        case Root::CountComponent: {
            long count = 0;
            for (GameObject* o : world.objects()) {
                if (!o->activeInHierarchy() || !o->isAlive()) continue;
                for (const auto& c : o->components())
                    if (c->enabled() && c->typeInfo().isA(*type_)) { ++count; break; }
            }
            return Json(count);
        }
        case Root::CountTag: {
            long count = 0;
            for (GameObject* o : world.objects())
                if (o->activeInHierarchy() && o->isAlive() && o->tag == tag_) ++count;
            return Json(count);
        }
        case Root::Static: return follow(static_->get());
        case Root::All: {
            Json list = Json::array();
            for (GameObject* o : liveTargets(world)) list.push_back(follow(Node::ofObject(o)));
            return list;
        }
        default: {
            std::vector<GameObject*> targets = liveTargets(world);
            return targets.empty() ? Json() : follow(Node::ofObject(targets.front()));
        }
    }
}

// ---------------------------------------------------------------- writing

bool WatchPath::write(World& world, const Json& value, std::string& error) const {
    switch (root_) {
        case Root::Time:
            if (timeField_ != "timeScale") {
                error = text_ + ": read-only (only Time.timeScale can be set)";
                return false;
            }
            if (!value.is_number() || !std::isfinite(value.get<double>())) {
                error = text_ + ": expected a number";
                return false;
            }
            world.time().timeScale = std::max(0.0f, value.get<float>());
            return true;
        case Root::CountComponent:
        case Root::CountTag: error = text_ + ": a count is read-only"; return false;
        case Root::Static: {
            if (steps_.empty()) {
                if (!static_->set) {
                    error = text_ + ": read-only";
                    return false;
                }
                LiveContext ctx(world, text_);
                try {
                    static_->set(value, ctx);
                } catch (const std::exception& e) {
                    error = e.what();
                    return false;
                }
                return true;
            }
            Node n = static_->get();
            for (std::size_t i = 0; i + 1 < steps_.size(); ++i)
                n = applyStep(n, steps_[i].name, steps_[i].kind == Step::Kind::Index, steps_[i].index, steps_[i].type);
            return writeLast(n, steps_.back(), world, value, error);
        }
        default: break;
    }
    std::vector<GameObject*> targets = liveTargets(world);
    if (targets.empty() && root_ != Root::All) {
        error = text_ + ": " + (root_ == Root::Named ? "no object named '" + object_ + "'"
                                                     : "no object active in the hierarchy carries " + type_->name) + " now";
        return false;
    }
    for (GameObject* o : targets)
        if (!writeOn(*o, world, value, error)) return false;
    return true;
}

std::vector<GameObject*> WatchPath::matchAmong(const std::vector<GameObject*>& created) const {
    std::vector<GameObject*> out;
    if (root_ == Root::Named) {
        bool byPath = object_.find('/') != std::string::npos;
        for (GameObject* o : created)
            if (byPath ? objectPath(*o) == object_ : o->name == object_) out.push_back(o);
        return out;
    }
    if (!targetsObjects()) return out;
    int skip = root_ == Root::Nth ? nth_ : 0;
    for (GameObject* o : created) {
        if (!o->getComponent(*type_)) continue;
        if (root_ == Root::All) { out.push_back(o); continue; }
        if (skip-- == 0) { out.push_back(o); break; }
    }
    return out;
}

bool WatchPath::writeOn(GameObject& object, World& world, const Json& value, std::string& error) const {
    if (steps_.empty()) {
        error = text_ + ": name what to set on the object (a field, active, name, tag or layer)";
        return false;
    }
    Node n = Node::ofObject(&object);
    for (std::size_t i = 0; i + 1 < steps_.size(); ++i)
        n = applyStep(n, steps_[i].name, steps_[i].kind == Step::Kind::Index, steps_[i].index, steps_[i].type);
    return writeLast(n, steps_.back(), world, value, error);
}

bool WatchPath::writeLast(const Node& at, const Step& step, World& world, const Json& value, std::string& error) const {
    auto fail = [&](const std::string& what) {
        error = text_ + ": " + what;
        return false;
    };
    if (at.isNull() || (at.kind == Node::Kind::Object && !at.object) || (at.kind == Node::Kind::Component && !at.component))
        return fail("nothing there to set now (an object or reference on the way is missing)");
    if (step.kind == Step::Kind::Index || at.kind == Node::Kind::Value || at.kind == Node::Kind::List)
        return fail("only fields of objects and components can be set; set the whole list or value instead");

    GameObject* object = at.kind == Node::Kind::Object ? at.object : nullptr;
    if (engine::Component* c = at.component; at.kind == Node::Kind::Component) {
        if (step.name == "enabled") {
            if (!value.is_boolean()) return fail("expected true or false");
            c->setEnabled(value.get<bool>());
            return true;
        }
        if (step.name == "gameObject" || step.name == "transform") return fail("cannot replace a component's " + step.name);
        if (const engine::FieldInfo* f = c->typeInfo().findField(step.name)) {
            if (!f->set) return fail(c->typeInfo().name + "." + step.name + " is read-only");
            LiveContext ctx(world, text_);
            try {
                f->set(*c, value, ctx);
            } catch (const std::exception& e) {
                error = e.what();
                return false;
            }
            return true;
        }
        object = &c->gameObject();
    }

    if (step.name == "active" || step.name == "activeSelf") {
        if (!value.is_boolean()) return fail("expected true or false");
        object->setActive(value.get<bool>());
        return true;
    }
    if (step.name == "name" || step.name == "tag") {
        if (!value.is_string()) return fail("expected a string");
        (step.name == "name" ? object->name : object->tag) = value.get<std::string>();
        return true;
    }
    if (step.name == "layer") {
        if (!value.is_number_integer() || value.get<long long>() < 0 || value.get<long long>() > 31)
            return fail("expected a layer number 0..31");
        object->layer = value.get<int>();
        return true;
    }
    if (step.name == "id") return fail("an object's id is read-only");
    return fail("cannot replace a whole object or component; set one of its fields");
}

}  // namespace kestrava
