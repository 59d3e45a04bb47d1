// A real (hidden) window: only where there is a display, or SDL_VIDEODRIVER names a driver.
// SDL's "dummy" driver has no OpenGL, so there the test is skipped once create reports why.
#include "engine/platform/Platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/World.h"
#include "engine/input/Input.h"

using engine::Platform;
using engine::WindowOptions;
using engine::World;

namespace {

bool displayAvailable() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER"); }

class PlatformWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!displayAvailable()) GTEST_SKIP() << "no display (set DISPLAY, e.g. under Xvfb)";
        WindowOptions options;
        options.width = 640;
        options.height = 360;
        options.hidden = true;
        std::string error;
        platform = Platform::create(options, error);
        if (!platform) GTEST_SKIP() << "no GL window here: " << error;
    }
    std::unique_ptr<Platform> platform;
};

TEST(Platform, RejectsImpossibleWindowSizes) {
    for (auto [w, h] : {std::pair{0, 720}, std::pair{1280, -1}, std::pair{20000, 720}}) {
        WindowOptions options;
        options.width = w;
        options.height = h;
        std::string error;
        EXPECT_EQ(Platform::create(options, error), nullptr);
        EXPECT_NE(error.find(std::to_string(w) + "x" + std::to_string(h)), std::string::npos) << error;
    }
}

TEST_F(PlatformWindow, OpensAGlContextAndFeedsTheWorld) {
    ASSERT_NE(platform->sdlWindow(), nullptr);
    ASSERT_NE(platform->glContext(), nullptr);
    // "3.3 (Core Profile) Mesa ..." (a driver may give more) or, for ES, "OpenGL ES 3.0 ...".
    std::string version = platform->glVersion();
    const std::string es = "OpenGL ES ";
    if (platform->isGles()) {
        ASSERT_EQ(version.rfind(es, 0), 0u) << version;
        version = version.substr(es.size());
    }
    int major = 0, minor = 0;
    ASSERT_EQ(std::sscanf(version.c_str(), "%d.%d", &major, &minor), 2) << platform->glVersion();
    EXPECT_GE(major * 10 + minor, platform->isGles() ? 30 : 33) << platform->glVersion();

    World world;
    world.device().screenWidth = 1;
    platform->attach(world);
    int w = 0, h = 0;
    platform->drawableSize(w, h);
    EXPECT_GE(w, 640);
    EXPECT_EQ(world.device().screenWidth, w);
    EXPECT_EQ(world.device().screenHeight, h);
    ASSERT_NE(world.inputSource(), nullptr);

    // Events pushed into SDL's queue come out of the world's frame.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_RETURN;
    SDL_PushEvent(&key);
    world.step(1.0f / 60);
    EXPECT_TRUE(world.input().getKeyDown(engine::KeyCode::Return));
    EXPECT_TRUE(world.input().getButton("ButtonA"));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    world.step(1.0f / 60);
    EXPECT_TRUE(platform->quitRequested());

    platform->detach();
    EXPECT_EQ(world.inputSource(), nullptr);
    world.step(1.0f / 60);   // the world runs on without its window
}

TEST_F(PlatformWindow, ThePlatformMayGoBeforeItsWorld) {
    World world;
    platform->attach(world);
    platform.reset();
    EXPECT_EQ(world.inputSource(), nullptr);
    world.step(1.0f / 60);
}

TEST_F(PlatformWindow, FullscreenSwitchesBothWays) {
    EXPECT_FALSE(platform->fullscreen());
    platform->setFullscreen(true);
    EXPECT_TRUE(platform->fullscreen());
    platform->setFullscreen(false);
    EXPECT_FALSE(platform->fullscreen());
}

}  // namespace
