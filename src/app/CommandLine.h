// The kestrava command line: every option of a run, how it is read, and the usage and help texts.
// docs/command-line.md is the user's guide to all of it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/BuildPaths.h"

namespace kestrava {

// What the program returns. Neither error code ever writes to the settings store.
enum ExitCode : int {
    kExitOk = 0,
    kExitFailure = 1,   // the window could not be opened, a screenshot could not be written, an engine fault
    kExitUsage = 2,     // bad command line, bad input script, bad override
    kExitData = 3,      // bad scene or template data
};

// Headless runs without --frames stop here (ten minutes of game at 60 frames a second).
constexpr long kHeadlessFrameCap = 36000;

// Which optional event kinds the trace records (log lines and scene loads are always recorded).
struct TraceEvents {
    bool contacts = false;
    bool prefs = false;
    bool sound = false;
    bool gui = false;
    bool sdk = false;
    bool layout = false;                // what is on the screen, each time it changes
};

struct RunOptions {
    // --- the run
    bool headless = false;
    std::string scene;                  // "": the first scene of build.json
    long frames = -1;                   // -1: until the game quits (headless: kHeadlessFrameCap)
    float dt = 1.0f / 60;               // headless frame step, seconds
    bool fixedStep = false;             // --dt given: a window steps by dt too, not by the real time
    std::uint64_t seed = 1;
    std::string dataDir = engine::builtDataDir();
    std::string prefsPath;              // "": engine::Prefs::defaultPath()
    bool quiet = false;                 // no debug-log echo on standard error

    // --- scripting and observation
    std::string inputPath;
    std::string autopilot;              // "", "novice" or "skilled": a scripted pilot flies the jet
    bool randomPlay = false;            // --random-play SEED: seeded random input instead of a script
    std::uint64_t randomPlaySeed = 0;
    std::string recordPath;             // --record-input: the random-play lines, as a script
    std::string tracePath;
    TraceEvents traceEvents;
    std::vector<std::string> watches;   // watch paths, as given
    std::vector<std::string> overrides; // "SPEC=VALUE", as given
    std::vector<std::pair<std::string, int>> prefSets;
    bool dumpPrefs = false;

    // --- device facts (empty / 0: leave the device's own)
    std::string platform;
    bool hasDeviceModel = false;
    std::string deviceModel;
    int screenWidth = 0, screenHeight = 0;
    std::vector<std::string> joysticks;
    bool release = false;               // Device::developmentBuild = false
    std::string ads;                    // "", "online", "offline" or "nofill"

    // --- the window
    int windowWidth = 1280, windowHeight = 720;
    bool vsync = true;
    std::string screenshotPath;
    long screenshotFrame = -1;          // -1: the last frame of --frames, else the first
    bool stats = false;

    // --- one-shot answers
    bool showVersion = false;
    bool showHelp = false;

    // --- in-process use only (tests, benchmarks)
    bool keepTrace = false;             // keep the trace's lines in memory (Runner::traceLines)
    bool hasInputText = false;          // the input script given as text instead of a file
    std::string inputText;
    std::string inputLabel = "input.jsonl";
};

// Reads the arguments (without the program name). On a bad command line, error says what is wrong
// and the options are left half filled; check error before using them.
RunOptions parseOptions(const std::vector<std::string>& args, std::string& error);

// Checks what the options name on disk: the data folder, the scene, the input script. Empty when fine.
std::string checkEnvironment(const RunOptions& options);

// Both made from the option table, so neither can miss an option.
std::string usageLine();
std::string helpText();
std::vector<std::string> optionNames();   // every option, in the order of the help
std::string versionText();

// main(): parses, runs headless or in a window, prints what has to be printed, returns the exit code.
int runCommandLine(int argc, char** argv);

}  // namespace kestrava
