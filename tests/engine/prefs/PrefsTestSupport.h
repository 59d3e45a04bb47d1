// Shared pieces of the settings store's tests: a scratch folder per test, the log lines it caught,
// and plain SQLite access to a store file, the way another tool would have it.
#pragma once

#include "engine/prefs/Prefs.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace prefs_test {

namespace fs = std::filesystem;
using engine::Prefs;
using engine::log::Level;

using Entries = std::vector<std::pair<std::string, int>>;

// A file that cannot be opened gives "", the same as an empty one.
inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content. Binary mode and the explicit size keep zero bytes and line ends as
// given.
inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The same seed gives the same bytes on each run, so a failure can be repeated.
inline std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xff);
    return s;
}

// Runs SQL on a file with a plain connection, the way another tool would.
inline void runSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    // Copied before sqlite3_free releases the text.
    std::string message = err ? err : "";
    sqlite3_free(err);
    // Closed before the check, because a failed ASSERT returns at once. It leaves only this
    // helper; the calling test goes on.
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

inline std::string journalMode(const std::string& path) {
    sqlite3* db = nullptr;
    std::string mode;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &q, nullptr) == SQLITE_OK &&
            sqlite3_step(q) == SQLITE_ROW)
            mode = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        // Finalizing a null statement does nothing, so a failed prepare needs no branch.
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return mode;
}

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kestrava-prefs-XXXXXX").string();
        // mkdtemp writes the final name over the X's, so it needs a writable string, and dir_ can
        // be set only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // The listener holds a pointer to the fixture, so TearDown must remove it before the
        // fixture is destroyed.
        handle_ = engine::log::addListener([this](Level level, const std::string& text) {
            logged_.emplace_back(level, text);
        });
    }
    void TearDown() override {
        engine::log::removeListener(handle_);
        std::error_code ec;
        // The error_code form does not throw on a file system error, so a failed clean-up does not
        // fail the test.
        fs::remove_all(dir_, ec);
    }

    std::string file(const std::string& name = "prefs.db") const { return (dir_ / name).string(); }

    // Returns the lines of exactly this level, in the order they were logged.
    std::vector<std::string> logged(Level level) const {
        std::vector<std::string> lines;
        for (auto& [l, text] : logged_)
            if (l == level) lines.push_back(text);
        return lines;
    }

    // Every file in the folder whose name starts with prefix.
    std::vector<std::string> filesStartingWith(const std::string& prefix) const {
        std::vector<std::string> names;
        for (auto& entry : fs::directory_iterator(dir_)) {
            std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
    int handle_ = 0;
    std::vector<std::pair<Level, std::string>> logged_;
};

}  // namespace prefs_test
