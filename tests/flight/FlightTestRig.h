// A small flight rig for the flight tests: the battle-area centre, a main camera with both followers,
// the player's aircraft with three inactive models under a banked parent, the two cockpit instruments,
// and an input source the test drives frame by frame. No meshes, so it loads without any assets.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "cameras/DummyFollow.h"
#include "cameras/Shake.h"
#include "cameras/SmoothFollow3D.h"
#include "engine/core/Json.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "flight/FighterController.h"
#include "flight/PlayerPlaneControl.h"

namespace flighttest {

// Keys held as the test says; edges (key down this frame) come out right because the source writes
// them at the start of each frame, as a real source would.
class HeldKeys : public engine::InputSource {
public:
    std::set<engine::KeyCode> held;
    std::function<void(engine::Input&, long)> extra;   // touches, mouse
    void poll(engine::Input& input, long frame) override {
        for (engine::KeyCode k : all_) input.setKey(k, held.count(k) > 0);
        for (engine::KeyCode k : held) { input.setKey(k, true); all_.insert(k); }
        if (extra) extra(input, frame);
    }

private:
    std::set<engine::KeyCode> all_;
};

// Statics outlive a world; each test starts from the program's start values.
inline void resetStatics() {
    PlayerPlaneControl::_instance.reset();
    PlayerPlaneControl::playerTransform.reset();
    PlayerPlaneControl::fighter.reset();
    PlayerPlaneControl::seekerLaunchTime = -1.0f;
    Shake::instance.reset();
}

inline engine::Json rigScene(const engine::Json& planeOverrides = engine::Json::object(),
                             const engine::Json& playerPosition = engine::Json::array({0, 50, 0})) {
    engine::Json plane = {
        {"anguler", "Anguler"}, {"altimeter", "Altimeter"}, {"model", "Player/Model"},
        {"turnLeftRightSpeed", 40}, {"moveUpDownSpeed", 30}, {"maxDistanceFromOrigem", 500},
        {"listOfFighters", {"Player/Model/F22", "Player/Model/F17", "Player/Model/S37"}},
        {"missileCount", 0}, {"leftGunPos", "Player/GunL"}, {"rightGunPos", "Player/GunR"},
        {"listMissileSpawnPoint", {"Player/MissileL", "Player/MissileR"}}};
    for (auto it = planeOverrides.begin(); it != planeOverrides.end(); ++it) plane[it.key()] = it.value();
    return engine::Json{
        {"name", "FlightRig"},
        {"objects",
         {{{"name", "Origem"}},
          {{"name", "Main Camera"}, {"tag", "MainCamera"}, {"position", {0, 55, -10}},
           {"components", {{"Camera", {{"fieldOfView", 60}}},
                           {"SmoothFollow3D", {{"target", "Player"}}},
                           {"DummyFollow", {{"fpsCameraPivot", "Player/CockpitPivot"}}}}}},
          {{"name", "Player"}, {"tag", "Player"}, {"position", playerPosition},
           {"components", {{"PlayerPlaneControl", plane}, {"FighterController", {{"speed", 0}, {"maximumY", 1000}}}}},
           {"children",
            {{{"name", "Model"},
              {"children", {{{"name", "F22"}, {"active", false}}, {{"name", "F17"}, {"active", false}},
                            {{"name", "S37"}, {"active", false}}}}},
             {{"name", "CockpitPivot"}, {"position", {0, 0.4, 0.3}}},
             {{"name", "GunL"}, {"position", {-0.5, 0, 1}}},
             {{"name", "GunR"}, {"position", {0.5, 0, 1}}},
             {{"name", "MissileL"}, {"position", {-0.6, -0.1, 0}}},
             {{"name", "MissileR"}, {"position", {0.6, -0.1, 0}}}}}},
          {{"name", "Anguler"}},
          {{"name", "Altimeter"}}}}};
}

// A world holding the rig, stepped at a fixed rate.
struct Rig {
    std::unique_ptr<engine::World> world;
    HeldKeys* keys = nullptr;
    PlayerPlaneControl* plane = nullptr;
    FighterController* motion = nullptr;

    explicit Rig(const engine::Json& scene = rigScene(), int storedFighter = -1) {
        resetStatics();
        world = std::make_unique<engine::World>();
        if (storedFighter >= 0) world->prefs().setInt("currentFighter", storedFighter);
        auto source = std::make_unique<HeldKeys>();
        keys = source.get();
        world->setInputSource(std::move(source));
        world->loadSceneFromJson(scene, "flight-rig.json");
        plane = world->find("Player")->getComponent<PlayerPlaneControl>();
        motion = world->find("Player")->getComponent<FighterController>();
    }
    ~Rig() { world.reset(); resetStatics(); }

    void step(int frames = 1, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < frames; ++i) world->step(dt);
    }
    engine::GameObject& object(const std::string& path) { return *world->findPath(path); }
    engine::Transform& player() { return plane->transform(); }
    engine::Camera& camera() { return *world->findAny("Main Camera")->getComponent<engine::Camera>(); }
    float time() const { return static_cast<float>(world->time().time); }
};

}  // namespace flighttest
