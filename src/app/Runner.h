// A run of the game as the command line describes it: the world and its device facts, the settings
// store, the trace with its watches and events, the overrides, the scripted input, and the frame loop.
//
// Headless: run() does it all with the fixed --dt. The windowed loop (Window.h) uses the same building
// blocks around a real window: open() → (attach a platform) → loadFirstScene() → stepFrame()... → finish().
// It builds the first scene (buildFirstScene(), on a thread) while the window opens, and wakes it
// once the window is attached (loadFirstScene(built)).
//
// The settings store is opened only once the first scene has been read without error, just before its
// components wake; a bad command line or bad data therefore never touches it.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/FrameStats.h"
#include "app/InputScript.h"
#include "app/Overrides.h"
#include "app/RandomPlay.h"
#include "app/Trace.h"
#include "app/Watch.h"

namespace engine {
class World;
class GameObject;
}

namespace kestrava {

class Runner {
public:
    explicit Runner(RunOptions options);
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Where messages (standard error) and answers (standard output: --dump-prefs, --stats) go.
    void setStreams(std::ostream& out, std::ostream& err);

    // The whole headless run; returns the exit code.
    int run();

    // --- building blocks; each returns 0 or the exit code to stop with (after printing why)
    int open();                  // checks, trace, world, device facts, hooks; no scene yet
    int loadFirstScene();        // --scene, else the first of build.json
    // The same in its two steps. Building reads the first scene and makes its objects asleep, touching
    // nothing but the world (nothing else may touch it meanwhile), and throws what loading throws;
    // loadFirstScene(built) takes the built objects from built() (which may rethrow a building's
    // error), then wakes them.
    std::vector<engine::GameObject*> buildFirstScene();
    int loadFirstScene(const std::function<std::vector<engine::GameObject*>()>& built);
    int stepFrame(float dt);     // one frame, then its trace line
    bool done() const;           // the game asked to quit, or the frames ran out
    int finish(int code);        // dump, reports, stats; destroys the world; returns code

    engine::World* world() { return world_.get(); }
    const RunOptions& options() const { return options_; }
    long framesRun() const { return framesRun_; }
    const std::vector<std::string>& traceLines() const { return trace_.lines(); }

private:
    void installHooks();
    void beforeAwake(const std::vector<engine::GameObject*>& created, bool fromScene);
    void openPrefs();
    void event(engine::Json line);
    void writeFrameLine(long frame);
    void writeLayout(long frame);
    int fail(int code, const std::string& message);

    RunOptions options_;
    std::ostream* out_;
    std::ostream* err_;
    std::unique_ptr<engine::World> world_;
    Trace trace_;
    std::vector<WatchPath> watches_;
    Overrides overrides_;
    InputScript script_;
    ScriptedInput* input_ = nullptr;   // owned by the world
    RandomPlay* randomPlay_ = nullptr; // owned by the world
    std::unique_ptr<std::ostream> record_;   // --record-input
    int logListener_ = 0;
    bool prefsOpen_ = false;
    bool opened_ = false;
    bool finished_ = false;
    long framesRun_ = 0;
    FrameStats stats_;
    engine::Json lastLayout_;          // the layout last written (--trace-events layout)
};

}  // namespace kestrava
