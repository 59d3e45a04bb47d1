// A real (hidden) window, on a private virtual display (tests/VirtualDisplay.h) or the driver
// SDL_VIDEODRIVER names.
// SDL's "dummy" driver has no OpenGL, so there the test is skipped once create reports why.
#include "engine/platform/Platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "VirtualDisplay.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/WindowFullscreen.h"

// Where the X server really keeps a window: SDL's own idea of it is what went wrong before.
#if __has_include(<X11/Xlib.h>)
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

namespace {
namespace platform_test {

using engine::Platform;
using engine::WindowOptions;
using engine::World;

namespace {

// The window's place and size as the window system has them; false where it cannot be asked.
bool realGeometry(void* sdlWindow, SDL_Rect& out) {
#if __has_include(<X11/Xlib.h>) && defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    auto* window = static_cast<SDL_Window*>(sdlWindow);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, info.info.x11.window, &a)) return false;
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display, info.info.x11.window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    out = SDL_Rect{x, y, a.width, a.height};
    return true;
#else
    (void)sdlWindow;
    (void)out;
    return false;
#endif
}

bool same(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
std::string describe(const SDL_Rect& r) {
    return std::to_string(r.w) + "x" + std::to_string(r.h) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y);
}

// Steps the world (its input source pumps SDL's events) until the window system shows `wanted`.
bool waitForGeometry(World& world, void* window, const SDL_Rect& wanted, SDL_Rect& seen) {
    for (int i = 0; i < 100; ++i) {
        world.step(1.0f / 60);
        if (realGeometry(window, seen) && same(seen, wanted) && world.device().screenWidth == wanted.w &&
            world.device().screenHeight == wanted.h)
            return true;
        SDL_Delay(20);
    }
    return false;
}

SDL_Event f11() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F11;
    return e;
}

class PlatformWindow : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testdisplay::ensure(why)) GTEST_SKIP() << why;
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

// A start that works on threads while the window opens starts SDL first and opens the window after:
// until then there is nothing to attach a world to, and the window opens once.
TEST(PlatformStartedInStepsWindow, AttachesOnlyOnceTheWindowIsOpenAndOpensItOnce) {
    std::string why;
    if (!testdisplay::ensure(why)) GTEST_SKIP() << why;
    std::string error;
    std::unique_ptr<Platform> platform = Platform::startSubsystems(error);
    ASSERT_NE(platform, nullptr) << error;
    EXPECT_EQ(platform->sdlWindow(), nullptr);
    World world;
    EXPECT_FALSE(platform->attach(world, error));
    EXPECT_NE(error.find("no window"), std::string::npos) << error;
    EXPECT_EQ(world.inputSource(), nullptr) << "a refused attach leaves the world as it was";

    WindowOptions options;
    options.width = 0;
    EXPECT_FALSE(platform->open(options, error));
    EXPECT_NE(error.find("0x720"), std::string::npos) << error;
    options.width = 320;
    options.height = 180;
    options.hidden = true;
    if (!platform->open(options, error)) GTEST_SKIP() << "no GL window here: " << error;
    EXPECT_NE(platform->glContext(), nullptr);
    EXPECT_FALSE(platform->open(options, error));
    EXPECT_NE(error.find("open already"), std::string::npos) << error;
    EXPECT_TRUE(platform->attach(world, error)) << error;
    EXPECT_NE(world.inputSource(), nullptr);
    platform->detach();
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

// F11 in a shown window, as a player presses it: the window really covers the display (so the frame
// is drawn whole and a click lands where it points), and F11 again gives the window back its own
// place and size. On a bare X server (no window manager, as under Xvfb) the window covers the
// display itself; with a window manager the manager does it.
TEST_F(PlatformWindow, F11CoversTheDisplayAndSwitchesBack) {
    platform.reset();
    WindowOptions options;
    options.width = 640;
    options.height = 360;
    std::string error;
    platform = Platform::create(options, error);
    ASSERT_NE(platform, nullptr) << error;
    World world;
    platform->attach(world);
    auto* window = static_cast<SDL_Window*>(platform->sdlWindow());
    SDL_Rect windowed{}, seen{}, display{};
    ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &display), 0) << SDL_GetError();
    for (int i = 0; i < 10; ++i) world.step(1.0f / 60);
    if (!realGeometry(window, windowed)) GTEST_SKIP() << "the window system cannot be asked where the window is";
    ASSERT_EQ(windowed.w, 640);
    if (display.w == windowed.w && display.h == windowed.h) GTEST_SKIP() << "the display is as small as the window";

    SDL_Event key = f11();
    SDL_PushEvent(&key);
    ASSERT_TRUE(waitForGeometry(world, window, display, seen)) << "window at " << describe(seen) << ", display "
                                                               << describe(display) << ", the game draws " << world.device().screenWidth
                                                               << "x" << world.device().screenHeight;
    EXPECT_TRUE(platform->fullscreen());
    int w = 0, h = 0;
    platform->drawableSize(w, h);
    EXPECT_EQ(w, display.w);
    EXPECT_EQ(h, display.h);

    // A click a quarter into the window is a quarter into the game's screen (from the bottom-left).
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = display.w / 4;
    click.button.y = display.h / 4;
    SDL_PushEvent(&click);
    world.step(1.0f / 60);
    EXPECT_EQ(world.input().mousePosition(), engine::Vec2(float(display.w / 4), float(display.h - display.h / 4)));

    key = f11();
    SDL_PushEvent(&key);
    EXPECT_TRUE(waitForGeometry(world, window, windowed, seen)) << "window at " << describe(seen) << ", was " << describe(windowed);
    EXPECT_FALSE(platform->fullscreen());
    platform->detach();
}

TEST(WindowFullscreen, WithoutAWindowThereIsNothingToSwitch) {
    engine::WindowFullscreen none(nullptr);
    std::string error;
    EXPECT_FALSE(none.isOn());
    EXPECT_FALSE(none.set(true, error));
    EXPECT_NE(error, "");
    EXPECT_FALSE(none.isOn());
}

}  // namespace

}  // namespace platform_test
}  // namespace
