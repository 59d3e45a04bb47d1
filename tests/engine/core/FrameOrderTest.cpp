// The frame order the game relies on (World.h, docs/engine.md), pinned whole: one frame in which every
// step has something to do, each step noted by a probe as it runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Device.h"
#include "engine/render/RenderSystem.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"

namespace {
namespace frame_order_test {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using engine::World;

namespace {

constexpr float kDt = 1.0f / 60;

std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}
void note(const char* step) { journal().push_back(step); }

// Every per-component step, a pointer press, and the methods the scheduler and a tween's completion
// call by name.
class FrameProbe : public engine::Component, public engine::PointerHandler {
public:
    void update() override { note("update"); }
    void lateUpdate() override { note("lateUpdate"); }
    void onGUI() override { note("gui"); }
    void onPointerDown(const engine::PointerEventData&) override { note("ui"); }
    void scheduled() { note("scheduled"); }
    void tweenDone() { note("tween"); }
};
KESTRAVA_COMPONENT(FrameProbe, methods(scheduled, tweenDone))
KESTRAVA_REGISTER(FrameProbe)

class ContactProbe : public engine::Component {
public:
    void onTriggerEnter(engine::Collider&) override { note("contact"); }
};
KESTRAVA_COMPONENT(ContactProbe)
KESTRAVA_REGISTER(ContactProbe)

// Goes at the end of the frame it is destroyed in.
class FrameVictim : public engine::Component {
public:
    void onDestroy() override { note("destroy"); }
};
KESTRAVA_COMPONENT(FrameVictim)
KESTRAVA_REGISTER(FrameVictim)

// Input: notes its poll, and presses the mouse where the test asks.
class JournalInput : public engine::InputSource {
public:
    bool press = false;
    Vec2 at{0, 0};
    void poll(engine::Input& input, long) override {
        note("input");
        if (!press) return;
        input.setMousePosition(at);
        input.setMouseButton(0, true);
        press = false;
    }
};

class JournalAudio : public engine::AudioBackend {
public:
    void update() override { note("audio"); }
};

class JournalRender : public engine::RenderBackend {
public:
    void beginFrame(engine::World&) override { note("render"); }
    void present(engine::World&) override { note("present"); }
};

TEST(FrameOrder, EveryStepOfAFrameRunsInItsPlace) {
    World w;
    w.device().screenWidth = 1280;
    w.device().screenHeight = 720;
    auto input = std::make_unique<JournalInput>();
    JournalInput* in = input.get();
    w.setInputSource(std::move(input));
    w.audio().setBackend(std::make_unique<JournalAudio>());
    w.render().setBackend(std::make_unique<JournalRender>());

    // The probe is a canvas element the mouse will press; another object will enter a trigger.
    GameObject* canvas = w.createObject("Canvas");
    canvas->addComponent<engine::Canvas>();
    canvas->addComponent<engine::RectTransform>();
    GameObject* panel = w.createObject("Panel", &canvas->transform());
    auto* rect = panel->addComponent<engine::RectTransform>();
    rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
    rect->anchoredPosition = {100, 100};
    rect->sizeDelta = {200, 100};
    panel->addComponent<engine::Image>();
    auto* probe = panel->addComponent<FrameProbe>();
    GameObject* gate = w.createObject("Gate");
    gate->transform().setPosition({0, 0, 10});
    auto* trigger = gate->addComponent<engine::BoxCollider>();
    trigger->size = {1, 1, 1};
    trigger->isTrigger = true;
    gate->addComponent<ContactProbe>();
    GameObject* mover = w.createObject("Mover");
    mover->transform().setPosition({0, 0, -50});
    mover->addComponent<engine::SphereCollider>()->radius = 0.25f;
    GameObject* victim = w.createObject("Victim");
    victim->addComponent<FrameVictim>();
    GameObject* tweened = w.createObject("Tweened");

    w.step(kDt);   // frame 0: every component starts
    // A tween that takes less than a frame: frame 1 applies its start, frame 2 sees it complete.
    engine::TweenArgs args;
    args.time = 0.001f;
    args.easeType = engine::Ease::linear;
    args.onComplete = "tweenDone";
    args.onCompleteTarget = engine::Ref<GameObject>(panel);
    w.tweens().moveTo(*tweened, {1, 0, 0}, args);
    w.step(kDt);   // frame 1

    // Everything else for frame 2.
    in->press = true;
    in->at = {150, 150};
    mover->transform().setPosition({0, 0, 10});
    probe->invoke("scheduled", 0);
    probe->startSequence(engine::Sequence().wait(0.001f).then([] { note("sequence"); }));
    w.destroy(victim);
    journal().clear();
    w.step(kDt);   // frame 2

    EXPECT_EQ(journal(), (std::vector<std::string>{"input", "ui", "contact", "scheduled", "sequence", "update", "tween",
                                                   "lateUpdate", "audio", "destroy", "render", "gui", "present"}));
}

}  // namespace

}  // namespace frame_order_test
}  // namespace
