// The windowed run: the platform's window, input, renderer and GUI on the runner's world, OpenAL for
// sound when a device is there, and the real-time loop.
#include "app/Window.h"

#include <future>
#include <memory>
#include <ostream>

#include "app/Runner.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

#if __has_include("engine/platform/Platform.h")
#include "engine/platform/FrameClock.h"
#include "engine/platform/MainLoop.h"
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
    // Everything the frames use lives here, owned by the loop: in the browser this function returns
    // to the page before the first frame.
    struct Run {
        explicit Run(const RunOptions& o) : runner(o) {}
        Runner runner;
        std::unique_ptr<engine::Platform> platform;
        engine::FrameClock clock;
        long shotFrame = -1;
        bool fixedStep = false;
        int code = kExitOk;
        int exitCode = kExitOk;
    };
    auto run = std::make_shared<Run>(options);
    Runner& runner = run->runner;
    runner.setStreams(out, err);
    int code = runner.open();
    if (code != kExitOk) return runner.finish(code);
    engine::World& world = *runner.world();

    // SDL starts before the threads below do: starting it may fork a helper, which a lock held by
    // another thread at that moment would hang (Platform.h).
    std::string error;
    run->platform = engine::Platform::startSubsystems(error);
    if (!run->platform) {
        err << "kestrava: cannot open a window: " << error << "\n";
        return runner.finish(kExitFailure);
    }

    // The first scene is built on a thread of its own while the window and the GL context open: reading
    // its files, its models, templates and the terrain's collision tree touch nothing of the window,
    // and nothing else touches the world until it has been built. Its log lines are held and written
    // when it is woken, where they came before. The browser, with no threads to spare, builds in turn.
    std::vector<engine::log::HeldLine> buildLog;
    const auto build = [&runner, &buildLog] {
        engine::log::HoldOnThisThread hold(buildLog);
        return runner.buildFirstScene();
    };
#ifdef __EMSCRIPTEN__
    constexpr std::launch kAlongside = std::launch::deferred;
#else
    constexpr std::launch kAlongside = std::launch::async;
#endif
    std::future<std::vector<engine::GameObject*>> built = std::async(kAlongside, build);

#ifdef KESTRAVA_HAS_OPENAL
    // Opening the sound device (which may look through several drivers, or wait to find none) goes on
    // alongside the window's and the GL context's opening, most of which is loading the GL driver.
    // The browser has no threads to spare for it: there it opens in turn.
    std::string audioError;
    const auto openAudio = [&audioError] { return engine::OpenAlBackend::create(audioError); };
    std::future<std::unique_ptr<engine::OpenAlBackend>> audio = std::async(kAlongside, openAudio);
#endif

    engine::WindowOptions window;
    window.width = options.windowWidth;
    window.height = options.windowHeight;
    window.vsync = options.vsync;
    if (!run->platform->open(window, error)) {
        err << "kestrava: cannot open a window: " << error << "\n";
        built.wait();   // the world is not to go while the scene is being built in it
        engine::log::release(buildLog);   // what the building said (a data warning) is not lost
        return runner.finish(kExitFailure);
    }
    // The building ends before the device facts are set and the platform attaches (which sets the
    // world's backends): nothing of the building reads them, but the thread must not see them change.
    built.wait();
    if (options.platform.empty()) world.device().platform = engine::Platform::hostPlatform();
    run->platform->attach(world);

#ifdef KESTRAVA_HAS_OPENAL
    if (auto backend = audio.get()) world.audio().setBackend(std::move(backend));
    else engine::log::warning("audio: " + audioError + "; running silent");
#else
    engine::log::warning("audio: this build has no sound backend; running silent");
#endif

    run->code = runner.loadFirstScene([&built, &buildLog] {
        built.wait();
        engine::log::release(buildLog);
        return built.get();
    });
    run->shotFrame = screenshotFrameOf(options);
    // A script's frames fall at the same game times as headless; --dt makes a window's frames as
    // repeatable (pictures).
    run->fixedStep = options.hasInputText || !options.inputPath.empty() || options.fixedStep;
    auto frame = [run, &err]() {
        Runner& r = run->runner;
        if (run->code != kExitOk || r.done() || run->platform->quitRequested()) return false;
        engine::World& w = *r.world();
        float dt = run->clock.tick(w.time().maximumDeltaTime);
        if (run->fixedStep) dt = r.options().dt;
        long number = w.time().frameCount;
        if (number == run->shotFrame) w.render().backend().captureNextFrame();
        run->code = r.stepFrame(dt);
        std::string why;
        if (run->code == kExitOk && number == run->shotFrame && !w.render().backend().screenshot(r.options().screenshotPath, why)) {
            err << "kestrava: cannot write the screenshot " << r.options().screenshotPath << ": " << why << "\n";
            run->code = kExitFailure;
        }
        return true;
    };
    auto done = [run]() {
        // The renderer and the GUI need the GL context until they are gone: hand the world its null
        // backends back before the platform closes.
        run->platform->detach();
        run->exitCode = run->runner.finish(run->code);
        run->platform.reset();
        return run->exitCode;
    };
    engine::runMainLoop(frame, done);
    return run->exitCode;
}
#else
int runWindowed(const RunOptions&, std::ostream&, std::ostream& err) {
    err << "kestrava: this build has no window support; run with --headless\n";
    return kExitFailure;
}
#endif

}  // namespace kestrava
