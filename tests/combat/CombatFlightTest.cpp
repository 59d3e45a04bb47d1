// Three minutes of the real flight scene, through the program's own command line: a scripted pilot
// who keeps firing and turning shoots enemies down, the kills reach the stored settings, the best XP
// is the flight's XP, and the same seed gives the same flight.
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Json.h"
#include "TestPaths.h"

namespace {
namespace combat_flight_test {

using engine::Json;

namespace {

// What one run of the program left behind, copied into memory so that it outlives the scratch
// directory. Output that was missing leaves its field at the default: null settings, an empty
// trace.
struct Flight {
    int exitCode = -1;
    Json prefs;            // --dump-prefs
    std::string trace;     // the whole trace, byte for byte
    Json lastFrame;        // the last frame line
};

// Runs the game binary to its end in a shell and gathers what it wrote. The process id and the tag
// name the scratch directory, so test processes running side by side, and the two flights of one
// test, do not share files. A failed run is reported here but still returned, so the caller has to
// check exitCode itself.
Flight fly(std::uint64_t seed, const std::string& tag) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("kestrava-combat-flight-" + std::to_string(::getpid()) + "-" + tag);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string pilot = std::string(testpaths::testDir()) + "/combat/fixtures/pilot.jsonl";
    // 10800 frames of 0.0166667 s make 180 s of game time. The single quotes keep paths with
    // spaces whole and stop the shell from expanding the * in the watched name.
    std::string command = "'" + std::string(testpaths::gameBinary()) + "' --headless --scene GameScene01 --frames 10800 --dt 0.0166667" +
                          " --seed " + std::to_string(seed) + " --input '" + pilot + "' --prefs :memory: --quiet --dump-prefs" +
                          " --watch '*.ScoreController.xpCount' 'Wave Controller.SpawnPointController.waveCount'" +
                          " --trace '" + (dir / "t.jsonl").string() + "' > '" + (dir / "out.json").string() + "' 2> '" +
                          (dir / "err.txt").string() + "'";
    Flight f;
    int status = std::system(command.c_str());
    // A run ended by a signal has no exit status and is reported as -1.
    f.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream out(dir / "out.json");
    std::stringstream o;
    o << out.rdbuf();
    // Parsed without exceptions: malformed output gives a discarded value, which is no object, so
    // the test fails on its own assertion instead of on a throw.
    if (!o.str().empty()) f.prefs = Json::parse(o.str(), nullptr, false);
    std::ifstream in(dir / "t.jsonl");
    std::stringstream t;
    t << in.rdbuf();
    f.trace = t.str();
    std::istringstream lines(f.trace);
    std::string line;
    // Each watch line replaces the one before, so the last one read stays.
    while (std::getline(lines, line))
        if (line.find("\"watch\"") != std::string::npos) f.lastFrame = Json::parse(line);
    if (f.exitCode != 0) {
        std::ifstream err(dir / "err.txt");
        std::stringstream e;
        e << err.rdbuf();
        ADD_FAILURE() << "the flight exited " << f.exitCode << ":\n" << e.str();
    }
    fs::remove_all(dir);
    return f;
}

int pref(const Json& prefs, const char* key) { return prefs.is_object() ? prefs.value(key, 0) : 0; }

TEST(CombatFlight, ThreeMinutesOfFightingBookKillsXpAndTheBestXp) {
    Flight a = fly(7, "a");
    ASSERT_EQ(a.exitCode, 0);
    ASSERT_TRUE(a.prefs.is_object()) << "--dump-prefs printed no settings";
    ASSERT_TRUE(a.lastFrame.is_object());
    // Frames are numbered from 0, so the last of 10800 is 10799.
    EXPECT_EQ(a.lastFrame["frame"].get<int>(), 10799) << "three minutes of frames";

    const int helicopters = pref(a.prefs, "helicopterCount"), f117s = pref(a.prefs, "f117Count");
    const int f17s = pref(a.prefs, "f17Count"), s37s = pref(a.prefs, "s37Count");
    const int kills = helicopters + f117s + f17s + s37s;
    EXPECT_GT(kills, 0) << a.prefs.dump();
    EXPECT_GT(pref(a.prefs, "destroy20Enemies"), 0);
    EXPECT_GE(pref(a.prefs, "destroy20Enemies"), kills) << "every kill counts, towers too";

    const int xp = a.lastFrame["watch"]["*.ScoreController.xpCount"].get<int>();
    // Two helicopters and one F17, for example, make 10 + 15 = 25.
    EXPECT_EQ(xp, 5 * helicopters + 20 * f117s + 15 * f17s + 10 * s37s) << "XP by kind, from an empty store";
    EXPECT_EQ(pref(a.prefs, "bestXpCount"), xp) << "the best of a first flight is the flight";
    EXPECT_GT(a.lastFrame["watch"]["Wave Controller.SpawnPointController.waveCount"].get<int>(), 3);

    Flight b = fly(7, "b");
    EXPECT_EQ(b.prefs, a.prefs) << "the same seed and pilot give the same numbers";
    // Compared by hand, as EXPECT_EQ would print both whole traces on a mismatch.
    if (b.trace != a.trace) {
        // Ends at the first differing byte, or at the length of the shorter trace when one is the
        // beginning of the other.
        std::size_t at = 0;
        while (at < a.trace.size() && at < b.trace.size() && a.trace[at] == b.trace[at]) ++at;
        std::size_t from = a.trace.rfind('\n', at);
        from = from == std::string::npos ? 0 : from + 1;
        ADD_FAILURE() << "the traces part at byte " << at << ":\n" << a.trace.substr(from, 300) << "\n---\n" << b.trace.substr(from, 300);
    }
}

}  // namespace

}  // namespace combat_flight_test
}  // namespace
