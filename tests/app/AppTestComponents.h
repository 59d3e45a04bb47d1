// Small components for the runner's tests. They are linked into kestrava_tests only, so the fixture
// scenes that use them (tests/app/fixtures/data/scenes/Probe*.json) run in-process, never through the binary.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/mediation/MediationAgent.h"
#include "engine/platform/Device.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Ui.h"

// Fields of every kind, a few methods and statics, and a note of what it saw when it woke.
class AppProbe : public engine::Component {
public:
    float speed = 1.5f;
    int count = 0;
    std::string label = "probe";
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::TextMesh> caption;
    std::vector<float> values;
    std::vector<engine::Ref<engine::GameObject>> friends;
    engine::TemplateRef copyOf;
    float _hidden = 7;                 // a private field, watchable by its own name
    float speedSeenInAwake = -1;
    int updates = 0;

    inline static int shared = 3;
    inline static float sharedScale = 0.5f;

    void awake() override { speedSeenInAwake = speed; }
    void update() override { ++updates; }

    void add(int n) { count += n; }
    int getCount() const { return count; }
    void say() { engine::log::info("probe " + label + " says hello"); }
    void storeCount() { world().prefs().setInt("probe.count", count); }
    void loadNext() { world().loadScene("ProbeNext"); }
    void quitGame() { world().quit(); }
    static int twice(int v) { return 2 * v; }
    static void bumpShared() { shared += 1; }
};

KESTRAVA_COMPONENT(AppProbe, fields(speed, count, label, target, caption, values, friends, copyOf),
                   state(_hidden, speedSeenInAwake, updates), methods(add, getCount, say, storeCount, loadNext, quitGame),
                   statics(shared, sharedScale), staticMethods(twice, bumpShared))

// Copies what the input reads this frame into fields a watch can see.
class AppInputProbe : public engine::Component {
public:
    bool space = false, spaceDown = false, escape = false;
    bool mouse = false, mouseDown = false, mouseUp = false, rightMouse = false;
    engine::Vec2 mousePosition{0, 0};
    int touches = 0;
    int touchPhase = -1;               // of the first touch
    engine::Vec2 touchPosition{0, 0};
    int touchId = -1;
    bool padA = false, padStart = false;
    float padLeftX = 0, padTrigger = 0;
    int pads = 0;
    std::vector<std::string> joysticks;   // the device's joystick names

    void update() override {
        const engine::Input& in = world().input();
        space = in.getKey(engine::KeyCode::Space);
        spaceDown = in.getKeyDown(engine::KeyCode::Space);
        escape = in.getKey(engine::KeyCode::Escape);
        mouse = in.getMouseButton(0);
        mouseDown = in.getMouseButtonDown(0);
        mouseUp = in.getMouseButtonUp(0);
        rightMouse = in.getMouseButton(1);
        mousePosition = in.mousePosition();
        touches = in.touchCount();
        touchPhase = touches > 0 ? static_cast<int>(in.touches()[0].phase) : -1;
        touchPosition = touches > 0 ? in.touches()[0].position : engine::Vec2{0, 0};
        touchId = touches > 0 ? in.touches()[0].fingerId : -1;
        padA = in.gamepadButton("a");
        padStart = in.gamepadButton("start");
        padLeftX = in.gamepadAxis("leftx");
        padTrigger = in.gamepadAxis("righttrigger");
        pads = static_cast<int>(in.gamepads().size());
        joysticks = world().device().joystickNames;
    }
};

KESTRAVA_COMPONENT(AppInputProbe, state(space, spaceDown, escape, mouse, mouseDown, mouseUp, rightMouse, mousePosition, touches,
                                        touchPhase, touchPosition, touchId, padA, padStart, padLeftX, padTrigger, pads,
                                        joysticks))

// Wanders by the world's random source, so a trace depends on the seed.
class AppWanderer : public engine::Component {
public:
    float step = 1;
    void update() override {
        engine::Vec3 p = transform().position();
        p.x += engine::Random::range(-step, step);
        p.z += engine::Random::range(-step, step);
        transform().setPosition(p);
    }
};

KESTRAVA_COMPONENT(AppWanderer, fields(step))

// Makes one of each traced event on its first frame: a setting, an ad SDK call, and (in its first GUI
// pass) a label and a button.
class AppEventMaker : public engine::Component {
public:
    int guiPasses = 0;
    bool clicked = false;

    void start() override {
        world().prefs().setInt("maker.started", 1);
        world().mediation().init("fixture-app-key");
    }
    void onGUI() override {
        if (guiPasses++ > 0) return;
        engine::Gui::label(engine::Rect{10, 20, 100, 30}, "Score");
        if (engine::Gui::button(engine::Rect{10, 60, 100, 30}, "Go")) clicked = true;
    }
};

KESTRAVA_COMPONENT(AppEventMaker, state(guiPasses, clicked))

// What the device service told the game when it woke.
class AppDeviceProbe : public engine::Component {
public:
    std::string platform, model;
    int width = 0, height = 0;
    std::vector<std::string> joysticks;
    bool development = false, touch = false;

    void awake() override {
        const engine::Device& d = world().device();
        platform = engine::Device::platformName(d.platform);
        model = d.deviceModel;
        width = d.screenWidth;
        height = d.screenHeight;
        joysticks = d.joystickNames;
        development = d.developmentBuild;
        touch = d.usesTouchInput();
    }
};

KESTRAVA_COMPONENT(AppDeviceProbe, state(platform, model, width, height, joysticks, development, touch))
