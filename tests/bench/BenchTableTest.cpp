// make bench's table (bench/run_all.sh) over fake builds and row scripts: medians of the rounds, the
// two builds run in turns, ratios the right way round for "lower is better" and "higher is better",
// rows a build cannot measure, scripts that fail, and scripts that ask for a single round.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TestPaths.h"

namespace {
namespace bench_table_test {

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeScript(const fs::path& p, const std::string& text) {
    std::ofstream(p) << text;
    fs::permissions(p, fs::perms::owner_all);
}

// Two fake build folders ("new" and "old": a kestrava that does nothing and a file of per-round
// values) and a folder of row scripts that read those values.
class BenchTable : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kestrava-bench-table-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        for (const char* side : {"new", "old"}) {
            fs::create_directories(dir_ / side);
            writeScript(dir_ / side / "kestrava", "#!/bin/sh\nexit 0\n");
        }
        // Per round: time (ms, lower is better) and speed (fps, higher is better). The medians are
        // 12 and 30 for the new build, 20 and 10 for the old; the means would differ.
        std::ofstream(dir_ / "new" / "values") << "10 30\n12 31\n50 29\n";
        std::ofstream(dir_ / "old" / "values") << "20 10\n19 11\n90 9\n";
        fs::create_directories(dir_ / "rows");
        writeScript(dir_ / "rows" / "10-fake.sh",
                    "#!/usr/bin/env bash\nset -e\n"
                    "echo \"$(basename \"$1\")\" >> \"" + (dir_ / "order").string() + "\"\n"
                    "round=$(( ($(grep -c \"^$(basename \"$1\")$\" \"" + (dir_ / "order").string() + "\") ) ))\n"
                    "read -r t s < <(sed -n \"${round}p\" \"$1/values\")\n"
                    "echo 'a note for the log'\n"
                    "printf 'row\\ttime\\t%s\\tms\\tlower\\n' \"$t\"\n"
                    "printf 'row\\tspeed\\t%s\\tfps\\thigher\\n' \"$s\"\n"
                    "if [ \"$(basename \"$1\")\" = old ]; then printf 'skip\\tnew trick\\tthis build has no --trick\\n';\n"
                    "else printf 'row\\tnew trick\\t5\\tms\\tlower\\n'; fi\n");
        writeScript(dir_ / "rows" / "20-once.sh",
                    "#!/usr/bin/env bash\n# bench: rounds=1\n"
                    "echo \"$(basename \"$1\")\" >> \"" + (dir_ / "once").string() + "\"\n"
                    "printf 'row\\tonce\\t4\\tus\\tlower\\n'\n");
        writeScript(dir_ / "rows" / "30-broken.sh", "#!/usr/bin/env bash\nprintf 'row\\tpartial\\t1\\tms\\tlower\\n'\nexit 3\n");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the table for the new build, and the old one beside it when asked; returns the table.
    std::string run(bool withBaseline, int* exitCode = nullptr, const std::string& rounds = "3") {
        std::string command = "BENCH_ROUNDS=" + rounds + " BENCH_ROWS_DIR='" + (dir_ / "rows").string() + "' BENCH_TABLE='" +
                              (dir_ / "table.md").string() + "' bash '" + testpaths::testDir() + "/../bench/run_all.sh' '" +
                              (dir_ / "new").string() + "'" + (withBaseline ? " '" + (dir_ / "old").string() + "'" : "") +
                              " > '" + (dir_ / "out.txt").string() + "' 2> '" + (dir_ / "err.txt").string() + "'";
        int status = std::system(command.c_str());
        if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return readAll(dir_ / "out.txt");
    }
    std::string line(const std::string& table, const std::string& label) const {
        std::istringstream in(table);
        std::string l;
        while (std::getline(in, l))
            if (l.rfind("| " + label + " |", 0) == 0) return l;
        return "(no row " + label + ")";
    }

    fs::path dir_;
};

TEST_F(BenchTable, SideBySideTakesMediansAndRatiosTheRightWayRound) {
    int code = -1;
    std::string table = run(true, &code);
    EXPECT_EQ(code, 0) << readAll(dir_ / "err.txt");
    EXPECT_EQ(line(table, "time"), "| time | ms | 12 | 20 | 0.6 (1.67x better) |");
    EXPECT_EQ(line(table, "speed"), "| speed | fps | 30 | 10 | 3 (3x better) |");
    EXPECT_EQ(line(table, "new trick"), "| new trick | ms | 5 | n/a: this build has no --trick |  |");
    EXPECT_EQ(line(table, "once"), "| once | us | 4 | 4 | 1 (same) |");
    EXPECT_EQ(readAll(dir_ / "table.md"), table) << "the copy of the table";

    EXPECT_EQ(readAll(dir_ / "order"), "new\nold\nold\nnew\nnew\nold\n") << "the builds take turns, each round the other first";
    EXPECT_EQ(readAll(dir_ / "once"), "new\nold\n") << "a script that asks for one round runs once per build";
}

TEST_F(BenchTable, AFailingScriptIsNamedAndTheRestOfTheTableStands) {
    std::string table = run(true);
    EXPECT_NE(line(table, "(30-broken)").find("n/a: the script failed (exit 3"), std::string::npos) << table;
    EXPECT_NE(readAll(dir_ / "err.txt").find("30-broken failed"), std::string::npos);
    EXPECT_NE(line(table, "time").find("| 12 |"), std::string::npos) << table;
    EXPECT_NE(readAll(dir_ / "new" / "bench.log").find("a note for the log"), std::string::npos)
        << "whatever a script prints besides its rows goes to the log";
    EXPECT_EQ(table.find("a note for the log"), std::string::npos);
}

TEST_F(BenchTable, OneBuildAloneGivesItsMedianAndRunCount) {
    std::string table = run(false);
    EXPECT_EQ(line(table, "time"), "| time | ms | 12 | 3 |");
    EXPECT_EQ(line(table, "speed"), "| speed | fps | 30 | 3 |");
    EXPECT_EQ(line(table, "once"), "| once | us | 4 | 1 |");
    EXPECT_EQ(readAll(dir_ / "order"), "new\nnew\nnew\n");
}

TEST_F(BenchTable, AMissingBuildOrABadRoundCountStopsBeforeAnyRun) {
    int code = 0;
    fs::remove(dir_ / "old" / "kestrava");
    run(true, &code);
    EXPECT_EQ(code, 1);
    EXPECT_NE(readAll(dir_ / "err.txt").find("old/kestrava is missing"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "order")) << "nothing ran";

    run(false, &code, "0");
    EXPECT_EQ(code, 2);
    EXPECT_NE(readAll(dir_ / "err.txt").find("BENCH_ROUNDS"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "order")) << "nothing ran";
}

}  // namespace

}  // namespace bench_table_test
}  // namespace
