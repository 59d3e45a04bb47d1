// The flight in a real window with a game controller plugged in through SDL (one of SDL's virtual
// pads stands in for a real one), as a player with a pad meets it: plugged in mid-flight, the stick
// steers and A fires, Start pauses and resumes, and pulled out mid-turn it leaves nothing held. On a
// private virtual display (tests/VirtualDisplay.h). With KESTRAVA_TEST_SCREENSHOTS naming a folder, the test
// leaves pictures of the flight there for a person to look at.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "VirtualDisplay.h"
#include "app/CommandLine.h"
#include "app/Runner.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderSystem.h"
#include "flight/PlayerPlaneControl.h"
#include "input/InputController.h"

namespace {
namespace gamepad_window_test {

namespace {

class GamepadWindow : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testdisplay::ensure(why)) GTEST_SKIP() << why;
        kestrava::RunOptions o;
        o.scene = "GameScene01";
        o.prefsPath = ":memory:";
        o.quiet = true;
        runner = std::make_unique<kestrava::Runner>(o);
        runner->setStreams(out, err);
        ASSERT_EQ(runner->open(), 0) << err.str();
        engine::WindowOptions window;
        window.width = 960;
        window.height = 540;
        std::string error;
        platform = engine::Platform::create(window, error);
        if (!platform) GTEST_SKIP() << "no GL window here: " << error;
        platform->attach(*runner->world());
        PlayerPlaneControl::seekerLaunchTime = -1;
        ASSERT_EQ(runner->loadFirstScene(), 0) << err.str();
    }
    void TearDown() override {
        if (pad_ >= 0) SDL_JoystickDetachVirtual(deviceIndex());
        if (platform) platform->detach();
        if (runner) runner->finish(0);
        platform.reset();
        runner.reset();
    }

    // Frames of real SDL event pumping; the screenshot, if asked for, is of the last one.
    void run(int frames, const char* screenshot = nullptr) {
        const char* folder = std::getenv("KESTRAVA_TEST_SCREENSHOTS");
        for (int i = 0; i < frames; ++i) {
            const bool shoot = screenshot && folder && i == frames - 1;
            if (shoot) runner->world()->render().backend().captureNextFrame();
            ASSERT_EQ(runner->stepFrame(1.0f / 60), 0) << err.str();
            if (shoot) {
                std::string error;
                EXPECT_TRUE(runner->world()->render().backend().screenshot(std::string(folder) + "/" + screenshot, error)) << error;
            }
        }
    }
    void plugIn() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Virtual Test Pad";
        int index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        pad_ = SDL_JoystickGetDeviceInstanceID(index);
    }
    void pullOut() {
        SDL_JoystickDetachVirtual(deviceIndex());
        pad_ = -1;
    }
    SDL_Joystick* joystick() const { return SDL_JoystickFromInstanceID(pad_); }
    void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick(), b, down ? SDL_PRESSED : SDL_RELEASED); }
    void axis(SDL_GameControllerAxis a, int value) { SDL_JoystickSetVirtualAxis(joystick(), a, static_cast<Sint16>(value)); }
    int deviceIndex() const {
        for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == pad_) return i;
        return -1;
    }
    PlayerPlaneControl& player() { return *PlayerPlaneControl::SharedInstance(); }

    std::ostringstream out, err;
    std::unique_ptr<kestrava::Runner> runner;
    std::unique_ptr<engine::Platform> platform;
    SDL_JoystickID pad_ = -1;
};

}  // namespace

TEST_F(GamepadWindow, APadPluggedInMidFlightFliesPausesAndLetsGoWhenPulledOut) {
    run(20, "pad-0-flight.png");
    ASSERT_NE(PlayerPlaneControl::SharedInstance(), nullptr);
    plugIn();
    run(5);
    EXPECT_EQ(runner->world()->device().joystickNames, (std::vector<std::string>{"Virtual Test Pad"}));

    axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    button(SDL_CONTROLLER_BUTTON_A, true);
    run(30, "pad-1-turning-and-firing.png");
    EXPECT_TRUE(player()._bulletSide);
    EXPECT_GT(player().movementLeftRight, 0.0f) << "stick left turns left";

    button(SDL_CONTROLLER_BUTTON_START, true);
    run(3);
    button(SDL_CONTROLLER_BUTTON_START, false);
    run(3, "pad-2-paused.png");
    EXPECT_EQ(runner->world()->time().timeScale, 0.0f);
    button(SDL_CONTROLLER_BUTTON_START, true);
    run(3);
    button(SDL_CONTROLLER_BUTTON_START, false);
    run(3);
    EXPECT_EQ(runner->world()->time().timeScale, 1.0f);

    pullOut();   // still holding A with the stick over
    run(5, "pad-3-pulled-out.png");
    EXPECT_FALSE(player()._bulletSide);
    EXPECT_EQ(player().movementLeftRight, 0.0f);
    EXPECT_EQ(InputController::GetMainAxis(), engine::Vec2(0, 0));
    EXPECT_TRUE(runner->world()->device().joystickNames.empty());
}

}  // namespace gamepad_window_test
}  // namespace
