// The start-up as the player gets it: the real program, headless, from the splash into the menu.
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Json.h"
#include "TestPaths.h"

namespace {
namespace startup_run_test {

using engine::Json;

namespace {

// What remains of one run: the exit code, which is -1 when the shell did not end normally, and the
// non-empty trace lines in file order.
struct GameRun {
    int exitCode = -1;
    std::vector<Json> lines;
};

// Runs the game through the shell and waits for it. The directory is named after the process id
// and the current test, so tests running side by side share no prefs or trace. It must be called
// from inside a running test, because the name comes from current_test_info().
GameRun runGame(const std::string& args) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() /
                   ("kestrava-startup-" + std::to_string(::getpid()) + "-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path trace = dir / "t.jsonl";
    std::string command = "cd '" + dir.string() + "' && '" + testpaths::gameBinary() + "' " + args + " --prefs '" + (dir / "prefs.db").string() +
                          "' --trace '" + trace.string() + "' > out.txt 2> err.txt";
    GameRun run;
    int status = std::system(command.c_str());
    // std::system returns a wait status, which holds an exit code only after a normal exit.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) run.lines.push_back(Json::parse(line));
    fs::remove_all(dir);
    return run;
}

TEST(StartupRun, SplashHandsOverToTheMainMenuAfterOneSecondAndTheLabelShowsTheVersion) {
    const float dt = 0.0166667f;
    GameRun run = runGame("--headless --scene Splash --frames 75 --dt 0.0166667 --watch '*.LabelVersion.labelVersion.text'");
    ASSERT_EQ(run.exitCode, 0);

    const Json* previous = nullptr;
    const Json* firstInMenu = nullptr;
    const Json* last = nullptr;
    std::vector<std::string> loads;
    int frameLines = 0;
    // Splits the trace at the first MainMenu frame: previous ends up on the last splash frame. The
    // pointers refer into run.lines, which must not change while they are in use.
    for (const Json& line : run.lines) {
        if (line.contains("load")) loads.push_back(line["load"].get<std::string>());
        if (!line.contains("scene")) continue;
        ++frameLines;
        if (!firstInMenu && line["scene"] == "MainMenu") firstInMenu = &line;
        if (!firstInMenu) {
            EXPECT_EQ(line["scene"], "Splash");
            EXPECT_TRUE(line["watch"]["*.LabelVersion.labelVersion.text"].is_null()) << "the splash has no version label";
            previous = &line;
        }
        last = &line;
    }
    EXPECT_EQ(frameLines, 75);
    EXPECT_EQ(loads, (std::vector<std::string>{"Splash", "MainMenu"}));
    ASSERT_NE(firstInMenu, nullptr) << "the main menu never loaded";
    ASSERT_NE(previous, nullptr);
    // Loaded at the end of the first frame whose game time reached one second.
    double loadedAt = (*firstInMenu)["time"].get<double>();
    // Sixty steps of 0.0166667 make 1.000002, just past the second, while 59 make about 0.983. The
    // 1e-5 below leaves room for rounding in the summed time.
    EXPECT_NEAR(loadedAt, 1.0, dt);
    EXPECT_GE(loadedAt, 1.0 - 1e-5);
    EXPECT_LT((*previous)["time"].get<double>(), 1.0 - 1e-5);
    EXPECT_EQ((*last)["scene"], "MainMenu");
    EXPECT_EQ((*last)["watch"]["*.LabelVersion.labelVersion.text"], "V2.34");
}

}  // namespace

}  // namespace startup_run_test
}  // namespace
