// A recorded flight pinned by the hash of its whole trace: thirty seconds of the first flight played from
// a stored input script, headless (no rendering, no real time), so any change in what the game does in
// it (flight, enemies, weapons, hits, score, stored progress, log lines) shows here and never passes
// unnoticed. When a change is meant, `make trace-hash` writes the new value into this file; commit it
// with the change that made it (docs/building.md).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>

#include "RunnerTestSupport.h"
#include "TestPaths.h"

namespace {
namespace recorded_flight_test {

using engine::Json;
using namespace runner_test;

namespace {

// The line `make trace-hash` rewrites.
constexpr const char* kRecordedFlightHash = "55c17d35d3168ff7";

const char* const kWatches[] = {
    "Player.Transform.position", "Player.transform.eulerAngles", "Player.FighterController.speed", "Player.HealthScript.health",
    "Player.PlayerPlaneControl.missileCount", "*.ScoreController.xpCount", "Wave Controller.SpawnPointController.waveCount",
    "#tag:enemy", "#BulletScript", "Time.timeScale",
};

// 64-bit FNV-1a, printed as 16 hex digits.
std::string hashOf(const std::string& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// Writes the new hash into this test's source: the one deliberate way to accept a changed flight.
bool rewriteHash(const std::string& hash, std::string& why) {
    const std::string source = std::string(testpaths::testDir()) + "/app/RecordedFlightTest.cpp";
    std::string text = readFile(source);
    std::smatch found;
    if (!std::regex_search(text, found, std::regex("(kRecordedFlightHash = \")[0-9a-f]{16}(\";)"))) {
        why = "no kRecordedFlightHash line in " + source;
        return false;
    }
    // Spliced by hand: a format string would read "$1" and a hash starting with a digit as one group.
    std::ofstream(source, std::ios::binary) << found.prefix().str() << found[1].str() << hash << found[2].str() << found.suffix().str();
    return true;
}

TEST(RecordedFlight, PlaysToThePinnedTrace) {
    TempDir dir;
    std::vector<std::string> args = {"--headless", "--scene", "GameScene01", "--seed", "7", "--frames", "1800",
                                     "--prefs", ":memory:", "--quiet",
                                     "--input", std::string(testpaths::testDir()) + "/app/fixtures/recorded-flight.jsonl",
                                     "--trace", dir.file("trace.jsonl"), "--trace-events", "contacts,prefs", "--watch"};
    for (const char* w : kWatches) args.push_back(w);
    BinaryResult r = runBinary(args, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string trace = readFile(dir.file("trace.jsonl"));

    // The script still flies the flight it was written for: every frame ran, the game was paused and
    // resumed, and the gun fired.
    std::size_t frames = 0;
    bool paused = false, fired = false;
    std::istringstream lines(trace);
    for (std::string text; std::getline(lines, text);) {
        Json line = Json::parse(text);
        if (!line.contains("watch")) continue;
        ++frames;
        paused = paused || line["watch"]["Time.timeScale"] == 0;
        fired = fired || line["watch"]["#BulletScript"].get<int>() > 0;
    }
    EXPECT_EQ(frames, 1800u);
    EXPECT_TRUE(paused) << "the pause button was not pressed";
    EXPECT_TRUE(fired) << "the gun never fired";

    const std::string hash = hashOf(trace);
    if (std::getenv("KESTRAVA_UPDATE_TRACE_HASH")) {
        std::string why;
        ASSERT_TRUE(rewriteHash(hash, why)) << why;
        std::printf("RecordedFlight: trace hash %s -> %s written into tests/app/RecordedFlightTest.cpp\n", kRecordedFlightHash,
                    hash.c_str());
        return;
    }
    if (hash != kRecordedFlightHash) {
        const std::string kept = (std::filesystem::temp_directory_path() / "kestrava-recorded-flight.jsonl").string();
        std::filesystem::copy_file(dir.file("trace.jsonl"), kept, std::filesystem::copy_options::overwrite_existing);
        ADD_FAILURE() << "the recorded flight played differently: its trace hashes to " << hash << ", pinned "
                      << kRecordedFlightHash << ".\nIf the change is meant, run `make trace-hash` and commit the new value "
                      << "with it. The new trace is kept in " << kept;
    }
}

}  // namespace

}  // namespace recorded_flight_test
}  // namespace
