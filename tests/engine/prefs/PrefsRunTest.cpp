// The settings store in whole runs of the built program: killed mid-flight, and with another process
// holding the store's write lock. Each flight bumps a stored counter every few frames (a "send" of the
// player's killedWithMachineGun), so the flight is a stream of settings writes.
#include "../../app/RunnerTestSupport.h"

#include "engine/prefs/Prefs.h"

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "TestPaths.h"

namespace {
namespace prefs_run_test {

namespace {

using engine::Json;
using runner_test::TempDir;
using Clock = std::chrono::steady_clock;

const char* const kCounter = "killedWithMachineGun";

// A write every `every` frames: the counter ends at (frames - 1) / every.
std::string writesEvery(int every, int frames) {
    std::string script;
    // Frame 0 gets no write, and the end is exclusive: every 3 frames of 1800 gives frames 3, 6
    // and so on up to 1797, which is 599 lines.
    for (int f = every; f < frames; f += every)
        script += "{\"frame\": " + std::to_string(f) + R"(, "send": {"object": "Player", "message": "killedWithMachineGun"}})" + "\n";
    return script;
}

// The whole lines of a trace that is maybe still being written (a cut-off last line is left out).
std::vector<Json> traceLines(const std::string& path) {
    std::vector<Json> lines;
    std::string text = runner_test::readFile(path);
    std::size_t start = 0, end;
    while ((end = text.find('\n', start)) != std::string::npos) {
        // With exceptions turned off, a line that is not valid JSON comes back as discarded and is
        // skipped instead of ending the test.
        Json line = Json::parse(text.substr(start, end - start), nullptr, false);
        if (!line.is_discarded()) lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// Keeps trace order, so back() is the last reported write. Writes of other keys and log lines are
// left out.
std::vector<Json> prefEvents(const std::vector<Json>& lines) {
    std::vector<Json> out;
    for (const Json& l : lines)
        if (l.contains("pref") && l["pref"] == kCounter) out.push_back(l);
    return out;
}

// The built program, started in the background with its output in dir.
class Flight {
public:
    Flight(const TempDir& dir, std::vector<std::string> args) {
        args.insert(args.begin(), testpaths::gameBinary());
        std::vector<char*> argv;
        // argv points into the strings of args, so it is filled only after the program name was
        // inserted, which may move them. The closing null is what execv needs to find the end.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // The paths are built before the fork, which leaves the child nothing to do but redirect
        // its streams and start the program.
        std::string out = dir.file("stdout.txt"), err = dir.file("stderr.txt");
        pid_ = fork();
        if (pid_ == 0) {
            if (!freopen("/dev/null", "r", stdin) || !freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(127);
            execv(argv[0], argv.data());
            // Reached only when execv fails. The parent then sees exit code 127, the same as for a
            // failed redirect.
            _exit(127);
        }
    }
    // A failed ASSERT can leave a test while the program still runs. It is killed and reaped here,
    // so it neither goes on writing into the temporary folder nor stays behind as a zombie.
    ~Flight() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            wait();
        }
    }
    bool running() {
        if (ended_) return false;
        int status = 0;
        // A successful waitpid uses up the exit status, so it is kept here for wait(); asking the
        // system a second time would fail.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            ended_ = true;
            status_ = status;
        }
        return !ended_;
    }
    // Needs a flight that has not been reaped yet, since pid_ is signalled without a look at
    // ended_. SIGKILL cannot be caught, so the program gets no chance to finish its pending work.
    void killNow() {
        kill(pid_, SIGKILL);
        wait();
    }
    // Gives the exit code, or the signal number negated when a signal ended the program, so a kill
    // cannot be mistaken for a normal exit. Later calls return the same value again.
    int wait() {
        if (!ended_) {
            waitpid(pid_, &status_, 0);
            ended_ = true;
        }
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -WTERMSIG(status_);
    }

private:
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
};

// Waits until the trace holds at least n settings writes (or the flight ends); false if it ended first.
bool waitForWrites(Flight& flight, const std::string& trace, std::size_t n) {
    while (flight.running()) {
        // The trace is read from the start each time, so n counts all writes of the flight so far,
        // not those since the last look.
        if (prefEvents(traceLines(trace)).size() >= n) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

TEST(PrefsRun, AFlightKilledAtAnyMomentLosesNoWriteThatWasReportedOnDisk) {
    TempDir dir;
    // One write in each frame from 1 to 2999, so a kill at any of the chosen counts falls into the
    // middle of a stream of writes.
    const std::string script = dir.write("writes.jsonl", writesEvery(1, 3000));
    for (std::size_t killAfter : {20u, 150u, 400u}) {
        const std::string store = dir.file("prefs-" + std::to_string(killAfter) + ".db");
        const std::string trace = dir.file("trace-" + std::to_string(killAfter) + ".jsonl");
        Flight flight(dir, {"--headless", "--scene", "GameScene01", "--frames", "3000", "--prefs", store, "--input", script,
                            "--trace", trace, "--trace-events", "prefs", "--quiet"});
        ASSERT_TRUE(waitForWrites(flight, trace, killAfter)) << "the flight ended before it was killed";
        flight.killNow();

        int committed = 0;
        for (const Json& e : prefEvents(traceLines(trace))) {
            ASSERT_TRUE(e.value("onDisk", false)) << "nothing holds the store, so every write reaches the disk: " << e.dump();
            // The store is new and the counter goes up by one, so the highest value reported is
            // also the number of writes that were reported on disk.
            committed = std::max(committed, e["value"].get<int>());
        }
        ASSERT_GE(committed, static_cast<int>(killAfter));

        engine::Prefs after(store);
        EXPECT_EQ(after.movedAsideTo(), "") << "the store survives the kill intact";
        EXPECT_EQ(after.mode(), engine::Prefs::Mode::Writable);
        int stored = after.getInt(kCounter);
        // The file may be ahead of the trace: the kill can fall between the commit and its trace
        // line. Only a stored value below the reported one means a loss.
        EXPECT_GE(stored, committed) << "killed after " << killAfter << " writes: a write reported on disk was lost";
        EXPECT_LE(stored, 3000);
    }
}

TEST(PrefsRun, AnotherProcessHoldingTheWriteLockNeitherStallsTheFlightNorCostsAWrite) {
    TempDir dir;
    // With these numbers last is 1799 / 3 = 599.
    const int frames = 1800, every = 3, last = (frames - 1) / every;
    const std::string store = dir.file("prefs.db");
    const std::string trace = dir.file("trace.jsonl");
    const std::string script = dir.write("writes.jsonl", writesEvery(every, frames));
    { engine::Prefs(store).setInt("bestXpCount", 5); }   // a store the game has used before (WAL)

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    Clock::time_point start = Clock::now();
    Flight flight(dir, {"--headless", "--scene", "GameScene01", "--frames", std::to_string(frames), "--prefs", store, "--input", script,
                        "--trace", trace, "--trace-events", "prefs", "--quiet", "--dump-prefs"});
    // The lock is let go only after 80 reported writes, so the flight has to go through both the
    // kept and the direct phase.
    bool heldWhileFlying = waitForWrites(flight, trace, 80);
    // Let go before the ASSERT below, which could otherwise leave the test with the lock and the
    // connection still open.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_TRUE(heldWhileFlying) << "the flight ended before the lock was let go";
    ASSERT_EQ(flight.wait(), 0) << runner_test::readFile(dir.file("stderr.txt"));
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_LT(seconds, 60.0) << "600 writes against a held lock (a stalled write used to cost 2 s)";

    std::vector<Json> lines = traceLines(trace);
    std::vector<Json> writes = prefEvents(lines);
    std::size_t kept = 0, late = 0, direct = 0;
    for (const Json& e : writes) {
        // Late is looked at first because a late write has reached the disk too and would
        // otherwise be counted as a direct one.
        if (e.value("late", false)) ++late;
        else if (e["onDisk"] == false) ++kept;
        else ++direct;
    }
    EXPECT_GE(kept, 80u) << "writes while the lock was held say they did not reach the disk";
    // One is enough: the kept writes all concern the same key, so they shrink to a single latest
    // value.
    EXPECT_GE(late, 1u) << "the kept change is written once the lock is gone";
    EXPECT_GT(direct, 0u) << "and later writes go straight to the disk again";
    EXPECT_EQ(writes.back()["value"], last);

    std::size_t warnings = 0, lost = 0;
    for (const Json& l : lines) {
        if (!l.contains("log")) continue;
        std::string text = l["log"];
        // The comparison adds 1 or 0, so this counts the log lines that hold the text, not how
        // often it occurs in them.
        warnings += text.find("keeping the changes in memory") != std::string::npos;
        lost += text.find("lost") != std::string::npos;
    }
    EXPECT_EQ(warnings, 1u) << "the log is told once";
    EXPECT_EQ(lost, 0u);

    Json dumped = Json::parse(runner_test::readFile(dir.file("stdout.txt")), nullptr, false);
    ASSERT_TRUE(dumped.is_object());
    EXPECT_EQ(dumped[kCounter], last);
    engine::Prefs after(store);
    EXPECT_EQ(after.getInt(kCounter), last) << "every change reached the disk in the end";
    EXPECT_EQ(after.getInt("bestXpCount"), 5);
}

TEST(PrefsRun, ChangesTheLockNeverLetThroughAreShownUntilTheEndAndNamedAsLostInTheTrace) {
    TempDir dir;
    const std::string store = dir.file("prefs.db");
    const std::string trace = dir.file("trace.jsonl");
    // Frames 10, 20 and so on up to 300 give 30 writes. With the stored 100 the counter ends at
    // 130.
    const std::string script = dir.write("writes.jsonl", writesEvery(10, 301));
    { engine::Prefs(store).setInt(kCounter, 100); }

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // This call returns only after the program has ended, so the lock is held for the whole run,
    // including the wait at quit.
    runner_test::BinaryResult r = runner_test::runBinary(
        {"--headless", "--scene", "GameScene01", "--frames", "301", "--prefs", store, "--input", script, "--trace", trace,
         "--trace-events", "prefs", "--quiet", "--dump-prefs"},
        dir);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_EQ(r.code, 0) << r.err;

    std::vector<Json> lines = traceLines(trace);
    std::vector<Json> writes = prefEvents(lines);
    ASSERT_EQ(writes.size(), 30u);
    for (const Json& e : writes) EXPECT_EQ(e["onDisk"], false) << e.dump();
    EXPECT_EQ(writes.back()["value"], 130) << "each count went on from the stored 100, read through the kept changes";
    EXPECT_EQ(Json::parse(r.out)[kCounter], 130) << "--dump-prefs shows the store as the game saw it";

    ASSERT_TRUE(lines.back().contains("log")) << "the last word of the run is the loss: " << lines.back().dump();
    std::string last = lines.back()["log"];
    // The 30 writes all went to one key, so the log speaks of one change and names its last value.
    EXPECT_NE(last.find("error: settings: 1 change could not be written"), std::string::npos) << last;
    EXPECT_NE(last.find("\"killedWithMachineGun\" = 130"), std::string::npos) << last;
    // The file still has the value from before the run, although the game itself counted on to
    // 130.
    EXPECT_EQ(engine::Prefs(store).getInt(kCounter), 100);
}

}  // namespace

}  // namespace prefs_run_test
}  // namespace
