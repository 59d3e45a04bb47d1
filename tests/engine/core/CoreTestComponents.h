// Small components for the engine's own tests: they record what the engine does to them.
#pragma once

#include <string>
#include <vector>

#include "engine/core/DataName.h"
#include "engine/core/World.h"

// Appends "<name>:<step>" to a shared journal for every step it sees.
class ProbeComponent : public engine::Component {
public:
    std::string label = "probe";
    int counter = 0;
    int hits = 0;
    float speed = 0;
    engine::Ref<engine::GameObject> buddy;
    engine::Ref<engine::Transform> anchor;
    std::vector<engine::Ref<engine::GameObject>> friends;
    engine::TemplateRef spawnTemplate;
    engine::SceneName nextScene;

    // One journal for all probes, built on first use. It lives as long as the process, so entries
    // left by one test are still there for the next until someone clears it.
    static std::vector<std::string>& journal() {
        static std::vector<std::string> j;
        return j;
    }
    // Reads the label at the time of the step, so steps that run before a test sets it are noted
    // under "probe".
    void note(const char* step) { journal().push_back(label + ":" + step); }

    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("lateUpdate"); }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }

    void tick() { counter += 1; note("tick"); }
    void add(int amount) { counter += amount; }
    int getCounter() const { return counter; }
    // Cancels by name, so the string must match the method tick().
    void stopTicking() { cancelInvoke("tick"); }
};

// The methods listed here can be called by name, as in sendMessage("tick").
KESTRAVA_COMPONENT(ProbeComponent, fields(label, speed, buddy, anchor, friends, spawnTemplate, nextScene), state(counter, hits),
                   methods(tick, add, getCounter, stopTicking))
