// Helpers for the runner's tests: in-process runs over the fixture data, runs of the built program,
// and reading traces.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Runner.h"
#include "engine/core/Json.h"
#include "TestPaths.h"

namespace runner_test {

using engine::Json;

inline std::string fixtureData() { return std::string(testpaths::testDir()) + "/app/fixtures/data"; }

// A headless run of the game's own data, in memory: no settings file, no log echo, the trace kept.
inline kestrava::RunOptions headlessGame(const std::string& scene, long frames) {
    kestrava::RunOptions o;
    o.headless = true;
    o.scene = scene;
    o.frames = frames;
    o.prefsPath = ":memory:";
    o.keepTrace = true;
    o.quiet = true;
    return o;
}

// The same over the fixture data.
inline kestrava::RunOptions fixture(const std::string& scene, long frames) {
    kestrava::RunOptions o = headlessGame(scene, frames);
    o.dataDir = fixtureData();
    return o;
}

struct RunResult {
    int code = -1;
    std::vector<Json> lines;
    std::string out, err;

    // The frame line of frame f (null when there is none).
    Json frame(long f) const {
        for (const Json& l : lines)
            if (l.contains("watch") && l["frame"] == f) return l;
        return Json();
    }
    Json watch(long f, const std::string& watchText) const {
        Json l = frame(f);
        return l.is_null() ? Json() : l["watch"].value(watchText, Json());
    }
    // Every event line that carries this key.
    std::vector<Json> events(const std::string& kind) const {
        std::vector<Json> out;
        for (const Json& l : lines)
            if (l.contains(kind)) out.push_back(l);
        return out;
    }
    std::size_t frameLines() const {
        std::size_t n = 0;
        for (const Json& l : lines) n += l.contains("watch") ? 1 : 0;
        return n;
    }
};

inline RunResult runInProcess(const kestrava::RunOptions& options) {
    RunResult r;
    std::ostringstream out, err;
    kestrava::Runner runner(options);
    runner.setStreams(out, err);
    r.code = runner.run();
    for (const std::string& line : runner.traceLines()) r.lines.push_back(Json::parse(line));
    r.out = out.str();
    r.err = err.str();
    return r;
}

inline RunResult runScript(kestrava::RunOptions options, const std::string& script) {
    options.hasInputText = true;
    options.inputText = script;
    return runInProcess(options);
}

// Numbers compare within a tolerance, everything else exactly.
inline bool nearlyEqual(const Json& a, const Json& b, double tolerance = 1e-4) {
    if (a.is_number() && b.is_number()) return std::fabs(a.get<double>() - b.get<double>()) <= tolerance;
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!nearlyEqual(a[i], b[i], tolerance)) return false;
        return true;
    }
    return a == b;
}

// A folder of its own for one test, removed afterwards.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        path = std::filesystem::temp_directory_path() / ("kestrava-app-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(path / name, std::ios::binary) << text;
        return file(name);
    }
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string shellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

struct BinaryResult {
    int code = -1;
    std::string out, err;
};

// Runs the built program with these arguments (standard input empty).
inline BinaryResult runBinary(const std::vector<std::string>& args, const TempDir& dir) {
    std::string command = shellQuote(testpaths::gameBinary());
    for (const auto& a : args) command += " " + shellQuote(a);
    std::string outPath = dir.file("stdout.txt"), errPath = dir.file("stderr.txt");
    command += " </dev/null >" + shellQuote(outPath) + " 2>" + shellQuote(errPath);
    int status = std::system(command.c_str());
    BinaryResult r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFile(outPath);
    r.err = readFile(errPath);
    return r;
}

}  // namespace runner_test
