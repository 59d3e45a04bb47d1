/*
 * Drives the pause menu inside a world that is stepped by hand, and checks the things that have to
 * switch together: the menu's visible flag, the two canvases, the time scale and the paused sound.
 * A rig loads the flight scene and runs one frame before a test touches the menu. Tests then open
 * and close it by direct call, by message or by button click, and step on to see what the stopped
 * or restarted clock does. The parameterised suite at the end covers the two buttons that leave
 * the flight, from both forms of the menu.
 */
#include <gtest/gtest.h>

#include "TestNames.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/ui/Ui.h"
#include "menus/MenuPauseController.h"
#include "TestPaths.h"

namespace {
namespace menu_pause_controller_test {

using engine::World;

namespace {

// A world on the small data folder beside this test: "PauseFlight" and "MainMenu".
struct PauseRig {
    std::unique_ptr<World> world;

    PauseRig() {
        engine::WorldOptions options;
        options.dataDir = std::string(testpaths::testDir()) + "/menus/MenuPauseControllerData";
        world = std::make_unique<World>(options);
        world->loadSceneNow("PauseFlight");
        // One frame runs here, so a test sees the menu as it stands after starting and not as the
        // scene data left it.
        world->step(1.0f / 60);
    }
    MenuPauseController& menu() { return *world->find("MenuPause")->getComponent<MenuPauseController>(); }
    engine::Canvas& canvas(const char* name) { return *world->findAny(name)->getComponent<engine::Canvas>(); }
    // The path lookup has to find inactive objects too, since tests ask for this button after it
    // has been hidden.
    engine::GameObject& resume() { return *world->findPath("CanvasMenuPause/ButtonResume"); }
    bool shows(const char* element) { return world->findPath(std::string("CanvasMenuPause/") + element)->activeSelf(); }
    float timeScale() const { return world->time().timeScale; }
    bool audioPaused() const { return world->audio().paused(); }
    // All parts must be in the closed state at once. A menu that hid its canvas but left the clock
    // stopped is neither closed() nor open(), so a half-done switch fails both.
    bool closed() {
        return !menu().visible && canvas("CanvasHUD").enabled() && !canvas("CanvasMenuPause").enabled() &&
               timeScale() == 1.0f && !audioPaused();
    }
    bool open() {
        return menu().visible && !canvas("CanvasHUD").enabled() && canvas("CanvasMenuPause").enabled() &&
               timeScale() == 0.0f && audioPaused();
    }
    void click(const char* button) { world->findPath(std::string("CanvasMenuPause/") + button)->getComponent<engine::Button>()->click(); }
};

TEST(MenuPauseController, StartsClosedWhateverTheCanvasesWereSavedAs) {
    PauseRig rig;
    EXPECT_TRUE(rig.closed());
    EXPECT_TRUE(rig.shows("Paused")) << "in its ordinary form";
    EXPECT_FALSE(rig.shows("FlightOver")) << "though the scene has it on";
}

TEST(MenuPauseController, PauseStopsTheClockAndTheSoundAndResumeRestoresBoth) {
    PauseRig rig;
    auto& engineSound = *rig.world->find("Engine")->getComponent<engine::AudioSource>();
    // Half a second of normal running comes first, so the frozen values compared below are not
    // simply the starting ones.
    rig.world->step(0.5f);
    rig.menu().show(false);
    EXPECT_TRUE(rig.open());
    const double frozen = rig.world->time().time;
    const float heldAt = engineSound.time();
    // Ten steps of 0.1 offer a whole second of frame time. With a time scale of 0 none of it may
    // reach game time, and the exact comparisons allow no drift.
    for (int i = 0; i < 10; ++i) rig.world->step(0.1f);
    EXPECT_EQ(rig.world->time().time, frozen) << "game time stands still";
    EXPECT_EQ(engineSound.time(), heldAt) << "the sound is held where it was";
    rig.click("ButtonResume");
    EXPECT_TRUE(rig.closed());
    EXPECT_TRUE(rig.resume().activeSelf());
    rig.world->step(0.1f);
    rig.world->step(0.1f);
    EXPECT_GT(rig.world->time().time, frozen);
    EXPECT_GT(engineSound.time(), heldAt) << "it goes on from where it stopped";
}

TEST(MenuPauseController, ShowIsAToggle) {
    PauseRig rig;
    rig.menu().show(false);
    EXPECT_TRUE(rig.open());
    // The same argument now closes the menu: the argument picks the form, while the current state
    // decides between opening and closing.
    rig.menu().show(false);
    EXPECT_TRUE(rig.closed());
    rig.world->find("MenuPause")->sendMessage("show");   // by name, without an argument: the ordinary form
    EXPECT_TRUE(rig.open());
    EXPECT_TRUE(rig.resume().activeSelf());
    EXPECT_TRUE(rig.shows("Paused"));
    EXPECT_FALSE(rig.shows("FlightOver"));
}

TEST(MenuPauseController, TheDeathFormHasNoResumeButtonAndItStaysGoneAfterClosing) {
    PauseRig rig;
    rig.menu().show(true);
    EXPECT_TRUE(rig.open());
    EXPECT_FALSE(rig.resume().activeSelf());
    EXPECT_FALSE(rig.shows("Paused"));
    EXPECT_TRUE(rig.shows("FlightOver")) << "the death form says the flight is over";
    rig.menu().show(false);   // toggles whatever the form: the dead flight runs on without the menu
    EXPECT_TRUE(rig.closed());
    EXPECT_FALSE(rig.resume().activeSelf());
    // This third call opens the menu again with the ordinary argument, yet show(false) does not
    // bring back what the death form took away.
    rig.menu().show(false);
    EXPECT_FALSE(rig.resume().activeSelf());
    EXPECT_FALSE(rig.shows("Paused")) << "like the resume button, the death form's look stays";
    EXPECT_TRUE(rig.shows("FlightOver"));
}

struct LeaveCase {
    const char* button;
    bool deathForm;
    const char* scene;
};

class LeaveThePause : public ::testing::TestWithParam<LeaveCase> {};

// Restart and main menu restore the clock and the sound before the scene changes; a restarted
// flight has fresh objects, so its resume button is back.
TEST_P(LeaveThePause, LoadsTheSceneWithTheClockRunning) {
    const LeaveCase& c = GetParam();
    PauseRig rig;
    rig.menu().show(c.deathForm);
    rig.click(c.button);
    // Checked before any further step, so the click itself has to restore the clock and the sound,
    // not the later scene load.
    EXPECT_EQ(rig.timeScale(), 1.0f);
    EXPECT_FALSE(rig.audioPaused());
    rig.world->step(1.0f / 60);   // the load happens at the end of the frame
    EXPECT_EQ(rig.world->sceneName(), c.scene);
    const double t = rig.world->time().time;
    rig.world->step(0.1f);
    EXPECT_GT(rig.world->time().time, t);
    if (std::string(c.scene) == "PauseFlight") {
        rig.world->step(1.0f / 60);
        EXPECT_TRUE(rig.closed());
        EXPECT_TRUE(rig.resume().activeSelf());
    }
}

INSTANTIATE_TEST_SUITE_P(Menus, LeaveThePause, ::testing::Values(
    LeaveCase{"ButtonRestart", false, "PauseFlight"}, LeaveCase{"ButtonRestart", true, "PauseFlight"},
    LeaveCase{"ButtonMainMenu", false, "MainMenu"}, LeaveCase{"ButtonMainMenu", true, "MainMenu"}),
    testnames::by([](const LeaveCase& c) { return testnames::join(c.button, c.deathForm ? "afterDeath" : "paused"); }));

}  // namespace

}  // namespace menu_pause_controller_test
}  // namespace
