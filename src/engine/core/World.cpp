#include "engine/core/World.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Check.h"
#include "engine/core/DataName.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/mediation/MediationAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Device.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Gui.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {
World* gCurrent = nullptr;
}

World& World::current() {
    KESTRAVA_CHECK(gCurrent, "no world is running");
    return *gCurrent;
}
World* World::currentOrNull() { return gCurrent; }

Assets& currentAssets(LoadContext& ctx) { return ctx.world().assets(); }

World::BecomeCurrent::BecomeCurrent(World* world) : previous(gCurrent) { gCurrent = world; }
World::BecomeCurrent::~BecomeCurrent() {
    if (!constructed) gCurrent = previous;
}

World::World(WorldOptions options)
    : becomeCurrent_(this), options_(std::move(options)), random_(options_.seed), assets_(options_.dataDir, options_.assetDir) {
    prefs_ = std::make_unique<Prefs>(options_.prefsPath);
    device_ = std::make_unique<Device>();
    input_ = std::make_unique<Input>();
    physics_ = std::make_unique<PhysicsWorld>(*this);
    render_ = std::make_unique<RenderSystem>(*this);
    audio_ = std::make_unique<AudioSystem>(*this);
    ui_ = std::make_unique<UiSystem>(*this);
    gui_ = std::make_unique<Gui>(*this);
    tweens_ = std::make_unique<TweenSystem>();
    renderSettings_ = std::make_unique<RenderSettings>();

    std::string error;
    std::string layers = options_.dataDir + "/layers.json";
    if (std::filesystem::exists(layers) && !physics_->loadLayers(layers, error)) throw DataError(error);
    std::string inputMap = options_.dataDir + "/input.json";
    if (std::filesystem::exists(inputMap) && !input_->loadButtonMapping(inputMap, error)) throw DataError(error);
    becomeCurrent_.constructed = true;
}

World::~World() {
    World* self = gCurrent;
    gCurrent = this;
    unloadScene();
    // Survivors too.
    std::vector<GameObject*> all = order_;
    for (GameObject* o : all) destroy(o);
    endOfFrameDestroy();
    scheduler_.clear();
    tweens_->clear();
    physics_->clear();
    templates_.clear();
    mediation_.reset();
    gCurrent = (self == this) ? becomeCurrent_.previous : self;
}

Prefs& World::prefs() { return *prefs_; }
Device& World::device() { return *device_; }
Input& World::input() { return *input_; }
PhysicsWorld& World::physics() { return *physics_; }
RenderSystem& World::render() { return *render_; }
AudioSystem& World::audio() { return *audio_; }
UiSystem& World::ui() { return *ui_; }
Gui& World::gui() { return *gui_; }
TweenSystem& World::tweens() { return *tweens_; }
MediationAgent& World::mediation() {
    if (!mediation_) mediation_ = std::make_unique<MediationAgent>(*this);
    return *mediation_;
}
RenderSettings& World::renderSettings() { return *renderSettings_; }
void World::setInputSource(std::unique_ptr<InputSource> source) { inputSource_ = std::move(source); }
void World::setScriptedInput(std::unique_ptr<InputSource> source) { scriptedInput_ = std::move(source); }
void World::setPrefs(std::unique_ptr<Prefs> prefs) { prefs_ = std::move(prefs); }

// ---------------------------------------------------------------- objects

std::unique_ptr<GameObject> World::makeObjectForLoader(const std::string& name, bool prototype) {
    auto obj = std::make_unique<GameObject>(this, name);
    obj->prototype_ = prototype;
    return obj;
}

Component* World::addComponentForLoader(GameObject& object, const TypeInfo& type) {
    auto c = type.create();
    c->type_ = &type;
    Component* raw = c.get();
    object.attach(std::move(c));
    return raw;
}

std::vector<std::unique_ptr<GameObject>> World::cloneForLoader(const GameObject& prototype, std::vector<GameObject*>& order) {
    std::vector<std::unique_ptr<GameObject>> made;
    std::unordered_map<Object*, Object*> map;
    std::function<GameObject*(const GameObject&, Transform*)> copy = [&](const GameObject& src, Transform* parent) {
        auto obj = std::make_unique<GameObject>(this, src.name);
        GameObject* o = obj.get();
        o->tag = src.tag;
        o->layer = src.layer;
        o->activeSelf_ = src.activeSelf_;
        o->dontDestroyOnLoad_ = src.dontDestroyOnLoad_;
        o->activeInHierarchy_ = src.activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
        Transform& t = o->transform();
        t.localPosition_ = src.transform().localPosition_;
        t.localRotation_ = src.transform().localRotation_;
        t.localScale_ = src.transform().localScale_;
        if (parent) { t.parent_ = parent; parent->children_.push_back(&t); }
        map[const_cast<GameObject*>(&src)] = o;
        map[&src.transform()] = &t;
        for (const auto& c : src.components()) {
            if (c.get() == &src.transform()) continue;
            auto clone = c->typeInfo().clone(*c);
            clone->type_ = &c->typeInfo();
            map[c.get()] = clone.get();
            clone->gameObject_ = o;
            o->components_.push_back(std::move(clone));
        }
        made.push_back(std::move(obj));
        order.push_back(o);
        for (Transform* child : src.transform().children()) copy(child->gameObject(), &t);
        return o;
    };
    copy(prototype, nullptr);
    RemapFn remap = [&](Object* p) -> Object* {
        auto it = map.find(p);
        return it == map.end() ? p : it->second;
    };
    for (GameObject* o : order)
        for (auto& c : o->components_)
            for (const auto& f : c->typeInfo().fields)
                if (f.remap) f.remap(*c, remap);
    return made;
}

void World::adoptFromLoader(std::unique_ptr<GameObject> object) {
    GameObject* raw = object.get();
    owned_.push_back(std::move(object));
    addToScene(raw);
}

int World::layerIndexForLoader(const std::string& name) { return physics_->layerIndex(name); }

void World::addToScene(GameObject* object) {
    object->inScene_ = true;
    object->prototype_ = false;
    order_.push_back(object);
    for (auto& c : object->components_) registerComponent(c.get());
}

GameObject* World::createObject(const std::string& name, Transform* parent) {
    auto obj = std::make_unique<GameObject>(this, name);
    GameObject* raw = obj.get();
    if (parent) {
        raw->transform().setParent(parent, false);
    }
    adoptFromLoader(std::move(obj));
    return raw;
}

GameObject* World::instantiate(const Template& tpl, const Vec3& position, const Quat& rotation) {
    std::vector<GameObject*> order;
    auto made = cloneForLoader(tpl.prototype(), order);
    if (order.empty()) return nullptr;
    GameObject* root = order.front();
    root->transform().localPosition_ = position;
    root->transform().localRotation_ = rotation;
    root->transform().changed();
    for (auto& o : made) adoptFromLoader(std::move(o));
    if (hooks.beforeAwake) hooks.beforeAwake(order, false);
    wakeAll(order);
    return root;
}

// Every awake of a batch runs before any onEnable, so components can find each other first.
void World::wakeAll(const std::vector<GameObject*>& objects) {
    for (GameObject* o : objects) {
        if (!o->activeInHierarchy_ || !o->isAlive()) continue;
        for (auto& c : o->components_)
            if (!c->awoken_ && c->isAlive()) { c->awoken_ = true; c->awake(); }
    }
    for (GameObject* o : objects) {
        if (!o->activeInHierarchy_ || !o->isAlive()) continue;
        for (auto& c : o->components_)
            if (c->enabled_ && !c->enabledCalled_ && c->isAlive()) { c->enabledCalled_ = true; c->onEnable(); }
    }
}

void World::wake(GameObject& root) {
    std::vector<GameObject*> list;
    std::function<void(GameObject&)> gather = [&](GameObject& o) {
        list.push_back(&o);
        for (Transform* c : o.transform().children()) gather(c->gameObject());
    };
    gather(root);
    wakeAll(list);
}

void World::destroy(GameObject* object, float delay) {
    if (!object || !object->isAlive() || object->prototype_) return;
    if (delay > 0) {
        delayedDestroys_.push_back(DelayedDestroy{time_.time + delay, Ref<GameObject>(object)});
        return;
    }
    if (object->destroyRequested_) return;
    object->destroyRequested_ = true;
    destroyQueue_.push_back(object);
}

void World::destroy(Component* component) {
    if (!component || !component->isAlive() || component->destroyRequested_) return;
    if (component == &component->gameObject().transform()) { destroy(&component->gameObject()); return; }
    component->destroyRequested_ = true;
    componentDestroyQueue_.push_back(component);
}

void World::dontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    Transform* root = object->transform().root();
    root->gameObject().dontDestroyOnLoad_ = true;
}

GameObject* World::find(const std::string& name) const {
    for (GameObject* o : order_)
        if (o->activeInHierarchy_ && o->name == name && o->isAlive()) return o;
    return nullptr;
}

GameObject* World::findAny(const std::string& name) const {
    for (GameObject* o : order_)
        if (o->name == name && o->isAlive()) return o;
    return nullptr;
}

GameObject* World::findPath(const std::string& path) const {
    std::size_t slash = path.find('/');
    if (slash == std::string::npos) return findAny(path);
    std::string head = path.substr(0, slash);
    for (GameObject* o : order_)
        if (o->name == head)
            if (Transform* t = o->transform().find(path.substr(slash + 1))) return &t->gameObject();
    return nullptr;
}

GameObject* World::findWithTag(const std::string& tag) const {
    for (GameObject* o : order_)
        if (o->activeInHierarchy_ && o->tag == tag && o->isAlive()) return o;
    return nullptr;
}

std::vector<GameObject*> World::findGameObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    for (GameObject* o : order_)
        if (o->activeInHierarchy_ && o->tag == tag && o->isAlive()) out.push_back(o);
    return out;
}

void World::registerComponent(Component* c) {
    const TypeInfo& t = c->typeInfo();
    if (t.hasUpdate) updaters_.push_back(c);
    if (t.hasLateUpdate) lateUpdaters_.push_back(c);
    if (t.hasGUI) guiers_.push_back(c);
    if (t.hasStart) pendingStart_.push_back(c);
    else c->started_ = true;
}


// ---------------------------------------------------------------- destruction

void World::endOfFrameDestroy() {
    if (!delayedDestroys_.empty()) {
        std::vector<DelayedDestroy> keep;
        for (auto& d : delayedDestroys_) {
            if (!d.target) continue;
            if (d.due <= time_.time) destroy(d.target.get());
            else keep.push_back(d);
        }
        delayedDestroys_ = std::move(keep);
    }
    if (destroyQueue_.empty() && componentDestroyQueue_.empty()) return;

    // Components destroyed on their own.
    auto queuedComponents = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (Component* c : queuedComponents) {
        if (!c->isAlive()) continue;
        if (c->enabledCalled_) { c->enabledCalled_ = false; c->onDisable(); }
        if (c->awoken_) c->onDestroy();
        c->markDead();
        scheduler_.forget(*c);
    }

    // Objects with their children; callbacks may queue more destruction, handled in the same pass.
    std::vector<GameObject*> dying;
    while (!destroyQueue_.empty()) {
        auto batch = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (GameObject* o : batch) {
            std::function<void(GameObject&)> gather = [&](GameObject& g) {
                if (!g.isAlive()) return;
                for (Transform* child : g.transform().children()) gather(child->gameObject());
                dying.push_back(&g);
                g.destroyRequested_ = true;
                for (auto& c : g.components_) {
                    if (c->enabledCalled_) { c->enabledCalled_ = false; c->onDisable(); }
                }
                for (auto& c : g.components_) {
                    if (c->awoken_ && c->isAlive()) c->onDestroy();
                }
                for (auto& c : g.components_) {
                    c->markDead();
                    scheduler_.forget(*c);
                }
                g.markDead();
            };
            gather(*o);
        }
    }

    auto dead = [](Component* c) { return !c->isAlive(); };
    updaters_.erase(std::remove_if(updaters_.begin(), updaters_.end(), dead), updaters_.end());
    lateUpdaters_.erase(std::remove_if(lateUpdaters_.begin(), lateUpdaters_.end(), dead), lateUpdaters_.end());
    guiers_.erase(std::remove_if(guiers_.begin(), guiers_.end(), dead), guiers_.end());
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), dead), pendingStart_.end());

    // Components removed on their own leave their objects.
    for (Component* c : queuedComponents) {
        GameObject& g = c->gameObject();
        if (!g.isAlive()) continue;
        auto& list = g.components_;
        list.erase(std::remove_if(list.begin(), list.end(), [c](const std::unique_ptr<Component>& p) { return p.get() == c; }),
                   list.end());
    }

    if (dying.empty()) return;
    for (GameObject* g : dying) {
        Transform* p = g->transform().parent_;
        if (p && p->gameObject().isAlive()) {
            auto& sib = p->children_;
            sib.erase(std::remove(sib.begin(), sib.end(), &g->transform()), sib.end());
        }
    }
    order_.erase(std::remove_if(order_.begin(), order_.end(), [](GameObject* g) { return !g->isAlive(); }), order_.end());
    owned_.erase(std::remove_if(owned_.begin(), owned_.end(), [](const std::unique_ptr<GameObject>& g) { return !g->isAlive(); }),
                 owned_.end());
}

// ---------------------------------------------------------------- scenes

const std::vector<std::string>& World::buildScenes() {
    if (buildScenes_.empty()) {
        Json build = SceneLoader::readJsonFile(options_.dataDir + "/build.json", "build.json");
        if (!build.is_object() || !build.contains("scenes") || !build["scenes"].is_array())
            throw DataError("build.json: /scenes: expected a list of scene names");
        std::vector<std::string> names;
        std::string why;
        for (std::size_t i = 0; i < build["scenes"].size(); ++i) {
            const Json& s = build["scenes"][i];
            std::string where = "build.json: /scenes/" + std::to_string(i);
            if (!s.is_string()) throw DataError(where + ": expected a scene name, got " + jsonTypeName(s));
            if (!checkDataName(s.get<std::string>(), NameForm::Plain, "scene", why)) throw DataError(where + ": " + why);
            names.push_back(s.get<std::string>());
        }
        buildScenes_ = std::move(names);
    }
    return buildScenes_;
}

void World::loadScene(const std::string& name) {
    pendingLoad_ = name;
    hasPendingLoad_ = true;
}

void World::loadScene(int buildIndex) {
    const auto& scenes = buildScenes();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes.size())) {
        log::error("loadScene: no scene at position " + std::to_string(buildIndex) + " of build.json");
        return;
    }
    loadScene(scenes[buildIndex]);
}

void World::unloadScene() {
    for (GameObject* o : order_)
        if (!o->transform().parent_ && !o->dontDestroyOnLoad_) destroy(o);
    endOfFrameDestroy();
    scheduler_.sweep();
    tweens_->clear();
    render_->particles().clear();
    delayedDestroys_.erase(std::remove_if(delayedDestroys_.begin(), delayedDestroys_.end(),
                                          [](const DelayedDestroy& d) { return !d.target; }),
                           delayedDestroys_.end());
}

void World::loadSceneNow(const std::string& name) { wakeScene(buildScene(name)); }

std::vector<GameObject*> World::buildScene(const std::string& name) {
    std::string why;
    if (!checkDataName(name, NameForm::Plain, "scene", why)) throw DataError("cannot load the scene: " + why);
    std::string path = options_.dataDir + "/scenes/" + name + ".json";
    if (!std::filesystem::exists(path)) throw DataError("no scene named '" + name + "' (" + path + ")");
    Json scene = SceneLoader::readJsonFile(path, "scenes/" + name + ".json");
    return buildSceneFromJson(scene, "scenes/" + name + ".json", name);
}

void World::loadSceneFromJson(const Json& scene, const std::string& fileLabel, const std::string& sceneName) {
    wakeScene(buildSceneFromJson(scene, fileLabel, sceneName));
}

std::vector<GameObject*> World::buildSceneFromJson(const Json& scene, const std::string& fileLabel, const std::string& sceneName) {
    World* saved = gCurrent;
    gCurrent = this;
    unloadScene();
    RenderSettings settings;
    SceneLoader loader(*this);
    std::vector<GameObject*> created;
    try {
        created = loader.loadScene(scene, fileLabel, settings);
    } catch (...) {
        gCurrent = saved;
        throw;
    }
    *renderSettings_ = settings;
    sceneName_ = !sceneName.empty() ? sceneName
                 : scene.contains("name") && scene["name"].is_string() ? scene["name"].get<std::string>() : fileLabel;
    // The mesh colliders' shapes (the terrain's tree is the longest part of a flight's loading) are
    // made now rather than when each collider is first enabled: the same shapes, built earlier.
    for (GameObject* o : created)
        if (o->activeSelf())
            for (auto& c : o->components_)
                if (auto* mesh = dynamic_cast<MeshCollider*>(c.get()); mesh && mesh->enabled_) physics_->prepareMeshShape(*mesh);
    // So are the vertices a window's renderer sends of each mesh drawn (the terrain's take 6-7 ms).
    if (!options_.headless) RenderSystem::prepareMeshes(created);
    gCurrent = saved;
    return created;
}

void World::wakeScene(const std::vector<GameObject*>& created) {
    World* saved = gCurrent;
    gCurrent = this;
    if (hooks.beforeAwake) hooks.beforeAwake(created, true);
    for (GameObject* o : created) o->refreshActiveInHierarchy(o->transform().parent_ ? o->transform().parent_->gameObject().activeInHierarchy_ : true);
    wakeAll(created);
    if (hooks.sceneLoaded) hooks.sceneLoaded(sceneName_);
    gCurrent = saved;
}

void World::applyPendingLoad() {
    if (!hasPendingLoad_) return;
    hasPendingLoad_ = false;
    std::string name = pendingLoad_;
    // Leaving a scene is a moment to wait a little for a busy settings store.
    prefs_->flush(Prefs::kSceneChangeWaitMs);
    loadSceneNow(name);
}

Template* World::loadTemplate(const std::string& name) {
    auto it = templates_.find(name);
    if (it != templates_.end()) {
        if (!it->second) throw DataError("templates/" + name + ".json: refers to itself (a template cycle)");
        return it->second.get();
    }
    std::string why;
    if (!checkDataName(name, NameForm::Plain, "template", why)) throw DataError(why);
    std::string path = options_.dataDir + "/templates/" + name + ".json";
    if (!std::filesystem::exists(path)) throw DataError("no template named '" + name + "' (" + path + ")");
    templates_[name] = nullptr;   // marks "loading" to catch cycles
    try {
        Json j = SceneLoader::readJsonFile(path, "templates/" + name + ".json");
        SceneLoader loader(*this);
        std::vector<std::unique_ptr<GameObject>> descendants;
        auto root = loader.loadTemplate(j, "templates/" + name + ".json", descendants);
        auto tpl = std::make_unique<Template>(name, std::move(root));
        for (auto& d : descendants) tpl->adopt(std::move(d));
        Template* raw = tpl.get();
        templates_[name] = std::move(tpl);
        return raw;
    } catch (...) {
        templates_.erase(name);
        throw;
    }
}

Template* loadTemplateFor(LoadContext& ctx, const std::string& name) {
    try {
        return ctx.world().loadTemplate(name);
    } catch (const DataError& e) {
        ctx.fail(std::string("template '") + name + "' cannot be used: " + e.what());
    }
}

Template::Template(std::string name, std::unique_ptr<GameObject> root) : name_(std::move(name)), root_(std::move(root)) {}
Template::~Template() = default;
void Template::adopt(std::unique_ptr<GameObject> descendant) { descendants_.push_back(std::move(descendant)); }

void FieldCodec<TemplateRef>::read(const Json& j, TemplateRef& out, LoadContext& ctx) {
    if (j.is_null()) { out = TemplateRef(); return; }
    if (!j.is_string()) ctx.fail("expected a template name (string), got " + jsonTypeName(j));
    out.tpl = loadTemplateFor(ctx, j.get<std::string>());
}
void FieldCodec<TemplateRef>::node(const TemplateRef& r, Node& out) {
    out = r.tpl ? Node::of(Json(r.tpl->name())) : Node::of(nullptr);
}

// ---------------------------------------------------------------- frame

void World::runStarts() {
    if (pendingStart_.empty()) return;
    std::vector<Component*> batch = std::move(pendingStart_);
    pendingStart_.clear();
    std::vector<Component*> keep;
    for (Component* c : batch) {
        if (!c->isAlive()) continue;
        if (c->started_) continue;
        if (c->enabled_ && c->gameObject_->activeInHierarchy_) {
            c->started_ = true;
            c->start();
        } else {
            keep.push_back(c);
        }
    }
    // Components created by a start wait in pendingStart_ for the next frame, after these.
    keep.insert(keep.end(), pendingStart_.begin(), pendingStart_.end());
    pendingStart_ = std::move(keep);
}

void World::step(float realDelta) {
    World* saved = gCurrent;
    gCurrent = this;

    time_.appliedTimeScale = time_.timeScale;
    time_.unscaledDeltaTime = realDelta;
    time_.deltaTime = realDelta * time_.appliedTimeScale;
    if (time_.frameCount > 0) {
        time_.time += time_.deltaTime;
        time_.unscaledTime += realDelta;
    }

    // 1. input and UI events
    input_->beginFrame();
    if (inputSource_) inputSource_->poll(*input_, time_.frameCount);
    if (scriptedInput_) scriptedInput_->poll(*input_, time_.frameCount);
    ui_->processEvents();

    // 2. physics and contacts (none while the clock stands still)
    if (time_.deltaTime > 0) physics_->step(time_.deltaTime);

    // 3. scheduled calls and timed sequences
    scheduler_.run(time_.time);
    if (mediation_) mediation_->update(time_.unscaledTime);

    // 4. start, then update
    runStarts();
    for (std::size_t i = 0, n = updaters_.size(); i < n; ++i) {
        Component* c = updaters_[i];
        if (c->started_ && c->enabled_ && c->gameObject_->activeInHierarchy_ && c->isAlive()) c->update();
    }

    // 5. tweens
    tweens_->update(time_.deltaTime);

    // 6. late update
    for (std::size_t i = 0, n = lateUpdaters_.size(); i < n; ++i) {
        Component* c = lateUpdaters_[i];
        if (c->started_ && c->enabled_ && c->gameObject_->activeInHierarchy_ && c->isAlive()) c->lateUpdate();
    }
    audio_->update(realDelta);

    // 7. end-of-frame destruction, settings kept in memory tried again, then a scene change
    endOfFrameDestroy();
    prefs_->retry(time_.unscaledTime);
    applyPendingLoad();

    // 8. render, 9. GUI pass
    render_->render();
    render_->beginGui();
    for (std::size_t i = 0, n = guiers_.size(); i < n; ++i) {
        Component* c = guiers_[i];
        if (c->started_ && c->enabled_ && c->gameObject_->activeInHierarchy_ && c->isAlive()) c->onGUI();
    }
    render_->endGuiAndPresent();

    time_.frameCount += 1;
    gCurrent = saved;
}

void World::setApplicationPaused(bool paused) {
    device_->applicationPaused = paused;
    // A paused application may be ended by the system without another word: save what is pending.
    if (paused) prefs_->flush(Prefs::kPauseWaitMs);
    std::vector<Ref<Component>> list;
    for (GameObject* o : order_)
        if (o->activeInHierarchy_)
            for (auto& c : o->components_) list.emplace_back(c.get());
    for (auto& r : list)
        if (Component* c = r.get()) c->onApplicationPause(paused);
}

// ---------------------------------------------------------------- facades

void destroy(GameObject* object, float delay) { World::current().destroy(object, delay); }
GameObject* instantiate(const Template& tpl, const Vec3& position, const Quat& rotation) {
    return World::current().instantiate(tpl, position, rotation);
}
void SceneManager::loadScene(const std::string& name) { World::current().loadScene(name); }
void SceneManager::loadScene(int buildIndex) { World::current().loadScene(buildIndex); }
const std::string& SceneManager::activeSceneName() { return World::current().sceneName(); }
void Application::quit() { World::current().quit(); }

}  // namespace engine
