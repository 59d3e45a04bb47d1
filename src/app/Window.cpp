// The windowed run: the platform's window, input, renderer and GUI on the runner's world, OpenAL for
// sound when a device is there, and the real-time loop.
#include "app/Window.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <ostream>

#include "app/Runner.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

#if __has_include("engine/platform/Platform.h")
#include "engine/platform/Platform.h"
#define KESTRAVA_HAS_WINDOW 1
#endif
#if __has_include("engine/audio/OpenAlBackend.h")
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenAlBackend.h"
#define KESTRAVA_HAS_OPENAL 1
#endif

namespace kestrava {

#ifdef KESTRAVA_HAS_WINDOW
namespace {
// The frame whose picture --screenshot keeps.
long screenshotFrameOf(const RunOptions& o) {
    if (o.screenshotPath.empty()) return -1;
    if (o.screenshotFrame >= 0) return o.screenshotFrame;
    return o.frames > 0 ? o.frames - 1 : 0;
}
}  // namespace

int runWindowed(const RunOptions& options, std::ostream& out, std::ostream& err) {
    Runner runner(options);
    runner.setStreams(out, err);
    int code = runner.open();
    if (code != kExitOk) return runner.finish(code);
    engine::World& world = *runner.world();

#ifdef KESTRAVA_HAS_OPENAL
    // Opening the sound device (which may look through several drivers, or wait to find none) goes on
    // alongside the window's and the GL context's opening, most of which is loading the GL driver.
    // The browser has no threads to spare for it: there it opens in turn.
    std::string audioError;
    const auto openAudio = [&audioError] { return engine::OpenAlBackend::create(audioError); };
#ifdef __EMSCRIPTEN__
    std::future<std::unique_ptr<engine::OpenAlBackend>> audio = std::async(std::launch::deferred, openAudio);
#else
    std::future<std::unique_ptr<engine::OpenAlBackend>> audio = std::async(std::launch::async, openAudio);
#endif
#endif

    engine::WindowOptions window;
    window.width = options.windowWidth;
    window.height = options.windowHeight;
    window.vsync = options.vsync;
    std::string error;
    std::unique_ptr<engine::Platform> platform = engine::Platform::create(window, error);
    if (!platform) {
        err << "kestrava: cannot open a window: " << error << "\n";
        return runner.finish(kExitFailure);
    }
    if (options.platform.empty()) world.device().platform = engine::Platform::hostPlatform();
    platform->attach(world);

#ifdef KESTRAVA_HAS_OPENAL
    if (auto backend = audio.get()) world.audio().setBackend(std::move(backend));
    else engine::log::warning("audio: " + audioError + "; running silent");
#else
    engine::log::warning("audio: this build has no sound backend; running silent");
#endif

    code = runner.loadFirstScene();
    const long shotFrame = screenshotFrameOf(options);
    const bool scripted = options.hasInputText || !options.inputPath.empty();
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    bool first = true;
    while (code == kExitOk && !runner.done() && !platform->quitRequested()) {
        Clock::time_point now = Clock::now();
        float dt = first ? 1.0f / 60 : std::chrono::duration<float>(now - last).count();
        dt = std::clamp(dt, 0.0f, world.time().maximumDeltaTime);
        // A script's frames fall at the same game times as headless; --dt makes a window's frames as
        // repeatable (pictures).
        if (scripted || options.fixedStep) dt = options.dt;
        last = now;
        first = false;

        long frame = world.time().frameCount;
        if (frame == shotFrame) world.render().backend().captureNextFrame();
        code = runner.stepFrame(dt);
        if (code == kExitOk && frame == shotFrame && !world.render().backend().screenshot(options.screenshotPath, error)) {
            err << "kestrava: cannot write the screenshot " << options.screenshotPath << ": " << error << "\n";
            code = kExitFailure;
        }
    }
    // The renderer and the GUI need the GL context until they are gone: hand the world its null
    // backends back before the platform closes.
    platform->detach();
    return runner.finish(code);
}
#else
int runWindowed(const RunOptions&, std::ostream&, std::ostream& err) {
    err << "kestrava: this build has no window support; run with --headless\n";
    return kExitFailure;
}
#endif

}  // namespace kestrava
