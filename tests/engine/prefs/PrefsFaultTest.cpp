// The settings store when the disk will not take a write: another program holding the lock, a full
// disk, a read-only file or folder. No frame waits, no change is lost while the game runs, reads see
// every change, and the log says what happened once.
#include "PrefsTestSupport.h"

#include "engine/core/Json.h"
#include "engine/core/World.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <thread>

namespace {
namespace prefs_fault_test {

using namespace prefs_test;
using engine::World;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The iterator's own descriptor shows up in the listing on every call, so a count means something
// only when set against another count taken the same way.
std::size_t openFileCount() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// Another program's connection to a store file, taking its locks when asked.
class Holder {
public:
    // A failed open is reported but does not stop the test, since a constructor cannot use ASSERT.
    explicit Holder(const std::string& path) { EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK); }
    ~Holder() {
        release();
        sqlite3_close(db_);
    }
    // The write lock: readers go on (WAL), writers must wait.
    void holdWriteLock() { ASSERT_EQ(exec("BEGIN IMMEDIATE"), SQLITE_OK) << sqlite3_errmsg(db_); }
    // Autocommit is off only inside an open transaction, so a second call does nothing. The
    // destructor relies on that after a test has already let go.
    void release() {
        if (sqlite3_get_autocommit(db_) == 0) exec("ROLLBACK");
    }
    int exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

private:
    sqlite3* db_ = nullptr;
};

// What a fresh connection finds in a store file: every key and value.
Entries storedIn(const std::string& path) {
    Entries out;
    sqlite3* db = nullptr;
    // Opening read-only never creates a missing file. A file that cannot be opened, or that has no
    // settings table, comes back as an empty list. The ORDER BY means expected lists have to be
    // written in key order.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings ORDER BY key", -1, &q, nullptr) == SQLITE_OK)
            while (sqlite3_step(q) == SQLITE_ROW)
                out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), sqlite3_column_int(q, 1));
        sqlite3_finalize(q);
    }
    // SQLite hands out a connection object even when the open fails, so it is closed on both
    // paths. Finalizing the null statement left by a failed prepare does nothing.
    sqlite3_close(db);
    return out;
}

// Every write the store reported.
struct WriteLog {
    // A change kept in memory is seen as onDisk false, late false; its later arrival in the file
    // as true, true; and a write that went straight through as true, false.
    struct Seen { std::string key; int value; bool onDisk, late; };
    std::vector<Seen> seen;
    void attach(Prefs& prefs) {
        prefs.onWrite = [this](const Prefs::Write& w) { seen.push_back({w.key, w.value, w.onDisk, w.late}); };
    }
    // Both flags have to match, so count(true, false) leaves out the kept changes that were
    // written later.
    std::size_t count(bool onDisk, bool late) const {
        return static_cast<std::size_t>(std::count_if(seen.begin(), seen.end(), [&](const Seen& s) { return s.onDisk == onDisk && s.late == late; }));
    }
};

// A disk that can fill up or fail to read. While full, writes that would make a file longer fail as
// a full disk fails them (SQLITE_FULL); writes within a file's present length still land, and a WAL
// store's index file (PATH-shm) cannot grow, which SQLite reports as SQLITE_IOERR_SHMSIZE to readers
// and writers alike. While unreadable, every read of a store file fails (SQLITE_IOERR_READ). Installed
// as SQLite's default for the life of the object, so the store under test uses it without knowing.
class FaultyDisk {
public:
    // The switches are static because SQLite calls plain function pointers that carry no object.
    // They are therefore shared by all open files, and only one FaultyDisk can sensibly exist at a
    // time.
    static inline bool full = false;
    static inline bool unreadable = false;

    FaultyDisk() {
        real_ = sqlite3_vfs_find(nullptr);
        // Starting from a copy of the real VFS keeps calls such as delete, access and full path
        // name as they are; only opening a file is replaced.
        vfs_ = *real_;
        vfs_.zName = "kestrava-fillable-disk";
        // SQLite allocates szOsFile bytes for each file it opens. Asking for both sizes leaves
        // room for the real VFS's own file object right behind the wrapper.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        // open gets only the VFS pointer, and finds the real VFS again through this field.
        vfs_.pAppData = real_;
        vfs_.xOpen = &FaultyDisk::open;
        full = unreadable = false;
        // The 1 makes this the default VFS, but only for connections opened from now on. A test
        // must create the disk before the store it wants to disturb.
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FaultyDisk() {
        full = unreadable = false;
        // Open connections keep using vfs_, so they have to be closed before the disk goes away.
        // The tests declare the disk ahead of the stores and holders, which are then destroyed
        // first.
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
    }

private:
    // base has to stay the first member: SQLite knows only the sqlite3_file pointer, and the code
    // casts it straight back to File.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        std::string* indexPath;   // a main database file's PATH-shm, else null
    };
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
        auto* under = static_cast<sqlite3_vfs*>(vfs->pAppData);
        File* file = reinterpret_cast<File*>(f);
        // The real file object starts directly after the wrapper, in the extra bytes asked for
        // through szOsFile.
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        // Only a main database file with a name gets an index path; the WAL, journals and
        // temporary files have null here. The string belongs to this File and is deleted by
        // xClose, or below when the open fails.
        file->indexPath = (flags & SQLITE_OPEN_MAIN_DB) && name ? new std::string(std::string(name) + "-shm") : nullptr;
        int rc = under->xOpen(under, name, file->real, flags, outFlags);
        if (!file->real->pMethods) {   // no xClose will come for a file that never opened
            delete file->indexPath;
            file->indexPath = nullptr;
        }
        // SQLite calls xClose only when pMethods is set, so a null here tells it that there is
        // nothing to close.
        file->base.pMethods = file->real->pMethods ? &methods(file->real->pMethods) : nullptr;
        return rc;
    }

    // On a full disk the end of the write decides. In a file of 8192 bytes, 4096 bytes at offset
    // 4096 end at 8192 and pass, while the same amount at offset 8192 would end at 12288 and gets
    // SQLITE_FULL. If the size cannot be read it counts as 0, and the write is refused.
    static int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
        if (full) {
            sqlite3_int64 size = 0;
            real(f)->pMethods->xFileSize(real(f), &size);
            if (offset + amount > size) return SQLITE_FULL;
        }
        return real(f)->pMethods->xWrite(real(f), data, amount, offset);
    }

    // The real file's methods with write swapped; everything else passes through.
    static const sqlite3_io_methods& methods(const sqlite3_io_methods* under) {
        // SQLite keeps a pointer to the returned table for as long as the file is open. The map is
        // static and its nodes never move, so adding a table for another kind of file leaves the
        // earlier ones valid.
        static std::map<const sqlite3_io_methods*, sqlite3_io_methods> made;
        auto it = made.find(under);
        if (it != made.end()) return it->second;
        sqlite3_io_methods m = *under;
        // SQLite owns the memory of File and runs no destructor on it, so the index path has to be
        // deleted by hand before the real file is closed.
        m.xClose = [](sqlite3_file* f) {
            delete reinterpret_cast<File*>(f)->indexPath;
            return real(f)->pMethods->xClose(real(f));
        };
        m.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
            // The failure is decided before the real file is touched, so clearing the flag makes
            // the same open connection readable again at once.
            return unreadable ? SQLITE_IOERR_READ : real(f)->pMethods->xRead(real(f), p, n, o);
        };
        m.xWrite = &FaultyDisk::write;
        // Even the methods that change nothing need a forwarder: the real ones expect their own
        // file object, and the copied pointers would be handed the wrapper instead.
        m.xTruncate = [](sqlite3_file* f, sqlite3_int64 s) { return real(f)->pMethods->xTruncate(real(f), s); };
        m.xSync = [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); };
        m.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) { return real(f)->pMethods->xFileSize(real(f), s); };
        m.xLock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); };
        m.xUnlock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); };
        m.xCheckReservedLock = [](sqlite3_file* f, int* r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); };
        m.xFileControl = [](sqlite3_file* f, int op, void* a) { return real(f)->pMethods->xFileControl(real(f), op, a); };
        m.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
        m.xDeviceCharacteristics = [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); };
        // The shared-memory methods exist from interface version 2 and the fetch methods from
        // version 3. An older table ends before them, so they are set only when the real table has
        // them.
        if (under->iVersion >= 2) {
            m.xShmMap = [](sqlite3_file* f, int i, int sz, int ext, void volatile** p) {
                const std::string* index = reinterpret_cast<File*>(f)->indexPath;
                std::error_code ec;
                // A missing index is checked on its own because file_size reports an error as the
                // largest possible number, which the size check below would take for a file that
                // is long enough.
                if (full && ext && index && !fs::exists(*index, ec)) return SQLITE_IOERR_SHMSIZE;
                // Region i needs (i + 1) * sz bytes: with regions of 32768 bytes, region 0 needs
                // 32768 and region 1 needs 65536. Regions that fit the present file are still
                // mapped, and a call with ext at 0 asks for no growth, so it passes too.
                if (full && ext && index && fs::file_size(*index, ec) < static_cast<std::uintmax_t>(i + 1) * static_cast<std::uintmax_t>(sz))
                    return SQLITE_IOERR_SHMSIZE;
                return real(f)->pMethods->xShmMap(real(f), i, sz, ext, p);
            };
            m.xShmLock = [](sqlite3_file* f, int o, int n, int fl) { return real(f)->pMethods->xShmLock(real(f), o, n, fl); };
            m.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
            m.xShmUnmap = [](sqlite3_file* f, int d) { return real(f)->pMethods->xShmUnmap(real(f), d); };
        }
        if (under->iVersion >= 3) {
            m.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return real(f)->pMethods->xFetch(real(f), o, n, p); };
            m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) { return real(f)->pMethods->xUnfetch(real(f), o, p); };
        }
        return made.emplace(under, m).first->second;
    }

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
};

class PrefsFaultTest : public PrefsTest {
protected:
    // Counts the lines of one level that contain the text anywhere, so a test can pin down that a
    // message came exactly once without repeating its full wording.
    std::size_t logCount(Level level, const std::string& containing) const {
        auto lines = logged(level);
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(containing) != std::string::npos; }));
    }
};

TEST_F(PrefsFaultTest, AWriteLockHeldElsewhereNeverStallsAWriteAndLosesNoChange) {
    { Prefs(file()).setInt("bestXpCount", 100); }
    Prefs prefs(file());
    WriteLog writes;
    writes.attach(prefs);
    Holder other(file());
    other.holdWriteLock();

    // At 2 s for each write the 41 writes would take 82 s, so a limit of 1 s tells the two
    // behaviours apart even on a slow machine.
    Clock::time_point start = Clock::now();
    for (int i = 1; i <= 40; ++i) prefs.setInt("destroy20Enemies", i);
    prefs.setInt("bestXpCount", 120);
    EXPECT_LT(secondsSince(start), 1.0) << "41 writes against a held lock (they used to wait 2 s each)";

    EXPECT_EQ(writes.count(false, false), 41u) << "every write says it did not reach the disk";
    EXPECT_EQ(prefs.getInt("destroy20Enemies"), 40) << "a change kept in memory is the current value";
    EXPECT_EQ(prefs.getInt("bestXpCount"), 120);
    EXPECT_TRUE(prefs.hasKey("destroy20Enemies"));
    EXPECT_EQ(prefs.all(), (Entries{{"bestXpCount", 120}, {"destroy20Enemies", 40}}));
    // Pending changes are counted by key, not by write: 40 values of one key and one value of
    // another leave two entries, each with its latest value.
    EXPECT_EQ(prefs.pendingCount(), 2u);

    // Tries while the lock is held change nothing and say nothing more.
    for (double t = 0; t < 20; t += 0.5) prefs.retry(t);
    EXPECT_EQ(prefs.pendingCount(), 2u);
    EXPECT_EQ(logCount(Level::Warning, "keeping the changes in memory"), 1u) << "the log is told once";
    // In WAL mode a reader is not blocked by the held write lock, and it sees only what was
    // committed before.
    EXPECT_EQ(storedIn(file()), (Entries{{"bestXpCount", 100}}));

    other.release();
    // The argument is the caller's time in seconds, which goes on from the 19.5 of the last try
    // above. The second call covers the case where a pause between tries is still running at 20.
    prefs.retry(20);
    prefs.retry(30);
    EXPECT_EQ(prefs.pendingCount(), 0u);
    EXPECT_EQ(storedIn(file()), (Entries{{"bestXpCount", 120}, {"destroy20Enemies", 40}}));
    // Only two late reports come for the 41 kept writes, because the values in between were
    // replaced in memory and never reach the file.
    ASSERT_EQ(writes.count(true, true), 2u) << "each key's latest value is reported written, late";
    EXPECT_EQ(logCount(Level::Info, "kept in memory"), 1u);
    EXPECT_TRUE(logged(Level::Error).empty());

    prefs.setInt("f17Count", 1);
    EXPECT_TRUE(writes.seen.back().onDisk) << "once the lock is gone, writes go straight to the disk again";
}

TEST_F(PrefsFaultTest, ChangesKeptInMemoryAreWrittenWhenTheGameLeavesAtTheLatest) {
    struct Case {
        const char* name;
        std::function<void(World&)> leave;
    };
    const std::vector<Case> cases = {
        {"scene change", [](World& w) { w.loadScene("Next"); w.step(0.001f); }},
        {"application pause", [](World& w) { w.setApplicationPaused(true); }},
        {"quit", [](World& w) { w.prefs().finish(); }},
    };
    // The scene-change case needs a real scene to go to; an empty one is enough. The change is
    // asked for by loadScene, and the case then runs a step for it to take place.
    fs::create_directories(dir_ / "scenes");
    writeBytes((dir_ / "scenes" / "Next.json").string(), R"({"name": "Next", "objects": []})");
    for (const Case& c : cases) {
        // Each way of leaving starts without a store, so the values of the case before cannot make
        // this one pass.
        fs::remove(file());
        engine::WorldOptions options;
        options.dataDir = dir_.string();
        World w(options);
        w.setPrefs(std::make_unique<Prefs>(file()));
        // Written before the lock is taken, so it goes to the file and only currentFighter is left
        // pending.
        w.prefs().setInt("seed", 1);
        Holder other(file());
        other.holdWriteLock();
        w.prefs().setInt("currentFighter", 2);
        for (int i = 0; i < 5; ++i) w.step(0.001f);   // frames go on; the retry pause is not over yet
        // This check has to come before the thread is started: a failing ASSERT returns from the
        // test, and destroying a thread that was not joined ends the whole program.
        ASSERT_EQ(w.prefs().pendingCount(), 1u) << c.name;

        // The other program lets go a moment after the game starts to leave: the leaving point waits.
        std::thread letGo([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            other.release();
        });
        c.leave(w);
        // The thread uses the holder by reference, so it is joined before the holder goes out of
        // scope at the end of this round.
        letGo.join();
        EXPECT_EQ(w.prefs().pendingCount(), 0u) << c.name;
        EXPECT_EQ(storedIn(file()), (Entries{{"currentFighter", 2}, {"seed", 1}})) << c.name;
    }
}

TEST_F(PrefsFaultTest, ChangesStillPendingAtQuitAreNamedInTheLog) {
    Prefs prefs(file());
    Holder other(file());
    other.holdWriteLock();
    prefs.setInt("helicopterCount", 3);
    prefs.setInt("f117Count", 1);
    Clock::time_point start = Clock::now();
    prefs.finish();
    // kQuitWaitMs is in milliseconds; dividing by 1000.0 keeps the fraction. The extra 1.5 s is
    // slack for a busy machine.
    EXPECT_LT(secondsSince(start), Prefs::kQuitWaitMs / 1000.0 + 1.5) << "quitting waits a bounded time";
    auto errors = logged(Level::Error);
    // Both lost changes are expected in a single error line. ASSERT is used because the checks
    // below index into the list.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("2 changes could not be written"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("\"helicopterCount\" = 3"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("\"f117Count\" = 1"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(file()), std::string::npos) << errors[0];
}

TEST_F(PrefsFaultTest, AFileThatStopsAnsweringReadsCannotMakeStoredProgressReadAsZero) {
    // Declared first so that the stores and the holder below open their files through it.
    FaultyDisk disk;
    {
        Prefs seed(file());
        seed.setInt("destroy20Enemies", 19);
        seed.setInt("bestXpCount", 250);
    }
    Prefs prefs(file());
    Holder other(file());
    // Without a commit from another connection, SQLite could answer the next reads from its page
    // cache and the refused reads would never happen.
    other.exec("INSERT INTO settings VALUES('fly300', 1)");   // the game's cached pages are stale now
    FaultyDisk::unreadable = true;
    EXPECT_EQ(prefs.getInt("destroy20Enemies"), 19) << "the value read at start answers, not 0";
    EXPECT_EQ(prefs.getInt("bestXpCount"), 250);
    // A key that was never stored still reads as 0 while the file is unreadable; only keys with a
    // known value answer with it.
    EXPECT_EQ(prefs.getInt("skyKongCount"), 0);
    // A counter read-modify-write goes on from the real count, and waits in memory.
    prefs.setInt("destroy20Enemies", prefs.getInt("destroy20Enemies") + 1);
    EXPECT_EQ(prefs.getInt("destroy20Enemies"), 20);
    EXPECT_EQ(prefs.pendingCount(), 1u);
    EXPECT_EQ(logCount(Level::Error, "cannot read"), 1u) << "the refused reads are told once";

    FaultyDisk::unreadable = false;
    EXPECT_TRUE(prefs.flush(0));
    // The row added by the other program is still there: writing the kept change touches its own
    // key and does not replace the whole table.
    EXPECT_EQ(storedIn(file()), (Entries{{"bestXpCount", 250}, {"destroy20Enemies", 20}, {"fly300", 1}}));
}

TEST_F(PrefsFaultTest, AStoreLockedBeforeItsFirstSwitchToWalIsReadAndWrittenOnceFree) {
    // Written by another tool without WAL; that tool still holds the write lock as the game starts.
    runSql(file(),
           "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
           "INSERT INTO settings VALUES('destroy20Enemies', 12), ('currentFighter', 1);");
    // If the file were already in WAL mode, opening it would need no switch and the test would
    // show nothing.
    ASSERT_NE(journalMode(file()), "wal");
    Holder other(file());
    // In the rollback journal mode this lock still lets others read, but switching to WAL needs
    // the file exclusively. That is why the store below can show values yet cannot open for
    // writing.
    other.holdWriteLock();

    Prefs prefs(file());
    EXPECT_EQ(prefs.mode(), Prefs::Mode::ReadOnly);
    EXPECT_EQ(prefs.path(), file());
    EXPECT_EQ(prefs.getInt("destroy20Enemies"), 12) << "stored progress shows although the file cannot be written";
    EXPECT_EQ(prefs.getInt("currentFighter"), 1);
    ASSERT_EQ(logCount(Level::Warning, "until it can be written"), 1u);
    EXPECT_TRUE(logged(Level::Error).empty());
    prefs.setInt("destroy20Enemies", 13);
    EXPECT_EQ(prefs.getInt("destroy20Enemies"), 13);

    // Each try to open it for writing fails while the lock is held, and must leave nothing open.
    const std::size_t filesOpen = openFileCount();
    for (double t = 0; t < 200; t += 1) prefs.retry(t);
    EXPECT_EQ(prefs.mode(), Prefs::Mode::ReadOnly);
    EXPECT_EQ(openFileCount(), filesOpen) << "failed tries to write must not leak connections";

    other.release();
    // This one call is expected to do both steps: open the file for writing and then write the
    // waiting change.
    prefs.retry(300);
    EXPECT_EQ(prefs.mode(), Prefs::Mode::Writable);
    EXPECT_EQ(prefs.pendingCount(), 0u);
    EXPECT_EQ(storedIn(file()), (Entries{{"currentFighter", 1}, {"destroy20Enemies", 13}}));
    EXPECT_EQ(journalMode(file()), "wal");
    // A store that is merely locked must not be moved aside under a prefs.db.bad- name.
    EXPECT_TRUE(filesStartingWith("prefs.db.bad-").empty());
}

TEST_F(PrefsFaultTest, ADiskThatFillsUpMidFlightKeepsTheChangesAndNeverCallsThemWritten) {
    FaultyDisk disk;
    Prefs prefs(file());
    WriteLog writes;
    writes.attach(prefs);
    for (int i = 1; i <= 5; ++i) prefs.setInt("killedWithMachineGun", i);
    prefs.setInt("bestXpCount", 50);
    // Five values of one key and one of another reach the disk directly, which also gives the file
    // both rows before the disk fills up.
    ASSERT_EQ(writes.count(true, false), 6u);

    FaultyDisk::full = true;
    for (int i = 6; i <= 30; ++i) prefs.setInt("killedWithMachineGun", i);
    prefs.setInt("bestXpCount", 90);
    // The values 6 to 30 make 25 writes, and bestXpCount adds one more.
    EXPECT_EQ(writes.count(false, false), 26u) << "no write on a full disk is reported as written";
    EXPECT_EQ(prefs.getInt("killedWithMachineGun"), 30);
    for (double t = 0; t < 10; t += 0.25) prefs.retry(t);
    EXPECT_EQ(prefs.pendingCount(), 2u);
    EXPECT_EQ(logCount(Level::Warning, "database or disk is full"), 1u);
    // This opens a second connection on the full disk. It can, because the index file already
    // exists while the store is open and does not have to grow.
    EXPECT_EQ(storedIn(file()), (Entries{{"bestXpCount", 50}, {"killedWithMachineGun", 5}})) << "what was written stays intact";

    FaultyDisk::full = false;
    prefs.retry(10);
    prefs.retry(20);
    EXPECT_EQ(prefs.pendingCount(), 0u);
    EXPECT_EQ(writes.count(true, true), 2u);
    EXPECT_EQ(storedIn(file()), (Entries{{"bestXpCount", 90}, {"killedWithMachineGun", 30}}));
}

TEST_F(PrefsFaultTest, ADiskFullAtStartStillShowsStoredProgress) {
    struct Case {
        const char* name;
        bool wal;   // the store as the game leaves it (WAL, its index file gone), else as another tool wrote it
    };
    const Case cases[] = {{"plain store", false}, {"WAL store", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own file name, so the search for moved-aside files at the end sees
        // only its own store.
        const std::string name = c.wal ? "wal.db" : "plain.db";
        const std::string path = file(name);
        if (c.wal) {
            Prefs(path).setInt("destroy20Enemies", 7);
            // SQLite removes the index file when the last connection closes, and the temporary
            // store above closes at the end of its statement. If the file were still there, the
            // full disk would have nothing to refuse.
            ASSERT_FALSE(fs::exists(path + "-shm")) << "the game leaves no index file for a full disk to refuse";
        } else {
            runSql(path, "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                         "INSERT INTO settings VALUES('destroy20Enemies', 7);");
        }
        // Created only after the store has been filled, so the setup runs on the real disk. It
        // lives for one round and gives the next one the normal VFS back.
        FaultyDisk disk;
        FaultyDisk::full = true;
        {
            Prefs prefs(path);
            EXPECT_EQ(prefs.mode(), Prefs::Mode::ReadOnly);
            EXPECT_EQ(prefs.getInt("destroy20Enemies"), 7);
            EXPECT_EQ(prefs.all(), (Entries{{"destroy20Enemies", 7}}));
            prefs.setInt("destroy20Enemies", 8);
            EXPECT_EQ(prefs.getInt("destroy20Enemies"), 8);
            EXPECT_EQ(prefs.pendingCount(), 1u);
            prefs.retry(0);
            prefs.retry(5);
            EXPECT_EQ(prefs.pendingCount(), 1u) << "nothing is written while the disk is full";
            FaultyDisk::full = false;
            prefs.retry(10);
            prefs.retry(20);
            EXPECT_EQ(prefs.pendingCount(), 0u);
            EXPECT_EQ(prefs.mode(), Prefs::Mode::Writable);
        }
        EXPECT_EQ(storedIn(path), (Entries{{"destroy20Enemies", 8}}));
        EXPECT_EQ(logCount(Level::Error, "progress will not be kept"), 0u);
        EXPECT_TRUE(filesStartingWith(name + ".bad-").empty());
    }
}

// --- read-only files and folders. Root may write anything, so as root these run in a child process
// that has given up its rights; the child reports what it saw as JSON.

// Runs body as an ordinary user and returns what it printed; "" and a skip when that is impossible.
std::string asOrdinaryUser(const std::function<engine::Json()>& body, std::string& skipWhy) {
    // Without root rights the file modes already apply to this process, so no child is needed.
    if (geteuid() != 0) return body().dump();
    int fds[2];
    if (pipe(fds) != 0) { skipWhy = "no pipe"; return ""; }
    // The child has its own copy of memory, so nothing it changes or captures is seen here. The
    // pipe is the only way back, and a failed expectation in the child would go unnoticed.
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        std::string out;
        // The group has to be given up first: once the user is no longer root, setgid would be
        // refused.
        if (setgid(65534) != 0 || setuid(65534) != 0) out = "{\"cannot\": \"setuid\"}";
        else out = body().dump();
        // _exit leaves without running the test program's exit handlers or flushing output buffers
        // copied from the parent, which would otherwise be printed twice.
        if (write(fds[1], out.data(), out.size()) < 0) _exit(2);
        _exit(0);
    }
    // While the parent still holds a write end, read never reports the end of the data and the
    // loop below would hang.
    close(fds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    // Waiting comes after reading. The other way round, a child with more output than the pipe
    // holds would block in write while the parent waits for it to end.
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) { skipWhy = "the child failed"; return ""; }
    if (out.find("\"cannot\"") != std::string::npos) { skipWhy = "cannot give up root here"; return ""; }
    return out;
}

// What a run on a read-only store sees: the value read, the mode, what the log said, whether a
// change read back and whether the file changed.
engine::Json readOnlyRun(const std::string& path) {
    std::vector<std::pair<Level, std::string>> lines;
    // Registered before the store opens and removed after it is destroyed, so messages from
    // opening and closing are caught too.
    int handle = engine::log::addListener([&](Level level, const std::string& text) { lines.emplace_back(level, text); });
    engine::Json seen;
    {
        Prefs prefs(path);
        seen["mode"] = static_cast<int>(prefs.mode());
        seen["read"] = prefs.getInt("destroy20Enemies");
        prefs.setInt("destroy20Enemies", 21);
        seen["readBack"] = prefs.getInt("destroy20Enemies");
        seen["flushed"] = prefs.flush(0);
    }
    engine::log::removeListener(handle);
    // Both lists are created up front, so they arrive as empty arrays when nothing was logged, and
    // the caller can ask for their size.
    seen["warnings"] = engine::Json::array();
    seen["errors"] = engine::Json::array();
    for (auto& [level, text] : lines)
        if (level != Level::Info) seen[level == Level::Warning ? "warnings" : "errors"].push_back(text);
    return seen;
}

TEST_F(PrefsFaultTest, AReadOnlyFileOrFolderStillShowsStoredProgress) {
    struct Case {
        const char* name;
        bool wal;            // the store as the game leaves it, else as another tool wrote it
        mode_t fileMode, folderMode;
    };
    const Case cases[] = {
        {"read-only file", true, 0444, 0777},
        {"read-only folder, WAL store", true, 0666, 0555},
        {"read-only folder, plain store", false, 0666, 0555},
        {"read-only file and folder", true, 0444, 0555},
    };
    // The child runs as another user and has to be able to pass through this folder to reach the
    // stores below it.
    fs::permissions(dir_, fs::perms::all);
    for (const Case& c : cases) {
        // The case's position in the array names its folder. The subtraction works only because c
        // is a reference into cases, not a copy.
        fs::path folder = dir_ / std::to_string(&c - cases);
        fs::create_directories(folder);
        std::string path = (folder / "prefs.db").string();
        if (c.wal) {
            Prefs(path).setInt("destroy20Enemies", 20);
        } else {
            runSql(path, "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                         "INSERT INTO settings VALUES('destroy20Enemies', 20);");
        }
        // Taken after the store that filled the file has closed, so the comparison at the end
        // starts from a file at rest.
        const std::string before = readBytes(path);
        chmod(path.c_str(), c.fileMode);
        chmod(folder.c_str(), c.folderMode);

        std::string skipWhy;
        std::string out = asOrdinaryUser([&] { return readOnlyRun(path); }, skipWhy);
        // Write access comes back before anything can leave the test, so that the folder can be
        // cleaned up even after a skip or a failed ASSERT.
        chmod(folder.c_str(), 0777);
        // This leaves the whole test, not just this round, so the remaining cases are skipped as
        // well.
        if (out.empty()) GTEST_SKIP() << skipWhy;
        engine::Json seen = engine::Json::parse(out);

        EXPECT_EQ(seen["mode"], static_cast<int>(Prefs::Mode::ReadOnly)) << c.name;
        EXPECT_EQ(seen["read"], 20) << c.name << ": the stored progress must show";
        EXPECT_EQ(seen["readBack"], 21) << c.name << ": a change made in the run is the current value";
        EXPECT_EQ(seen["flushed"], false) << c.name;
        ASSERT_EQ(seen["warnings"].size(), 1u) << c.name << ": " << seen.dump();
        EXPECT_NE(seen["warnings"][0].get<std::string>().find("will not be kept"), std::string::npos) << seen["warnings"][0];
        EXPECT_TRUE(seen["errors"].empty()) << c.name << ": " << seen["errors"].dump();
        EXPECT_EQ(readBytes(path), before) << c.name << ": the file is left as it was";
    }
}

}  // namespace

}  // namespace prefs_fault_test
}  // namespace
