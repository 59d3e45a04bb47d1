// The main menu on the real scene: its timing, the screens' buttons hit through the HUD camera,
// the stored fighter, the screen-width factor and touches ignored while a choreography runs.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "menus/MenuOptionsController.h"

namespace {
namespace menu_options_controller_test {

using namespace engine;
using Status = MenuOptionsController::MenuStatus;

namespace {

// Records when its object is switched on or off.
class ActivationProbe : public Component {
public:
    static inline std::vector<std::string>* events = nullptr;
    std::string label;
    void onEnable() override { if (events) events->push_back(label + " on"); }
    void onDisable() override { if (events) events->push_back(label + " off"); }
};
KESTRAVA_COMPONENT(ActivationProbe)
KESTRAVA_REGISTER(ActivationProbe)

constexpr float kDt = 1.0f / 60;

// Presses the primary mouse button (or a finger on touch platforms) at a screen point on chosen frames.
class Presses : public InputSource {
public:
    std::map<long, Vec2> at;
    bool touch = false;
    void poll(Input& input, long frame) override {
        if (touch) {
            for (const Touch& t : input.touches())
                if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) input.endTouch(t.fingerId, t.position);
        } else if (input.getMouseButton(0)) {
            input.setMouseButton(0, false);
        }
        auto it = at.find(frame);
        if (it == at.end()) return;
        if (touch) {
            input.beginTouch(0, it->second);
        } else {
            input.setMousePosition(it->second);
            input.setMouseButton(0, true);
        }
    }
};

class MenuRig {
public:
    explicit MenuRig(int width = 1280, int height = 720, RuntimePlatform platform = RuntimePlatform::LinuxPlayer) {
        world.device().screenWidth = width;
        world.device().screenHeight = height;
        world.device().platform = platform;
        auto source = std::make_unique<Presses>();
        presses = source.get();
        presses->touch = world.device().usesTouchInput();
        world.setInputSource(std::move(source));
        world.loadSceneNow("MainMenu");
        menu = world.findObjectOfType<MenuOptionsController>();
    }

    void runUntil(double seconds) {
        while (world.time().time + 1e-6 < seconds) world.step(kDt);
    }
    // Presses where the object is on screen now, during the next frame; then runs that frame.
    void tap(const std::string& path) {
        GameObject* o = world.findPath(path);
        ASSERT_NE(o, nullptr) << path;
        Vec3 s = menu->hudCamera->worldToScreenPoint(o->transform().position());
        presses->at[world.time().frameCount] = {s.x, s.y};
        world.step(kDt);
    }
    int fighter() { return world.prefs().getInt("currentFighter", -1); }
    Vec3 local(const std::string& path) { return world.findPath(path)->transform().localPosition(); }

    World world;
    Presses* presses = nullptr;
    MenuOptionsController* menu = nullptr;
};

bool near(const Vec3& a, const Vec3& b, float tol = 1e-3f) {
    return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol && std::fabs(a.z - b.z) < tol;
}

TEST(MenuOptionsController, TheSceneWiresEveryFieldTheMenuNeeds) {
    MenuRig rig;
    ASSERT_NE(rig.menu, nullptr);
    MenuOptionsController& m = *rig.menu;
    EXPECT_TRUE(m.mainCamera && m.hudCamera && m.labelTitle1 && m.labelTitle2 && m.labelSelectFighterTitle1 &&
                m.labelSelectFighterTitle2 && m.buttonStartGame && m.buttonLeaderboard && m.buttonMoreGames &&
                m.buttonSNS && m.labelLoading && m.buttonSelect && m.buttonBack);
    ASSERT_EQ(m.listOfButtonFighters.size(), 3u);
    const char* names[] = {"ButtonF22", "ButtonF17", "ButtonS37"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m.listOfButtonFighters[i]->name, names[i]);
    EXPECT_FALSE(m.labelLoading->activeSelf());
    EXPECT_EQ(m.mainCamera->gameObject().name, "Main Camera");
}

TEST(MenuOptionsController, NothingMovesForTwoSecondsAndTouchesComeBackWhenTheLastButtonLands) {
    MenuRig rig;
    Vec3 cameraStart = rig.menu->mainCamera->transform().localPosition();
    rig.runUntil(1.99);
    EXPECT_FALSE(rig.menu->touchEnabled);
    EXPECT_TRUE(near(rig.menu->mainCamera->transform().localPosition(), cameraStart));
    rig.runUntil(2.55);
    EXPECT_FALSE(rig.menu->touchEnabled);
    rig.runUntil(2.65);   // landed at 2.6, seen one frame later
    EXPECT_TRUE(rig.menu->touchEnabled);
    EXPECT_TRUE(near(rig.local("Menu/Title1"), {-0.7893392f, 5.930544f, -2}));
    EXPECT_TRUE(near(rig.local("Menu/Title2"), {1.94173f, 4.334165f, -2}));
    EXPECT_TRUE(near(rig.local("Menu/ButtonStartGame"), {0, -5.25f, -2}));
    EXPECT_TRUE(near(rig.local("Menu/ButtonLeaderboard"), {0, -0.6760881f, -2}));
    EXPECT_TRUE(near(rig.local("Menu/ButtonMoreGames"), {0, -3.225749f, -2}));
    EXPECT_EQ(rig.menu->currentStatus, Status::mainMenu);
    rig.runUntil(3.1);
    EXPECT_TRUE(near(rig.menu->mainCamera->transform().localPosition(), {6, 9, -27}));
    EXPECT_TRUE(near(rig.menu->mainCamera->transform().localEulerAngles(), {25, 0, 0}, 1e-2f));
}

TEST(MenuOptionsController, ATapOnNothingOrOnAButtonWithoutActionChangesNothing) {
    MenuRig rig;
    rig.runUntil(2.7);
    ASSERT_TRUE(rig.menu->touchEnabled);
    for (const char* path : {"Menu/ButtonLeaderboard", "Menu/ButtonMoreGames", "Menu/ButtonSNS", "Menu/Title1"}) {
        rig.tap(path);
        rig.runUntil(rig.world.time().time + 0.8);
        EXPECT_TRUE(rig.menu->touchEnabled) << path;
        EXPECT_EQ(rig.menu->currentStatus, Status::mainMenu) << path;
        EXPECT_TRUE(near(rig.local("Menu/ButtonStartGame"), {0, -5.25f, -2})) << path;
    }
    EXPECT_EQ(rig.fighter(), -1) << "nothing stored yet";
}

TEST(MenuOptionsController, TouchesAreIgnoredWhileEachChoreographyRuns) {
    MenuRig rig;
    rig.world.prefs().setInt("currentFighter", 2);   // last flight's jet

    // Before the main screen has landed, start game does nothing.
    rig.runUntil(2.3);
    rig.tap("Menu/ButtonStartGame");
    rig.runUntil(3.1);   // the camera's flight to the overview has ended too
    EXPECT_EQ(rig.menu->currentStatus, Status::mainMenu);
    EXPECT_EQ(rig.menu->nextStatus, Status::selectFighter);

    // Start game: touches off at once, the selection screen 0.6 s later with the F22 preselected.
    rig.tap("Menu/ButtonStartGame");
    double tapped = rig.world.time().time;
    EXPECT_FALSE(rig.menu->touchEnabled);
    rig.runUntil(tapped + 0.55);
    EXPECT_EQ(rig.menu->currentStatus, Status::mainMenu);
    rig.runUntil(tapped + 0.65);
    EXPECT_EQ(rig.menu->currentStatus, Status::selectFighter);
    EXPECT_EQ(rig.fighter(), 0) << "opening the selection always stores the F22";
    EXPECT_FALSE(rig.menu->touchEnabled);

    // The F17 button has landed (0.5 s) but touches are still off until 0.6 s.
    double opened = rig.world.time().time;
    rig.runUntil(opened + 0.52);
    rig.tap("Menu/ButtonF17");
    EXPECT_EQ(rig.fighter(), 0);
    rig.runUntil(opened + 0.7);
    EXPECT_TRUE(rig.menu->touchEnabled) << "back at 0.6 s while the camera still flies to the F22";

    // A jet tapped: stored at once, touches off for animationTime.
    rig.tap("Menu/ButtonF17");
    double chosen = rig.world.time().time;
    EXPECT_EQ(rig.fighter(), 1);
    EXPECT_FALSE(rig.menu->touchEnabled);
    rig.runUntil(chosen + 0.5);
    rig.tap("Menu/ButtonS37");
    EXPECT_EQ(rig.fighter(), 1) << "ignored while the camera flies";
    rig.runUntil(chosen + 1.1);
    EXPECT_TRUE(rig.menu->touchEnabled);
    EXPECT_TRUE(near(rig.menu->mainCamera->transform().localPosition(), {9.5f, 3, -16}));
    EXPECT_TRUE(near(rig.world.findPath("Menu/ButtonF17")->transform().localScale(), {0.5f, 1, 0.2f}));
    EXPECT_TRUE(near(rig.world.findPath("Menu/ButtonF22")->transform().localScale(), {0.35f, 1, 0.15f}));
    EXPECT_TRUE(near(rig.world.findPath("Menu/ButtonS37")->transform().localScale(), {0.35f, 1, 0.15f}));

    // Back: the screen slides out and the main screen returns with the camera over the field.
    rig.tap("Menu/ButtonBack");
    double back = rig.world.time().time;
    EXPECT_EQ(rig.menu->nextStatus, Status::mainMenu);
    rig.runUntil(back + 0.65);
    EXPECT_EQ(rig.menu->currentStatus, Status::mainMenu);
    EXPECT_FALSE(rig.menu->touchEnabled);
    rig.runUntil(back + 0.65 + 0.65);
    EXPECT_TRUE(rig.menu->touchEnabled);
    EXPECT_TRUE(near(rig.local("Menu/ButtonF17"), {40, -0.5519066f, -2}));
    EXPECT_EQ(rig.fighter(), 1);
}

// The camera's flight to the overview ends with f22DidShow, which lets touches back in whatever is
// sliding at that moment: start game tapped before it has ended gets touches back at 3 s, while the
// selection screen is still coming in.
TEST(MenuOptionsController, TheOverviewFlightsCompletionLetsTouchesBackDuringAnEarlyHide) {
    MenuRig rig;
    rig.runUntil(2.7);
    rig.tap("Menu/ButtonStartGame");
    EXPECT_FALSE(rig.menu->touchEnabled);
    rig.runUntil(2.98);
    EXPECT_FALSE(rig.menu->touchEnabled);
    rig.runUntil(3.05);
    EXPECT_TRUE(rig.menu->touchEnabled);
    EXPECT_EQ(rig.menu->currentStatus, Status::mainMenu) << "the main screen is still leaving";
}

TEST(MenuOptionsController, SelectDeactivatesTheMenuShowsTheLoadingLabelAndAsksForTheFlight) {
    MenuRig rig;
    rig.runUntil(2.7);
    rig.tap("Menu/ButtonStartGame");
    rig.runUntil(rig.world.time().time + 1.3);
    ASSERT_TRUE(rig.menu->touchEnabled);
    rig.tap("Menu/ButtonS37");
    rig.runUntil(rig.world.time().time + 1.1);
    rig.tap("Menu/ButtonSelect");
    EXPECT_EQ(rig.menu->nextStatus, Status::startGame);
    // Once the selection screen has left: the menu's object off, the loading label on, and the flight
    // asked for at the end of that frame.
    std::vector<std::string> events;
    ActivationProbe::events = &events;
    rig.menu->gameObject().addComponent<ActivationProbe>()->label = "menu";
    rig.menu->labelLoading->addComponent<ActivationProbe>()->label = "loading";
    events.clear();   // the menu's probe saw its own object on
    rig.world.hooks.sceneLoaded = [&](const std::string& s) { events.push_back("loaded " + s); };
    rig.runUntil(rig.world.time().time + 0.55);
    EXPECT_TRUE(events.empty());
    rig.runUntil(rig.world.time().time + 0.15);
    ActivationProbe::events = nullptr;
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0], "menu off");
    EXPECT_EQ(events[1], "loading on");
    EXPECT_EQ(events.back(), "loaded GameScene01");
    EXPECT_EQ(rig.fighter(), 2);
}

TEST(MenuOptionsController, XPositionsFollowTheScreenWidth) {
    struct Case { int width, height; float right, select, back, sns; };
    const float sns = 8.6f;   // the social button's x in the scene data
    const float f = (1920.0f / 1080.0f) / 1.5f;
    const Case cases[] = {
        {1440, 960, 7.7f, -6.5f, -9.05f, sns},
        {1920, 1080, 7.7f * f, -6.5f * f, -9.05f * f, sns * f},
        {1024, 1024, 7.7f / 1.5f, -6.5f / 1.5f, -9.05f / 1.5f, sns / 1.5f},
    };
    for (const auto& c : cases) {
        MenuRig rig(c.width, c.height);
        rig.world.step(kDt);
        EXPECT_NEAR(rig.menu->buttonsRightX, c.right, 1e-4) << c.width << "x" << c.height;
        EXPECT_NEAR(rig.menu->buttonSelectX, c.select, 1e-4) << c.width << "x" << c.height;
        EXPECT_NEAR(rig.menu->buttonBackX, c.back, 1e-4) << c.width << "x" << c.height;
        EXPECT_NEAR(rig.local("Menu/ButtonSNS").x, c.sns, 1e-4) << c.width << "x" << c.height;
        EXPECT_NEAR(rig.local("Menu/ButtonSNS").y, -5.9f, 1e-5);
    }
    EXPECT_NEAR(7.7f * f, 9.126f, 1e-3);
    EXPECT_NEAR(-9.05f * f, -10.726f, 1e-3);
}

TEST(MenuOptionsController, TheSocialButtonShowsTheAndroidLookOnlyOnAndroid) {
    struct Case { RuntimePlatform platform; const char* material; };
    const Case cases[] = {
        {RuntimePlatform::Android, "MenuSnsGPlus"},
        {RuntimePlatform::IPhonePlayer, "MenuSnsTwitter"},
        {RuntimePlatform::LinuxPlayer, "MenuSnsTwitter"},
    };
    for (const auto& c : cases) {
        MenuRig rig(1280, 720, c.platform);
        rig.world.step(kDt);
        auto* renderer = rig.world.findPath("Menu/ButtonSNS")->getComponent<MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->material.name, c.material) << Device::platformName(c.platform);
    }
}

TEST(MenuOptionsController, OnTouchPlatformsOnlyTheFirstTouchBeganThisFrameCounts) {
    MenuRig rig(1280, 720, RuntimePlatform::Android);
    rig.runUntil(2.7);
    // A touch that is already down (not begun this frame) presses nothing.
    Camera* hud = rig.menu->hudCamera.get();
    Vec3 start = hud->worldToScreenPoint(rig.world.findPath("Menu/ButtonStartGame")->transform().position());
    rig.world.input().setTouch(Touch{3, {start.x, start.y}, {0, 0}, TouchPhase::Stationary});
    rig.menu->update();
    EXPECT_EQ(rig.menu->nextStatus, Status::selectFighter);
    EXPECT_TRUE(rig.menu->touchEnabled);
    // The mouse stands in for a finger only while no finger is down.
    rig.world.input().setMouseButton(0, true);
    rig.world.input().setMousePosition({start.x, start.y});
    rig.menu->update();
    EXPECT_TRUE(rig.menu->touchEnabled);
    rig.world.input().releaseAll();
    rig.world.step(kDt);
    rig.world.step(kDt);
    rig.tap("Menu/ButtonStartGame");
    EXPECT_FALSE(rig.menu->touchEnabled) << "a finger on start game";
}

TEST(MenuOptionsController, APhoneBuildWithoutATouchScreenTakesTheMouseAsItsFinger) {
    MenuRig rig(1280, 720, RuntimePlatform::Android);
    rig.presses->touch = false;   // a desktop's mouse, no fingers
    rig.runUntil(2.7);
    rig.tap("Menu/ButtonStartGame");
    EXPECT_FALSE(rig.menu->touchEnabled);
    rig.runUntil(rig.world.time().time + 0.7);
    EXPECT_EQ(rig.menu->currentStatus, Status::selectFighter);
}

}  // namespace

}  // namespace menu_options_controller_test
}  // namespace
