// The world: the loaded scene's objects, the clock, the scheduler, and every engine service.
//
// Frame order (World::step; keep it, the game relies on it):
//   1. input and UI events           (input source -> Input; UI event system -> pointer handlers)
//   2. physics step and contacts     (collision-enter, trigger-enter, trigger-exit on both objects)
//   3. scheduled calls and sequences (due by game time); ad SDK events (real time)
//   4. start (first frame of each component), then update of every active, enabled component
//   5. tweens
//   6. lateUpdate, then audio       (listener and sources follow their objects; real time)
//   7. end-of-frame destruction, then settings changes kept in memory tried again (never waiting on
//      a lock), then a requested scene load (which first waits briefly for a busy settings store)
//   8. render (particles move on; visibility "drawn by a camera this frame" is computed here, also
//      headless)
//   9. GUI pass (onGUI), then present
//
// Sections: options · objects · scenes · services · frame · hooks
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/BuildPaths.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"

namespace engine {

class Prefs;
class Device;
class Input;
class InputSource;
class PhysicsWorld;
class RenderSystem;
class AudioSystem;
class UiSystem;
class Gui;
class TweenSystem;
class MediationAgent;
struct RenderSettings;
class AudioSource;

struct WorldOptions {
    std::string dataDir = builtDataDir();
    std::string assetDir = builtAssetDir();
    std::string prefsPath = ":memory:";
    std::uint64_t seed = 1;
    bool headless = true;
};

// Observers the headless trace uses; each may be left empty.
struct WorldHooks {
    std::function<void(const std::string& kind, GameObject& a, GameObject& b)> contact;
    std::function<void(AudioSource& source)> soundStarted;
    std::function<void(const Json& element)> gui;
    std::function<void(const Json& event)> sdk;
    std::function<void(const std::string& scene)> sceneLoaded;
    // Runs after a scene's or a copy's fields are set and before any of its components wakes.
    std::function<void(const std::vector<GameObject*>& created, bool fromScene)> beforeAwake;
};

class World {
public:
    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& current();
    static World* currentOrNull();

    const WorldOptions& options() const { return options_; }

    // --- objects
    GameObject* createObject(const std::string& name, Transform* parent = nullptr);
    GameObject* instantiate(const Template& tpl, const Vec3& position, const Quat& rotation);
    void destroy(GameObject* object, float delay = 0);
    void destroy(Component* component);
    void dontDestroyOnLoad(GameObject* object);

    GameObject* find(const std::string& name) const;                 // active in the hierarchy
    GameObject* findAny(const std::string& name) const;              // also inactive ones
    GameObject* findPath(const std::string& path) const;             // "Root/Child", also inactive
    GameObject* findWithTag(const std::string& tag) const;
    std::vector<GameObject*> findGameObjectsWithTag(const std::string& tag) const;
    template <class T> T* findObjectOfType() const;
    // Every live object in creation order (not prototypes).
    const std::vector<GameObject*>& objects() const { return order_; }

    // --- scenes (a load asked for during a frame happens at the end of that frame)
    void loadScene(const std::string& name);
    void loadScene(int buildIndex);
    void loadSceneNow(const std::string& name);            // start-up and tests
    void loadSceneFromJson(const Json& scene, const std::string& fileLabel, const std::string& sceneName = "");
    // The two steps loadSceneNow takes in turn. Building reads the scene's files and makes its objects
    // with their models, templates and collision shapes, asleep; it touches nothing of the window, the
    // sound device or the screen, so a start may build on a thread while those open, as long as
    // nothing else touches the world meanwhile. Waking runs the before-awake hook (the overrides and
    // the settings store), then every awake and onEnable, in the order loadSceneNow does.
    std::vector<GameObject*> buildScene(const std::string& name);   // throws DataError
    void wakeScene(const std::vector<GameObject*>& created);
    const std::string& sceneName() const { return sceneName_; }
    const std::vector<std::string>& buildScenes();
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    Template* loadTemplate(const std::string& name);        // throws DataError

    // --- services
    TimeState& time() { return time_; }
    Scheduler& scheduler() { return scheduler_; }
    RandomSource& random() { return random_; }
    Assets& assets() { return assets_; }
    Prefs& prefs();
    Device& device();
    Input& input();
    PhysicsWorld& physics();
    RenderSystem& render();
    AudioSystem& audio();
    UiSystem& ui();
    Gui& gui();
    TweenSystem& tweens();
    MediationAgent& mediation();   // the ad SDK stand-in, made on first use
    RenderSettings& renderSettings();
    void setInputSource(std::unique_ptr<InputSource> source);
    InputSource* inputSource() { return inputSource_.get(); }
    // A second source, polled after the first: an input script played on top of a window's own input.
    void setScriptedInput(std::unique_ptr<InputSource> source);
    void setPrefs(std::unique_ptr<Prefs> prefs);
    WorldHooks hooks;

    // --- frame
    void step(float realDelta);
    void setApplicationPaused(bool paused);

    // Internal: the scene loader's and the instantiate path's building blocks.
    std::unique_ptr<GameObject> makeObjectForLoader(const std::string& name, bool prototype);
    Component* addComponentForLoader(GameObject& object, const TypeInfo& type);   // no steps run
    std::vector<std::unique_ptr<GameObject>> cloneForLoader(const GameObject& prototype, std::vector<GameObject*>& order);
    void adoptFromLoader(std::unique_ptr<GameObject> object);
    int layerIndexForLoader(const std::string& name);

    // Internal: component bookkeeping.
    void registerComponent(Component* c);
    void wake(GameObject& root);   // awake + onEnable down a hierarchy that just became active

private:
    // The world is current from the start of its construction; if the construction throws, the
    // world current before it is current again once every member built so far is gone.
    struct BecomeCurrent {
        explicit BecomeCurrent(World* world);
        ~BecomeCurrent();
        World* previous = nullptr;
        bool constructed = false;
    };

    void runStarts();
    void wakeAll(const std::vector<GameObject*>& objects);
    void endOfFrameDestroy();
    void applyPendingLoad();
    void unloadScene();
    std::vector<GameObject*> buildSceneFromJson(const Json& scene, const std::string& fileLabel, const std::string& sceneName);
    void addToScene(GameObject* object);

    BecomeCurrent becomeCurrent_;   // first: the last to go
    WorldOptions options_;
    TimeState time_;
    Scheduler scheduler_;
    RandomSource random_;
    Assets assets_;

    std::vector<std::unique_ptr<GameObject>> owned_;
    std::vector<GameObject*> order_;
    std::vector<Component*> updaters_, lateUpdaters_, guiers_, pendingStart_;
    std::vector<GameObject*> destroyQueue_;
    struct DelayedDestroy { double due; Ref<GameObject> target; };
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<Component*> componentDestroyQueue_;

    std::string sceneName_;
    std::string pendingLoad_;
    bool hasPendingLoad_ = false;
    bool quitRequested_ = false;
    std::vector<std::string> buildScenes_;
    std::unordered_map<std::string, std::unique_ptr<Template>> templates_;

    std::unique_ptr<Prefs> prefs_;
    std::unique_ptr<Device> device_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<InputSource> inputSource_;
    std::unique_ptr<InputSource> scriptedInput_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<RenderSystem> render_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<UiSystem> ui_;
    std::unique_ptr<Gui> gui_;
    std::unique_ptr<TweenSystem> tweens_;
    std::unique_ptr<MediationAgent> mediation_;
    std::unique_ptr<RenderSettings> renderSettings_;
    friend class SceneLoader;
};

template <class T>
T* World::findObjectOfType() const {
    for (GameObject* o : order_)
        if (o->activeInHierarchy())
            if (T* c = o->getComponent<T>()) return c;
    return nullptr;
}

// Game-code conveniences on the current world.
void destroy(GameObject* object, float delay = 0);
GameObject* instantiate(const Template& tpl, const Vec3& position, const Quat& rotation);

class SceneManager {
public:
    static void loadScene(const std::string& name);
    static void loadScene(int buildIndex);
    static const std::string& activeSceneName();
};

class Application {
public:
    static void quit();
};

}  // namespace engine
