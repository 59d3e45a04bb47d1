// Headless runs of the game's program (in process, through the runner) over the real data with one
// extra scene, the small WorldFlight fixture beside this file: a data folder of links to the real
// data/ plus the fixture, so the real pickups, sites, minimap and chase-camera parts are what runs.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "engine/core/Json.h"
#include "TestPaths.h"
#include "engine/core/BuildPaths.h"

namespace world_test {

using engine::Json;

class FlightData {
public:
    FlightData() {
        namespace fs = std::filesystem;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        root_ = fs::temp_directory_path() / ("kestrava-world-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(root_);
        fs::create_directories(root_ / "scenes");
        const fs::path real = engine::builtDataDir();
        for (const auto& entry : fs::directory_iterator(real))
            if (entry.path().filename() != "scenes") link(entry.path(), root_ / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(real / "scenes")) link(entry.path(), root_ / "scenes" / entry.path().filename());
        link(fs::path(testpaths::testDir()) / "opponents" / "fixtures" / "WorldFlight.json", root_ / "scenes" / "WorldFlight.json");
    }
    ~FlightData() { std::filesystem::remove_all(root_); }
    std::string dir() const { return root_.string(); }

private:
    static void link(const std::filesystem::path& target, const std::filesystem::path& at) {
        if (std::filesystem::is_directory(target)) std::filesystem::create_directory_symlink(target, at);
        else std::filesystem::create_symlink(target, at);
    }
    std::filesystem::path root_;
};

struct FlightRun {
    int code = -1;
    std::vector<Json> lines;
    std::string err;

    std::vector<Json> frames() const {
        std::vector<Json> out;
        for (const Json& l : lines)
            if (l.contains("watch")) out.push_back(l);
        return out;
    }
    std::vector<Json> events(const std::string& kind) const {
        std::vector<Json> out;
        for (const Json& l : lines)
            if (l.contains(kind)) out.push_back(l);
        return out;
    }
};

// A headless run of `scene`; `configure` fills in the rest of the options (watches, overrides, ...).
template <class Configure>
FlightRun fly(const std::string& dataDir, const std::string& scene, long frames, const std::string& script, Configure configure) {
    kestrava::RunOptions o;
    o.headless = true;
    o.dataDir = dataDir;
    o.scene = scene;
    o.frames = frames;
    o.prefsPath = ":memory:";
    o.keepTrace = true;
    o.quiet = true;
    if (!script.empty()) {
        o.hasInputText = true;
        o.inputText = script;
    }
    configure(o);
    FlightRun r;
    std::ostringstream out, err;
    kestrava::Runner runner(o);
    runner.setStreams(out, err);
    r.code = runner.run();
    for (const std::string& line : runner.traceLines()) r.lines.push_back(Json::parse(line));
    r.err = err.str();
    return r;
}

}  // namespace world_test
