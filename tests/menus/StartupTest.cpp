// Start-up and the pieces between scenes: the splash's one-second hand-over to the main menu, the
// back key, the mobile test, the build identity and the version label.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Registry.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/render/Camera.h"
#include "engine/render/TextMesh.h"
#include "menus/Constants.h"
#include "menus/DeviceBackButton.h"
#include "menus/DevicePlatform.h"
#include "menus/LabelVersion.h"
#include "menus/MenuPauseController.h"
#include "menus/PlatformConfig.h"
#include "menus/PublishingPlatform.h"
#include "menus/Splash.h"

namespace {
namespace startup_test {

using engine::Json;
using engine::KeyCode;
using engine::RuntimePlatform;
using engine::World;

namespace {

// Counts the messages the back key sends; it sits beside the pause menu on the receiver's object.
class BackKeyProbe : public engine::Component {
public:
    int calls = 0;
    void onBack() { ++calls; }
};
// The registration lets scene data name this component and lets the back key reach onBack by its
// name; the tests here use both.
KESTRAVA_COMPONENT(BackKeyProbe, state(calls), methods(onBack))
KESTRAVA_REGISTER(BackKeyProbe)

struct SceneChange {
    std::string scene;
    long frame;
    // The world's game time when the load hook ran, not the time since the helper was called.
    double time;
};

// Steps frames of dt until the scene changes or maxFrames have run; records when the change came.
std::vector<SceneChange> runUntilSceneChange(World& w, float dt, int maxFrames) {
    std::vector<SceneChange> changes;
    w.hooks.sceneLoaded = [&](const std::string& scene) {
        changes.push_back({scene, w.time().frameCount, w.time().time});
    };
    // The loop ends with the step that brought the first change, so the caller sees the world
    // right after that frame. An empty result means that maxFrames ran out.
    for (int i = 0; i < maxFrames && changes.empty(); ++i) w.step(dt);
    // The hook captures the local vector by reference, so it must be gone before this function
    // returns; a later scene load would otherwise write to a vector that no longer exists.
    w.hooks.sceneLoaded = nullptr;
    return changes;
}

TEST(Splash, LoadsTheMainMenuOneSecondOfGameTimeAfterStartUp) {
    // The step lengths differ in how they meet the second. 0.0166667 oversteps it slightly at the
    // 60th step, while sums of 1/60 or 0.1 can land a rounding error to either side, hence the
    // 1e-5 in the checks.
    for (float dt : {1.0f / 60, 1.0f / 30, 0.02f, 0.0166667f, 0.1f}) {
        SCOPED_TRACE("dt " + std::to_string(dt));
        World w;
        w.loadSceneNow(Constants::SCENE_SPLASH);
        ASSERT_EQ(w.sceneName(), "Splash");
        // At the smallest step, 1/60, 400 frames are about 6.7 seconds, well beyond the one second
        // expected.
        auto changes = runUntilSceneChange(w, dt, 400);
        ASSERT_EQ(changes.size(), 1u) << "no scene change within 400 frames";
        EXPECT_EQ(changes[0].scene, "MainMenu");
        EXPECT_EQ(w.sceneName(), "MainMenu");
        // The load comes at the end of the first frame whose game time has reached one second.
        EXPECT_GE(changes[0].time, 1.0 - 1e-5);
        // One step back from the load must lie before the second, which proves that no earlier
        // frame could have done it. With dt 0.1 a load at 1.0 passes, since 0.9 came before, and a
        // load at 1.1 fails.
        EXPECT_LT(changes[0].time - dt, 1.0 - 1e-5);
    }
}

TEST(Splash, WaitsWhileTheClockIsStopped) {
    World w;
    w.loadSceneNow("Splash");
    w.step(1.0f / 60);
    engine::Time::setTimeScale(0);
    // These 300 frames offer five seconds of frame time. If the splash counted that instead of
    // game time, it would have left long before the clock starts again.
    for (int i = 0; i < 300; ++i) w.step(1.0f / 60);
    EXPECT_EQ(w.sceneName(), "Splash");
    engine::Time::setTimeScale(1);
    auto changes = runUntilSceneChange(w, 1.0f / 60, 120);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].scene, "MainMenu");
}

TEST(Scenes, BuildListStartsWithTheSplashAndNamesEveryScene) {
    World w;
    const auto& scenes = w.buildScenes();
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes.front(), Constants::SCENE_SPLASH);
    // The whole list is compared in order, so a scene added to the build has to be entered here at
    // the same place.
    EXPECT_EQ(scenes, (std::vector<std::string>{"Splash", "MainMenu", "GameScene01", "Missions"}));
}

TEST(Scenes, SplashAndMainMenuLoadWithWhatTheGameExpects) {
    World w;
    w.loadSceneNow("Splash");
    EXPECT_NE(w.findObjectOfType<Splash>(), nullptr);
    ASSERT_NE(w.findWithTag("MainCamera"), nullptr);

    w.loadSceneNow("MainMenu");
    engine::GameObject* camera = w.find("Main Camera");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->tag, "MainCamera");
    EXPECT_NE(camera->getComponent<engine::Camera>(), nullptr);
    auto* back = w.findObjectOfType<DeviceBackButton>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->action, DeviceBackButton::Action::exit);
    auto* label = w.findObjectOfType<LabelVersion>();
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->labelVersion);
    // The label writes its text in the first frame and not at load, so this step must come before
    // the text is read.
    w.step(1.0f / 60);
    EXPECT_EQ(label->labelVersion->text, "V2.34");
}

TEST(DevicePlatform, MobileMeansPhoneAndTabletPlatformsOnly) {
    struct Case { RuntimePlatform platform; bool mobile; };
    const Case cases[] = {
        {RuntimePlatform::Android, true},       {RuntimePlatform::IPhonePlayer, true},
        {RuntimePlatform::BlackBerryPlayer, true}, {RuntimePlatform::TizenPlayer, true},
        {RuntimePlatform::WP8Player, true},     {RuntimePlatform::LinuxPlayer, false},
        {RuntimePlatform::WindowsPlayer, false}, {RuntimePlatform::OSXPlayer, false},
        {RuntimePlatform::WebGLPlayer, false},  {RuntimePlatform::Editor, false},
    };
    World w;
    for (const auto& c : cases) {
        // IsMobile() takes no argument and has to find this world's device by itself. It answers
        // for the platform set at the moment of the call, so one world serves all the cases.
        w.device().platform = c.platform;
        EXPECT_EQ(DevicePlatform::IsMobile(), c.mobile) << engine::Device::platformName(c.platform);
    }
}

// A world built in code, without scene files. The pause menu's object carries the controller and
// the probe side by side, so functionTarget decides which of them answers the back key's message.
struct BackKeyRig {
    World w;
    DeviceBackButton* back = nullptr;
    MenuPauseController* pause = nullptr;
    BackKeyProbe* probe = nullptr;

    BackKeyRig(RuntimePlatform platform, DeviceBackButton::Action action) {
        // The platform is set before the back key component exists, so the component finds the
        // right one however early it looks.
        w.device().platform = platform;
        engine::GameObject* menu = w.createObject("Pause Menu");
        pause = menu->addComponent<MenuPauseController>();
        probe = menu->addComponent<BackKeyProbe>();
        back = w.createObject("Back Key")->addComponent<DeviceBackButton>();
        back->action = action;
        back->functionTarget = "onBack";
        // The receiver is held as a pause menu component, although onBack belongs to the probe.
        // That works because the message goes to the object as a whole and not to this component
        // alone.
        back->targetObject = pause;
    }

    // Runs one frame per entry, with Escape held or not in that frame.
    void play(const std::vector<int>& escapeHeld) {
        for (int held : escapeHeld) {
            // The key is set before the step so that this very frame sees it. It also keeps its
            // state between calls: after play({1}) Escape stays held until a later entry is 0.
            w.input().setKey(KeyCode::Escape, held != 0);
            w.step(1.0f / 60);
        }
    }
};

TEST(DeviceBackButton, ActsOncePerPressOnMobileAndNeverOnDesktop) {
    // Actions is the number of presses that must take effect. In {1, 1, 1, 0, 1, 1, 0} the first
    // frame acts, the next two are blocked, the 0 lifts the block and the fifth frame acts again,
    // which makes two.
    struct Case { const char* name; RuntimePlatform platform; std::vector<int> escape; int actions; };
    const Case cases[] = {
        {"one long press", RuntimePlatform::Android, {0, 1, 1, 1, 1, 1, 1, 1}, 1},
        {"two presses", RuntimePlatform::Android, {1, 1, 1, 0, 1, 1, 0}, 2},
        {"press in every other frame", RuntimePlatform::IPhonePlayer, {1, 0, 1, 0, 1, 0}, 3},
        {"no gap, no second press", RuntimePlatform::TizenPlayer, {1, 1, 1, 1}, 1},
        {"key never down", RuntimePlatform::Android, {0, 0, 0}, 0},
        {"linux ignores Escape", RuntimePlatform::LinuxPlayer, {1, 1, 0, 1, 0, 1}, 0},
        {"windows ignores Escape", RuntimePlatform::WindowsPlayer, {1, 0, 1}, 0},
        {"the editor ignores Escape", RuntimePlatform::Editor, {1, 0, 1}, 0},
        {"web ignores Escape", RuntimePlatform::WebGLPlayer, {1, 0, 1}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BackKeyRig custom(c.platform, DeviceBackButton::Action::custom);
        custom.play(c.escape);
        EXPECT_EQ(custom.probe->calls, c.actions);
        EXPECT_FALSE(custom.w.quitRequested()) << "a custom back key never quits";

        // The exit action gets a rig of its own, so its quit request and probe count start fresh.
        BackKeyRig exit(c.platform, DeviceBackButton::Action::exit);
        exit.play(c.escape);
        // A quit request is only a yes or no, so this case shows whether there was a press at all,
        // while the probe above shows how many.
        EXPECT_EQ(exit.w.quitRequested(), c.actions > 0);
        EXPECT_EQ(exit.probe->calls, 0) << "exit sends no message";
    }
}

TEST(DeviceBackButton, StaysBlockedUntilTheKeyIsSeenUp) {
    BackKeyRig rig(RuntimePlatform::Android, DeviceBackButton::Action::custom);
    rig.play({1});
    EXPECT_TRUE(rig.back->blocked);
    // The key stays down for two more frames and the block has to outlast them. Only a frame that
    // sees the key up lifts it, which is what keeps a long press from repeating.
    rig.play({1, 1});
    EXPECT_TRUE(rig.back->blocked);
    rig.play({0});
    EXPECT_FALSE(rig.back->blocked);
}

TEST(DeviceBackButton, CustomActionWithoutAReceiverDoesNothing) {
    BackKeyRig rig(RuntimePlatform::Android, DeviceBackButton::Action::custom);
    // The rig has already wired the receiver, so it is emptied again here. Two full presses then
    // go by, and a missing receiver must not turn into a quit.
    rig.back->targetObject.reset();
    rig.play({1, 0, 1});
    EXPECT_EQ(rig.probe->calls, 0);
    EXPECT_FALSE(rig.w.quitRequested());
}

TEST(DeviceBackButton, SceneDataSetsActionReceiverAndMethod) {
    World w;
    w.device().platform = RuntimePlatform::Android;
    w.loadSceneFromJson(Json::parse(R"({"objects": [
        {"name": "Pause Menu", "components": {"MenuPauseController": {}, "BackKeyProbe": {}}},
        {"name": "Back Key", "components": {"DeviceBackButton":
            {"action": "custom", "targetObject": "Pause Menu", "functionTarget": "onBack"}}}]})"),
                        "fixture.json");
    auto* back = w.find("Back Key")->getComponent<DeviceBackButton>();
    EXPECT_EQ(back->action, DeviceBackButton::Action::custom);
    EXPECT_EQ(back->functionTarget, "onBack");
    ASSERT_TRUE(back->targetObject);
    // The data names an object, but the field holds a component on it, so the check compares the
    // component's owner.
    EXPECT_EQ(&back->targetObject->gameObject(), w.find("Pause Menu"));
    w.input().setKey(KeyCode::Escape, true);
    w.step(1.0f / 60);
    EXPECT_EQ(w.find("Pause Menu")->getComponent<BackKeyProbe>()->calls, 1);
}

TEST(DeviceBackButton, TheBackKeyOpensAndClosesThePauseMenu) {
    BackKeyRig rig(RuntimePlatform::Android, DeviceBackButton::Action::custom);
    rig.back->functionTarget = "show";
    rig.play({0, 1, 1, 1});
    EXPECT_TRUE(rig.pause->visible);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    // The menu has set the time scale to 0 by now, so these two frames run with game time stopped.
    // The back key must still see the release and the new press, or the menu could not be closed
    // with it.
    rig.play({0, 1});
    EXPECT_FALSE(rig.pause->visible) << "the pause menu's show() toggles";
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST(DeviceBackButton, AReceiverThatIsNotAPauseMenuIsRefused) {
    World w;
    // The error comes at load, not at the first press: the object "Other" exists but has no
    // MenuPauseController for the reference to hold.
    EXPECT_THROW(w.loadSceneFromJson(Json::parse(R"({"objects": [
                     {"name": "Other", "components": {"BackKeyProbe": {}}},
                     {"name": "Back Key", "components": {"DeviceBackButton": {"action": "custom", "targetObject": "Other"}}}]})"),
                                     "fixture.json"),
                 engine::DataError);
}

TEST(DeviceBackButton, BlockedIsRunTimeStateNotSceneData) {
    World w;
    // The value true would fit the field's type; it is the key itself that scene data may not set.
    EXPECT_THROW(w.loadSceneFromJson(Json::parse(R"({"objects": [
                     {"name": "Back Key", "components": {"DeviceBackButton": {"blocked": true}}}]})"),
                                     "fixture.json"),
                 engine::DataError);
    // An action must be one of the enumeration's names. "quit" is not, and the load fails instead
    // of falling back to a default.
    EXPECT_THROW(w.loadSceneFromJson(Json::parse(R"({"objects": [
                     {"name": "Back Key", "components": {"DeviceBackButton": {"action": "quit"}}}]})"),
                                     "fixture.json"),
                 engine::DataError);
}

TEST(LabelVersion, ReadsVFollowedByTheApplicationVersionBeforeTheFirstFrame) {
    World w;
    // "Label" refers to itself by name, because its text mesh sits on the same object. "Unset"
    // leaves the reference empty, and the step below must get past it without failing.
    w.loadSceneFromJson(Json::parse(R"({"objects": [
        {"name": "Label", "components": {"TextMesh": {"text": "placeholder"}, "LabelVersion": {"labelVersion": "Label"}}},
        {"name": "Unset", "components": {"LabelVersion": {}}}]})"),
                        "fixture.json");
    auto* text = w.find("Label")->getComponent<engine::TextMesh>();
    EXPECT_EQ(text->text, "placeholder") << "written before the first frame, not at load";
    w.step(1.0f / 60);
    EXPECT_EQ(text->text, "V2.34");
}

TEST(PlatformConfig, IdentityOfThisBuild) {
    EXPECT_EQ(PlatformConfig::applicationVersion, KESTRAVA_VERSION) << "the label and the project version must agree";
    // Written out as a literal, like "V2.34" in the label tests, so a new version means changing
    // these tests as well.
    EXPECT_EQ(PlatformConfig::bundleCodeVersion, "2340");
    EXPECT_EQ(PlatformConfig::platformName, PlatformConfig::platformFamily + " " + PlatformConfig::platformType);
    // Reverse-domain form: at least two dots between non-empty labels.
    const std::string& id = PlatformConfig::bundleID;
    // Two dots mean at least three labels, and the next three checks rule out empty ones. "a.b.c"
    // passes, while "a..b" has its two dots but fails on the doubled one.
    EXPECT_GE(std::count(id.begin(), id.end(), '.'), 2) << id;
    EXPECT_EQ(id.find(".."), std::string::npos) << id;
    EXPECT_NE(id.front(), '.');
    EXPECT_NE(id.back(), '.');
}

TEST(PlatformConfig, FamilyAndTypeNameMembersOfThePublishingEnumerations) {
    auto names = [](const engine::registry::EnumInfo& info) {
        std::vector<std::string> out;
        for (const auto& [name, value] : info.values) out.push_back(name);
        return out;
    };
    auto families = names(engine::enumInfoOf<PublishingPlatform::PlatformFamily>());
    auto types = names(engine::enumInfoOf<PublishingPlatform::PlatformType>());
    // The build's family and type are plain strings, so the compiler does not tie them to the
    // enumerations. A misspelt value or a renamed member shows up only in a lookup like this one.
    EXPECT_NE(std::find(families.begin(), families.end(), PlatformConfig::platformFamily), families.end());
    EXPECT_NE(std::find(types.begin(), types.end(), PlatformConfig::platformType), types.end());
}

TEST(PlatformConfig, BuildValuesAreWatchableAndCannotBeSet) {
    const engine::TypeInfo* type = engine::registry::find("PlatformConfig");
    ASSERT_NE(type, nullptr);
    struct Case { const char* field; const std::string& value; };
    const Case cases[] = {
        {"platformFamily", PlatformConfig::platformFamily}, {"platformType", PlatformConfig::platformType},
        {"platformName", PlatformConfig::platformName},     {"applicationName", PlatformConfig::applicationName},
        {"bundleID", PlatformConfig::bundleID},             {"applicationID", PlatformConfig::applicationID},
        {"sku", PlatformConfig::sku},                       {"applicationVersion", PlatformConfig::applicationVersion},
        {"bundleCodeVersion", PlatformConfig::bundleCodeVersion},
    };
    World w;
    // Setting a field needs a load context. This one resolves no objects, because the values tried
    // here are plain strings that refer to none.
    struct Ctx : engine::LoadContext {
        World& w;
        explicit Ctx(World& world) : w(world) {}
        void resolveObject(const std::string&, std::function<void(engine::GameObject*)>) override {}
        World& world() override { return w; }
    } ctx(w);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const engine::StaticFieldInfo* f = type->findStaticField(c.field);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->get().toJson(), Json(c.value));
        // The refused write has to throw and also leave the field readable as before, so it is
        // read on both sides of the attempt.
        EXPECT_THROW(f->set(Json("changed"), ctx), engine::DataError);
        EXPECT_EQ(f->get().toJson(), Json(c.value));
    }
}

TEST(PublishingPlatform, EnumerationValuesAndRecordDefaults) {
    using F = PublishingPlatform::PlatformFamily;
    using T = PublishingPlatform::PlatformType;
    struct Case { const char* name; int value; };
    // Names are compared exactly as registered, spelling included, so "Windos" here has to match
    // the enumerator. Position counts too, since the loop compares entry by entry.
    const Case families[] = {{"Apple_iOS", 0}, {"Apple_OSX", 1}, {"Google_Play", 2}, {"Android_Amazon", 3},
                             {"Windos", 4},    {"Blackberry", 5}, {"Opera_Store", 6}};
    const auto* info = &engine::enumInfoOf<F>();
    // This has to stop the test, because the loop below indexes the registered values by the
    // length of this table and would run past the end of a shorter list.
    ASSERT_EQ(info->values.size(), std::size(families));
    for (std::size_t i = 0; i < std::size(families); ++i) {
        EXPECT_EQ(info->values[i].first, families[i].name);
        EXPECT_EQ(info->values[i].second, families[i].value);
    }
    EXPECT_EQ(static_cast<int>(T::Free), 0);
    EXPECT_EQ(static_cast<int>(T::Paid), 1);

    PublishingPlatform p;
    EXPECT_EQ(p.platformName, "");
    // The optional texts start with no value at all, which is not the same as an empty text. Both
    // enumerations start at their members numbered 0.
    EXPECT_FALSE(p.applicationName.has_value());
    EXPECT_FALSE(p.sulfix.has_value());
    EXPECT_EQ(p.platformFamily, F::Apple_iOS);
    EXPECT_EQ(p.platformType, T::Free);
    EXPECT_FALSE(p.commited);
}

}  // namespace

}  // namespace startup_test
}  // namespace
