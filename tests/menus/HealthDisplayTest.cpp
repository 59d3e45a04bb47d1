// The armour readout and the end of a flight: the readout's text, the death steps, the death-form
// pause menu 3 s of game time later (once), the advert request and the HUD taken down.
#include <gtest/gtest.h>

#include <string>

#include "cameras/SmoothFollow3D.h"
#include "combat/HealthScript.h"
#include "engine/core/Json.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Ui.h"
#include "menus/HealthDisplay.h"
#include "menus/MenuPauseController.h"

namespace {
namespace health_display_test {

using namespace engine;

namespace {

// Stands in for the ad facade's object: counts the requests that reach it by name.
class AdRequestProbe : public Component {
public:
    // Static, so that a test can read the count without looking up the object. It outlives a world
    // for the same reason, and HudRig sets it back to 0.
    static inline int interstitials = 0;
    void ShowInterstitial() { ++interstitials; }
};
// Listing the method makes it callable by name, the way the request arrives.
KESTRAVA_COMPONENT(AdRequestProbe, methods(ShowInterstitial))
KESTRAVA_REGISTER(AdRequestProbe)

const char* kFlight = R"({
  "name": "HudFlight",
  "objects": [
    {"name": "Player", "tag": "Player", "components": {"HealthScript": {"health": 100}}},
    {"name": "Main Camera", "components": {"SmoothFollow3D": {"target": "Player"}}},
    {"name": "Camera HUD"},
    {"name": "Aguler"},
    {"name": "Altimeter"},
    {"name": "Panel HUD", "position": [3, 4, 5]},
    {"name": "Armor", "components": {"TextMesh": {"text": ""}}},
    {"name": "CanvasHUD", "components": {"Canvas": {}},
     "children": [{"name": "Stick", "children": [{"name": "Knob", "components": {"RectTransform": {}}}]}]},
    {"name": "CanvasMenuPause", "components": {"Canvas": {}},
     "children": [{"name": "ButtonResume", "components": {"RectTransform": {}, "Image": {}, "Button": {}}}]},
    {"name": "MenuPause", "components": {"MenuPauseController": {"canvasMenuPause": "CanvasMenuPause", "canvasHud": "CanvasHUD", "buttonResume": "CanvasMenuPause/ButtonResume"}}},
    {"name": "HUD", "components": {"HealthDisplay": {
      "cameraHUD": "Camera HUD", "canvas": "CanvasHUD", "menuPauseController": "MenuPause", "aguler": "Aguler",
      "altimeter": "Altimeter", "panelHUD": "Panel HUD", "text3dHealth": "Armor", "smoothFollow3D": "Main Camera",
      "joystick": "CanvasHUD/Stick/Knob"}}}
  ]
})";

struct HudRig {
    World world;
    HealthDisplay* hud = nullptr;
    HealthScript* health = nullptr;

    explicit HudRig(bool withAds = true) {
        AdRequestProbe::interstitials = 0;
        // The advert object is made first and marked to survive, because the scene load that
        // follows would otherwise remove it. Without adverts the world simply has no such object.
        if (withAds) world.dontDestroyOnLoad(world.createObject("AdController"));
        if (withAds) world.find("AdController")->addComponent<AdRequestProbe>();
        world.loadSceneFromJson(Json::parse(kFlight), "HudFlight.json");
        hud = world.findObjectOfType<HealthDisplay>();
        health = world.find("Player")->getComponent<HealthScript>();
    }
    // Runs for a stretch of game time, not a number of frames. The small margin keeps rounding
    // from adding one frame too many.
    void runFor(double seconds, float dt = 1.0f / 60) {
        double until = world.time().time + seconds;
        while (world.time().time + 1e-6 < until) {
            float before = world.time().timeScale;
            world.step(dt);
            // A stopped clock would never reach "until", so the loop has to leave. The scale is
            // compared before and after the step because a step may itself start the clock, as the
            // display does when it starts up.
            if (before == 0 && world.time().timeScale == 0) return;   // the clock is stopped
        }
    }
    std::string readout() { return world.find("Armor")->getComponent<TextMesh>()->text; }
    MenuPauseController& menu() { return *world.find("MenuPause")->getComponent<MenuPauseController>(); }
    // Also finds objects that have been switched off, which the checks after a death rely on.
    GameObject* any(const char* name) { return world.findAny(name); }
};

TEST(HealthDisplay, ShowsTheArmourAsPlainPercentAndZeroForAnyHealthAtOrBelowZero) {
    struct Case { int health; const char* text; };
    const Case cases[] = {{100, "ARMOR: 100%"}, {57, "ARMOR: 57%"}, {1, "ARMOR: 1%"}, {150, "ARMOR: 150%"},
                          {0, "ARMOR: 0%"}, {-1, "ARMOR: 0%"}, {-40, "ARMOR: 0%"}};
    for (const auto& c : cases) {
        HudRig rig;
        rig.runFor(0.05);
        rig.health->health = c.health;
        // A little longer than the readout's 0.1 s tick, so at least one update has seen the new
        // health.
        rig.runFor(0.12);
        EXPECT_EQ(rig.readout(), c.text) << c.health;
    }
}

TEST(HealthDisplay, TakesThePlayersHealthWhateverTheDataSaysAndStartsTheClock) {
    HudRig rig;
    // Set before the first step, so the display has to start up with the clock stopped.
    rig.world.time().timeScale = 0;   // left stopped by the scene before
    rig.world.step(1.0f / 60);
    // The scene data gives the display neither a player nor a health reference, so it must have
    // found both by itself.
    EXPECT_EQ(rig.hud->playerPlaneObject.get(), rig.world.find("Player"));
    EXPECT_EQ(rig.hud->health.get(), rig.health);
    EXPECT_EQ(rig.world.time().timeScale, 1.0f);
    EXPECT_FALSE(rig.hud->displayRestart);
}

TEST(HealthDisplay, DeathStripsTheHudAtOnceAndOpensTheDeathMenuThreeSecondsLaterOnce) {
    HudRig rig;
    rig.runFor(1.0);
    EXPECT_EQ(rig.readout(), "ARMOR: 100%");
    rig.health->health = -1;
    // With the player switched off, the display must go on from the references it already holds.
    rig.world.find("Player")->setActive(false);   // as the aircraft's own death does
    // One tick has passed by now. The death may have been noticed anywhere within it, which is why
    // the end is checked below with a tolerance of 0.11 s.
    rig.runFor(0.11);
    double died = rig.world.time().time;
    EXPECT_EQ(rig.readout(), "ARMOR: 0%");
    EXPECT_FALSE(rig.any("Aguler")->activeSelf());
    EXPECT_FALSE(rig.any("Altimeter")->activeSelf());
    EXPECT_FALSE(rig.any("Main Camera")->getComponent<SmoothFollow3D>()->enabled());
    EXPECT_TRUE(rig.any("Camera HUD")->activeSelf()) << "the HUD stays until the end of the flight";
    EXPECT_TRUE(rig.hud->endOfFlightScheduled);

    // 2.8 s is just short of the three, so neither the menu nor the advert may have come yet.
    rig.runFor(2.8);
    EXPECT_FALSE(rig.menu().visible);
    EXPECT_EQ(AdRequestProbe::interstitials, 0);
    // This would lead to 3.2 s, but the end of the flight stops the clock at about 3.0 and
    // runFor() returns early, so the time checked next is the moment of the end itself.
    rig.runFor(0.4);
    EXPECT_NEAR(rig.world.time().time, died + 3.0, 0.11);
    EXPECT_EQ(rig.world.time().timeScale, 0.0f);
    EXPECT_TRUE(rig.menu().visible);
    EXPECT_FALSE(rig.any("ButtonResume")->activeSelf()) << "the death form has no resume";
    EXPECT_TRUE(rig.hud->displayRestart);
    EXPECT_EQ(AdRequestProbe::interstitials, 1);
    EXPECT_FALSE(rig.any("Camera HUD")->activeSelf());
    EXPECT_FALSE(rig.any("Knob")->activeSelf());
    EXPECT_FALSE(rig.any("CanvasHUD")->activeSelf());
    Vec3 panel = rig.any("Panel HUD")->transform().position();
    // The panel is moved far off along x, while y and z keep the 4 and 5 from the scene data.
    EXPECT_EQ(panel.x, 9999.0f);
    EXPECT_EQ(panel.y, 4.0f);
    EXPECT_EQ(panel.z, 5.0f);

    // Frames go on with the clock stopped: the menu stays open and is never asked for again.
    for (int i = 0; i < 30; ++i) rig.world.step(1.0f / 60);
    EXPECT_TRUE(rig.menu().visible);
    EXPECT_EQ(AdRequestProbe::interstitials, 1);
}

TEST(HealthDisplay, ALongFrameAfterDeathStillOpensTheMenuOnlyOnce) {
    HudRig rig;
    rig.runFor(0.2);
    // Health of exactly 0 counts as death too, not just the -1 used above.
    rig.health->health = 0;
    rig.runFor(0.2);
    // Each frame is as long as 15 readout ticks, and the five together make 7.5 s, far more than
    // the wait. Repeated ticks with health at 0 must not schedule a second end.
    for (int i = 0; i < 5; ++i) rig.world.step(1.5f);   // ticks pile up, the end-of-flight step is due mid-way
    EXPECT_TRUE(rig.menu().visible) << "a second show would have closed it";
    EXPECT_EQ(AdRequestProbe::interstitials, 1);
    EXPECT_EQ(rig.world.time().timeScale, 0.0f);
}

TEST(HealthDisplay, PausingDuringTheWaitDelaysTheEndOfFlightByThePause) {
    HudRig rig;
    rig.runFor(0.2);
    rig.health->health = 0;
    rig.runFor(0.11);
    double died = rig.world.time().time;
    rig.runFor(1.0);
    rig.menu().show(false);                         // the pause button
    for (int i = 0; i < 120; ++i) rig.world.step(1.0f / 60);   // two seconds of real time, none of game time
    EXPECT_TRUE(rig.any("ButtonResume")->activeSelf());
    EXPECT_EQ(AdRequestProbe::interstitials, 0);
    rig.menu().OnButtoneResumeClicked();
    // The wait counts game time: 1.0 s before the pause and 1.8 s after it make 2.8 s, so the
    // flight is not over yet. The 0.4 s that follow carry it past three.
    rig.runFor(1.8);
    EXPECT_FALSE(rig.hud->displayRestart);
    rig.runFor(0.4);
    EXPECT_TRUE(rig.hud->displayRestart);
    EXPECT_NEAR(rig.world.time().time, died + 3.0, 0.11);
    // The ordinary pause had shown this button, so the death form has to hide it again when it
    // opens.
    EXPECT_FALSE(rig.any("ButtonResume")->activeSelf());
}

TEST(HealthDisplay, WithoutTheAdvertObjectTheRestOfTheEndOfFlightRuns) {
    // No object is there to receive the advert request, and the steps of the end of flight must
    // still be carried out.
    HudRig rig(false);
    rig.runFor(0.2);
    rig.health->health = 0;
    // Covers one tick to notice the death plus the three seconds of waiting, with some to spare.
    rig.runFor(3.3);
    EXPECT_TRUE(rig.menu().visible);
    EXPECT_TRUE(rig.hud->displayRestart);
    EXPECT_FALSE(rig.any("CanvasHUD")->activeSelf());
}

TEST(HealthDisplay, AFlightWithoutAPlayerNeverEnds) {
    World world;
    world.loadSceneFromJson(Json::parse(R"({"name": "Empty", "objects": [
        {"name": "Armor", "components": {"TextMesh": {"text": "ARMOR"}}},
        {"name": "HUD", "components": {"HealthDisplay": {"text3dHealth": "Armor"}}}]})"), "Empty.json");
    // 300 frames are five seconds, longer than the wait after a death, so an end scheduled at the
    // start would have shown by now.
    for (int i = 0; i < 300; ++i) world.step(1.0f / 60);
    EXPECT_FALSE(world.findObjectOfType<HealthDisplay>()->displayRestart);
    // With no health to show, the readout keeps the text from the scene data instead of falling to
    // "ARMOR: 0%".
    EXPECT_EQ(world.find("Armor")->getComponent<TextMesh>()->text, "ARMOR");
}

}  // namespace

}  // namespace health_display_test
}  // namespace
