// The settings store: integers by string key, kept in one SQLite file (WAL mode).
//
// A write goes to the disk before setInt returns, whenever the disk lets it. When it does not (another
// program holds the file's write lock, the disk is full, the file or its folder cannot be written),
// the change is kept in memory instead, reads see it at once, and it is written later:
//   - retried every frame's end without waiting for any lock (retry), with a growing pause between tries;
//   - at the latest when the game leaves: a scene change, an application pause, quitting (flush);
// the log says so once. Nothing in here ever waits on a lock during a frame.
//
// When the file can be read but not written at start, it is opened read-only so the stored progress
// still shows, and new changes live in memory. A file that is not a valid store is moved aside (never
// deleted) with a log line, and the game starts with an empty store. When no file can be read at all,
// the store lives in memory and says so.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Prefs {
public:
    // What the store can do with a change.
    enum class Mode {
        Writable,   // changes go to the file (or wait in memory while the file is busy or full)
        ReadOnly,   // the file is read; changes stay in memory (and are written if it becomes writable)
        Memory,     // no file (":memory:", or none could be read); changes last for the run
    };

    // How long the game may wait on a busy store when it leaves a scene, pauses or quits (never in a frame).
    static constexpr int kSceneChangeWaitMs = 250;
    static constexpr int kPauseWaitMs = 1000;
    static constexpr int kQuitWaitMs = 2000;

    // Opens or creates the store at path (":memory:" for a throwaway store). Parent folders are created.
    // Never throws and never fails: what cannot be had is said in the log, as above.
    explicit Prefs(const std::string& path);
    // Writes what is pending (waiting up to kQuitWaitMs), then names in the log any change that is lost.
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // Reads see pending changes: a change kept in memory is the current value to the game.
    int getInt(const std::string& key, int defaultValue = 0) const;
    void setInt(const std::string& key, int value);
    bool hasKey(const std::string& key) const;

    // Every key and value, sorted by key, pending changes included.
    std::vector<std::pair<std::string, int>> all() const;

    // Tries the pending changes again, if the pause since the last try is over; never waits on a lock.
    // now: seconds on any steady clock (the game's unscaled time).
    void retry(double now);
    // Writes the pending changes now, waiting at most waitMs for a busy store. True when none is left.
    bool flush(int waitMs);
    // flush(kQuitWaitMs), then says in the log which changes could not be written. Once; the destructor
    // calls it if nobody did.
    void finish();

    Mode mode() const { return mode_; }
    std::size_t pendingCount() const { return pending_.size(); }
    // The file in use ("" for memory) and, if a bad file was moved aside, where it went.
    const std::string& path() const { return path_; }
    const std::string& movedAsideTo() const { return movedAsideTo_; }

    // Called after every setInt, and again when a change that was kept in memory reaches the disk
    // (the trace's "pref" events).
    struct Write {
        const std::string& key;
        int value;
        bool onDisk;   // the value is in the file now
        bool late;     // a change kept in memory earlier that has just been written
    };
    std::function<void(const Write&)> onWrite;

    // The default location: $XDG_DATA_HOME/kestrava/prefs.db, else ~/.local/share/kestrava/prefs.db.
    static std::string defaultPath();

private:
    bool openAt(const std::string& path);
    bool openReadOnly(const std::string& path, const std::string& whyNotWritable, bool transient);
    void adopt(sqlite3* db, sqlite3_stmt* get, sqlite3_stmt* set, const std::string& path, Mode mode);
    void loadKnown();
    void closeConnection();
    int readStored(const std::string& key, int defaultValue, bool& found) const;
    bool writePending(int waitMs, bool late);
    bool tryToBecomeWritable(int waitMs);
    void noteFault(int code, const std::string& why);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* set_ = nullptr;
    Mode mode_ = Mode::Memory;
    std::string path_;
    std::string movedAsideTo_;

    std::map<std::string, int> pending_;            // changes not in the file yet, latest value per key
    mutable std::map<std::string, int> known_;      // last value seen in the file: answers reads it refuses
    bool canBecomeWritable_ = false;                // read-only for a passing reason (a lock, a full disk)
    std::string faultWhy_;                          // why the pending changes are not written yet
    std::set<int> faultsLogged_;                    // each kind of fault is told once
    mutable std::set<int> readFaultsLogged_;
    double nextRetry_ = 0;
    double retryPause_ = 0;
    bool finished_ = false;
};

}  // namespace engine
