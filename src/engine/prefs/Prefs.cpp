// The settings store over SQLite.
//
// Sections: statements and small SQLite helpers; checking that a file is a usable store;
// moving a bad file aside; opening; reads; writes and the changes kept in memory; the default location.
//
// Every SQLite call is checked here and turned into a log line: nothing leaves Prefs as an
// exception, and a broken, foreign, locked or read-only file never stops the game from starting.
// Connections never wait on a lock during a frame (busy timeout 0); only opening and the game's
// leaving points (Prefs::flush) wait, and then for a bounded time.
#include "engine/prefs/Prefs.h"

#include "engine/core/Log.h"
#include "engine/platform/Browser.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <limits>
#include <strings.h>

namespace fs = std::filesystem;

namespace engine {
namespace {

// --- statements and small SQLite helpers

constexpr const char* kMemory = ":memory:";
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL)";
constexpr const char* kGet = "SELECT value FROM settings WHERE key = ?1";
constexpr const char* kSet =
    "INSERT INTO settings(key, value) VALUES(?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr const char* kAll = "SELECT key, value FROM settings ORDER BY key";
constexpr const char* kBegin = "BEGIN IMMEDIATE";
constexpr const char* kCommit = "COMMIT";
constexpr const char* kRollback = "ROLLBACK";
constexpr int kOpenWaitMs = 250;            // another copy of the game may hold the file for a moment
constexpr double kFirstRetryPause = 0.25;   // seconds between tries of the changes kept in memory...
constexpr double kLongestRetryPause = 4.0;  // ...doubling up to this
constexpr std::size_t kLostListed = 12;     // changes named one by one in the log line about lost ones

// SQLite leaves these files beside the store; they belong to it and travel with it.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// Finalizes a statement when the scope ends.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

std::string keyText(const std::string& key) { return "\"" + key + "\""; }

std::string describe(sqlite3* db, int rc) {
    if (db != nullptr && sqlite3_errcode(db) == rc) return sqlite3_errmsg(db);
    return sqlite3_errstr(rc);
}

// The file's own contents are at fault (as opposed to locks, permissions or the disk).
bool isBadFileCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// The result of trying to use one file as the store.
enum class Verdict {
    Usable,
    NotAStore,    // the file holds something else or is damaged: move it aside
    Unavailable,  // the file may be fine but cannot be used now: leave it alone
};

struct Check {
    Verdict verdict = Verdict::Usable;
    std::string why;
    int code = SQLITE_OK;   // the SQLite result behind an Unavailable verdict
};

Check failed(sqlite3* db, int rc, const std::string& doing) {
    return {isBadFileCode(rc) ? Verdict::NotAStore : Verdict::Unavailable, doing + ": " + describe(db, rc), rc};
}

Check unavailable(const std::string& why, int code) { return {Verdict::Unavailable, why, code}; }

// Faults that pass by themselves: another program's lock, a full disk, a failing write. A read-only
// file or folder stays as it is for the whole run.
bool passes(int rc) {
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_NOMEM:
    case SQLITE_PROTOCOL:
        return true;
    default:
        return false;
    }
}

// Another program holds the file: it may be mid-write, so it must not be read as unchanging.
bool isLockCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_PROTOCOL;
}

Check notAStore(const std::string& why) { return {Verdict::NotAStore, why, SQLITE_NOTADB}; }

bool sameWord(const unsigned char* text, const char* word) {
    return text != nullptr && strcasecmp(reinterpret_cast<const char*>(text), word) == 0;
}

// Reads a stored value, which must be an integer that fits the game's 32-bit range.
bool readValue(sqlite3_stmt* stmt, int column, int& out) {
    if (sqlite3_column_type(stmt, column) != SQLITE_INTEGER) return false;
    sqlite3_int64 v = sqlite3_column_int64(stmt, column);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(v);
    return true;
}

std::string columnText(sqlite3_stmt* stmt, int column) {
    const void* bytes = sqlite3_column_blob(stmt, column);
    int size = sqlite3_column_bytes(stmt, column);
    return bytes == nullptr ? std::string() : std::string(static_cast<const char*>(bytes), size);
}

// --- checking that a file is a usable store

// SQLite's integrity report spans lines; the log wants one short line.
std::string oneLine(std::string text) {
    constexpr size_t kMaxLength = 160;
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    if (text.size() > kMaxLength) text = text.substr(0, kMaxLength) + "...";
    return text;
}

Check checkIntegrity(sqlite3* db) {
    Statement q;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &q.stmt, nullptr);
    if (rc != SQLITE_OK) return failed(db, rc, "reading the file");
    rc = sqlite3_step(q.stmt);
    if (rc == SQLITE_ROW) {
        const unsigned char* first = sqlite3_column_text(q.stmt, 0);
        if (!sameWord(first, "ok")) return notAStore("integrity check: " + oneLine(columnText(q.stmt, 0)));
        rc = sqlite3_step(q.stmt);
    }
    if (rc != SQLITE_DONE) return failed(db, rc, "checking the file");
    return {};
}

// Looks at the file before SQLite does, so that a file which is plainly something else is
// judged without SQLite writing journal indexes next to it.
Check checkHeader(const std::string& path) {
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status) || !fs::is_regular_file(status)) return {};  // created, or refused by SQLite
    std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return unavailable("cannot read it: " + ec.message(), SQLITE_CANTOPEN);
    if (size == 0) {
        // SQLite would delete a log left beside an empty file; a real store is never empty.
        for (const char* suffix : kCompanions)
            if (fs::exists(fs::symlink_status(path + suffix, ec)))
                return notAStore("it is empty but has a leftover " + std::string(suffix) + " file");
        return {};
    }
    static const char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    char head[sizeof kMagic] = {};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return unavailable("cannot read it", SQLITE_CANTOPEN);
    size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    if (got != sizeof head || std::memcmp(head, kMagic, sizeof head) != 0)
        return notAStore("it is not an SQLite database");
    return {};
}

// The settings table must be exactly settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL).
// A database with no tables at all is fine: the table is created. A database that holds other
// things but no settings table belongs to someone else. hasTable says whether the table is there.
Check checkSchema(sqlite3* db, bool& hasTable) {
    hasTable = false;
    Statement q;
    int rc = sqlite3_prepare_v2(db, "SELECT type, name FROM sqlite_master", -1, &q.stmt, nullptr);
    if (rc != SQLITE_OK) return failed(db, rc, "reading the schema");
    bool hasSettings = false;
    bool hasOther = false;
    while ((rc = sqlite3_step(q.stmt)) == SQLITE_ROW) {
        std::string type = columnText(q.stmt, 0);
        std::string name = columnText(q.stmt, 1);
        if (name == "settings") {
            if (type != "table") return notAStore("\"settings\" is a " + type + ", not a table");
            hasSettings = true;
        } else if (name.rfind("sqlite_", 0) != 0) {
            hasOther = true;
        }
    }
    if (rc != SQLITE_DONE) return failed(db, rc, "reading the schema");
    if (!hasSettings) {
        if (hasOther) return notAStore("it holds other tables and no settings table");
        return {};
    }
    hasTable = true;

    Statement info;
    rc = sqlite3_prepare_v2(db, "PRAGMA table_info(settings)", -1, &info.stmt, nullptr);
    if (rc != SQLITE_OK) return failed(db, rc, "reading the settings table");
    int columns = 0;
    bool keyOk = false;
    bool valueOk = false;
    while ((rc = sqlite3_step(info.stmt)) == SQLITE_ROW) {
        ++columns;
        std::string name = columnText(info.stmt, 1);
        const unsigned char* type = sqlite3_column_text(info.stmt, 2);
        int notNull = sqlite3_column_int(info.stmt, 3);
        int pk = sqlite3_column_int(info.stmt, 5);
        if (name == "key") keyOk = sameWord(type, "TEXT") && pk == 1;
        if (name == "value") valueOk = sameWord(type, "INTEGER") && notNull == 1 && pk == 0;
    }
    if (rc != SQLITE_DONE) return failed(db, rc, "reading the settings table");
    if (columns != 2 || !keyOk || !valueOk) return notAStore("its settings table has the wrong columns");
    return {};
}

// --- moving a bad file aside

std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

bool taken(const std::string& name) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(name, ec))) return true;
    for (const char* suffix : kCompanions)
        if (fs::exists(fs::symlink_status(name + suffix, ec))) return true;
    return false;
}

// Renames the file and its companions to "<path>.bad-<time>" (with "-2", "-3"... if that is
// taken). Returns the new name, or "" with why set. The old bytes are never deleted.
std::string moveAside(const std::string& path, std::string& why) {
    std::string base = path + ".bad-" + timestamp();
    std::string target = base;
    for (int n = 2; taken(target); ++n) target = base + "-" + std::to_string(n);

    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) {
        why = "cannot rename it to " + target + ": " + ec.message();
        return "";
    }
    // A stale journal left at the old name would be replayed into (or deleted by) the new store.
    for (const char* suffix : kCompanions) {
        std::string from = path + suffix;
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        fs::rename(from, target + suffix, ec);
        if (ec) {
            why = "moved it to " + target + " but cannot move " + from + ": " + ec.message();
            return "";
        }
    }
    return target;
}

// --- opening

// An open store: the connection and its prepared statements (set is null on a read-only one, get
// too when the file has no settings table yet).
struct Connection {
    sqlite3* db = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;

    // close_v2: a statement still alive in the caller's scope (a rejected check) must not keep the
    // connection open for good; it closes once that statement is finalized.
    void close() {
        sqlite3_finalize(get);
        sqlite3_finalize(set);
        sqlite3_close_v2(db);
        *this = {};
    }
};

// The URI that opens path as a file nobody changes: a WAL store in a folder that cannot be written
// has no room for its index file, and SQLite reads it only this way.
std::string immutableUri(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char ch : path) {
        if (std::isalnum(ch) || ch == '/' || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
            uri += static_cast<char>(ch);
        } else {
            uri += '%';
            uri += kHex[ch >> 4];
            uri += kHex[ch & 15];
        }
    }
    return uri + "?immutable=1";
}

enum class Access { Write, Read, ReadImmutable };

// Opens path and checks it. On Usable the connection is left in out, otherwise it is closed.
// Write access also switches the file to WAL and creates the table; the read accesses change nothing.
Check openFile(const std::string& path, Connection& out, Access access, int waitMs) {
    out = {};
    const bool writing = access == Access::Write;
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (writing && !parent.empty()) {
        fs::create_directories(parent, ec);
        if (ec) return unavailable("cannot create folder " + parent.string() + ": " + ec.message(), SQLITE_CANTOPEN);
    }

    Check header = checkHeader(path);
    if (header.verdict != Verdict::Usable) return header;

    Connection c;
    int flags = writing ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    std::string name = path;
    if (access == Access::ReadImmutable) {
        flags |= SQLITE_OPEN_URI;
        name = immutableUri(path);
    }
    int rc = sqlite3_open_v2(name.c_str(), &c.db, flags, nullptr);
    auto reject = [&](Check why) {
        c.close();
        return why;
    };
    if (rc != SQLITE_OK) return reject(failed(c.db, rc, "opening"));
    sqlite3_extended_result_codes(c.db, 1);
    sqlite3_busy_timeout(c.db, waitMs);
    // While the file is on trial, closing must not checkpoint anything into it.
    sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    Check check = checkIntegrity(c.db);
    if (check.verdict != Verdict::Usable) return reject(check);
    bool hasTable = false;
    check = checkSchema(c.db, hasTable);
    if (check.verdict != Verdict::Usable) return reject(check);

    if (!writing) {
        if (hasTable) {
            rc = sqlite3_prepare_v3(c.db, kGet, -1, SQLITE_PREPARE_PERSISTENT, &c.get, nullptr);
            if ((rc & 0xff) == SQLITE_ERROR) return reject(notAStore("preparing statements: " + describe(c.db, rc)));
            if (rc != SQLITE_OK) return reject(failed(c.db, rc, "preparing statements"));
        }
        out = c;
        return {};
    }

    if (sqlite3_db_readonly(c.db, "main") == 1) return reject(unavailable("the file is read-only", SQLITE_READONLY));

    // WAL with FULL sync: each write is on the disk when it is reported written, and a crash
    // mid-write leaves the last committed value.
    Statement mode;
    rc = sqlite3_prepare_v2(c.db, "PRAGMA journal_mode=WAL", -1, &mode.stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(mode.stmt);
    if (rc != SQLITE_ROW) return reject(failed(c.db, rc, "switching to WAL"));
    if (!sameWord(sqlite3_column_text(mode.stmt, 0), "wal"))
        log::warning("settings: " + path + " cannot use WAL; writes still commit before they are reported written");
    rc = sqlite3_exec(c.db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return reject(failed(c.db, rc, "setting synchronous writes"));
    rc = sqlite3_exec(c.db, kCreateTable, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return reject(failed(c.db, rc, "creating the settings table"));

    // Preparing the statements is the last proof that the table is what the game needs.
    rc = sqlite3_prepare_v3(c.db, kGet, -1, SQLITE_PREPARE_PERSISTENT, &c.get, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v3(c.db, kSet, -1, SQLITE_PREPARE_PERSISTENT, &c.set, nullptr);
    if ((rc & 0xff) == SQLITE_ERROR) return reject(notAStore("preparing statements: " + describe(c.db, rc)));
    if (rc != SQLITE_OK) return reject(failed(c.db, rc, "preparing statements"));

    sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    out = c;
    return {};
}

// Runs one statement of a write transaction; the result code.
int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// One upsert with the prepared statement; the result code (SQLITE_DONE when written).
int upsert(sqlite3_stmt* set, const std::string& key, int value) {
    sqlite3_reset(set);
    int rc = sqlite3_bind_text(set, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(set, 2, value);
    if (rc == SQLITE_OK) rc = sqlite3_step(set);
    sqlite3_reset(set);
    sqlite3_clear_bindings(set);
    return rc;
}

std::string where(const std::string& path) { return path.empty() ? std::string("memory") : path; }

}  // namespace

Prefs::Prefs(const std::string& path) {
    try {
        if (path.empty())
            log::error("settings: no settings file given; keeping settings in memory, so progress will not be kept");
        else if (path != kMemory)
            openAt(path);
    } catch (const std::exception& e) {
        closeConnection();
        mode_ = Mode::Memory;
        path_.clear();
        log::error(std::string("settings: ") + e.what() + "; keeping settings in memory, so progress will not be kept");
    }
}

Prefs::~Prefs() {
    try {
        if (!finished_) finish();
        else if (!pending_.empty()) flush(0);   // written after the game's own last word, at teardown
    } catch (const std::exception&) {
        // Nothing may leave a destructor; the changes were named in the log if it got that far.
    }
    closeConnection();
}

void Prefs::closeConnection() {
    sqlite3_finalize(get_);
    sqlite3_finalize(set_);
    get_ = nullptr;
    set_ = nullptr;
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void Prefs::adopt(sqlite3* db, sqlite3_stmt* get, sqlite3_stmt* set, const std::string& path, Mode mode) {
    closeConnection();
    db_ = db;
    get_ = get;
    set_ = set;
    // From here on nothing waits on a lock unless a leaving point asks for it.
    sqlite3_busy_timeout(db_, 0);
    mode_ = mode;
    path_ = path;
    loadKnown();
}

// Remembers what the file holds, so that a read the file refuses later (another program holding it
// exclusively) still answers with the stored value instead of 0.
void Prefs::loadKnown() {
    known_.clear();
    if (get_ == nullptr) return;
    Statement q;
    int rc = sqlite3_prepare_v2(db_, kAll, -1, &q.stmt, nullptr);
    if (rc != SQLITE_OK) return;
    while (sqlite3_step(q.stmt) == SQLITE_ROW) {
        int value = 0;
        if (readValue(q.stmt, 1, value)) known_[columnText(q.stmt, 0)] = value;
    }
}

// Opens the store at path for writing, moving a bad file aside and starting a fresh one in its
// place; when it cannot be written, opens it for reading. False when no file can be had at all
// (the store then lives in memory); the reason is in the log.
bool Prefs::openAt(const std::string& path) {
    Connection c;
    Check check = openFile(path, c, Access::Write, kOpenWaitMs);
    if (check.verdict == Verdict::NotAStore) {
        std::string why;
        std::string moved = moveAside(path, why);
        if (moved.empty()) {
            log::error("settings: " + path + " is not a valid settings store (" + check.why + ") and " + why +
                       "; keeping settings in memory, so progress will not be kept");
            return false;
        }
        movedAsideTo_ = moved;
        log::warning("settings: " + path + " is not a valid settings store (" + check.why + "); moved it aside to " +
                     moved + " and started with empty settings");
        check = openFile(path, c, Access::Write, kOpenWaitMs);
    }
    if (check.verdict == Verdict::Usable) {
        adopt(c.db, c.get, c.set, path, Mode::Writable);
        return true;
    }
    return openReadOnly(path, check.why, passes(check.code));
}

// The file cannot be written (why): read the progress it holds, and keep changes in memory.
bool Prefs::openReadOnly(const std::string& path, const std::string& why, bool transient) {
    std::error_code ec;
    bool present = fs::exists(fs::symlink_status(path, ec));
    Connection c;
    Check check = present ? openFile(path, c, Access::Read, kOpenWaitMs) : unavailable("", SQLITE_CANTOPEN);
    // Only a file nobody can be writing may be read as unchanging; a locked one may be mid-write.
    // A full disk that has no room for a WAL store's index file lets no reader in either: then what
    // the file holds is read once, as it is now, and reads answer from that until it can be written.
    bool snapshot = false;
    if (present && check.verdict != Verdict::Usable && !isLockCode(check.code)) {
        snapshot = transient;
        check = openFile(path, c, Access::ReadImmutable, kOpenWaitMs);
    }
    if (check.verdict != Verdict::Usable) {
        log::error("settings: cannot use " + path + " (" + why + "); keeping settings in memory, so progress will not be kept");
        return false;
    }
    adopt(c.db, c.get, nullptr, path, Mode::ReadOnly);
    if (snapshot) closeConnection();   // known_ holds what the file held
    canBecomeWritable_ = transient;
    if (transient) {
        faultWhy_ = why;
        log::warning("settings: cannot write " + path + " just now (" + why +
                     "); reading the stored progress from it and keeping changes in memory until it can be written");
    } else {
        log::warning("settings: cannot write " + path + " (" + why +
                     "); reading the stored progress from it, but changes made in this run will not be kept");
    }
    return true;
}

// A read-only store whose fault may have passed: try to open it for writing again.
bool Prefs::tryToBecomeWritable(int waitMs) {
    Connection c;
    Check check = openFile(path_, c, Access::Write, waitMs);
    if (check.verdict != Verdict::Usable) {
        faultWhy_ = check.why;
        return false;
    }
    adopt(c.db, c.get, c.set, path_, Mode::Writable);
    canBecomeWritable_ = false;
    log::info("settings: " + path_ + " can be written now");
    return true;
}

// --- reads

// The value in the file, or the last value seen there when the file refuses the read.
int Prefs::readStored(const std::string& key, int defaultValue, bool& found) const {
    found = false;
    if (get_ == nullptr) {   // no table, or a file read once at start
        auto last = known_.find(key);
        found = last != known_.end();
        return found ? last->second : defaultValue;
    }
    int result = defaultValue;
    sqlite3_reset(get_);
    int rc = sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) rc = sqlite3_step(get_);
    if (rc == SQLITE_ROW) {
        found = true;
        if (readValue(get_, 0, result)) {
            known_[key] = result;
        } else {
            log::warning("settings: " + keyText(key) + " does not hold a 32-bit integer; reading it as " +
                         std::to_string(defaultValue));
            result = defaultValue;
        }
    } else if (rc == SQLITE_DONE) {
        known_.erase(key);
    } else {
        auto last = known_.find(key);
        found = last != known_.end();
        if (found) result = last->second;
        if (readFaultsLogged_.insert(rc).second)
            log::error("settings: cannot read " + keyText(key) + " from " + path_ + ": " + describe(db_, rc) +
                       "; using the values read earlier in this run");
    }
    sqlite3_reset(get_);
    sqlite3_clear_bindings(get_);
    return result;
}

int Prefs::getInt(const std::string& key, int defaultValue) const {
    auto kept = pending_.find(key);
    if (kept != pending_.end()) return kept->second;
    bool found = false;
    return readStored(key, defaultValue, found);
}

bool Prefs::hasKey(const std::string& key) const {
    if (pending_.count(key)) return true;
    bool found = false;
    readStored(key, 0, found);
    return found;
}

std::vector<std::pair<std::string, int>> Prefs::all() const {
    std::map<std::string, int> merged;
    bool fromFile = false;   // else what was seen in the file (nothing for a file without a table)
    if (get_ != nullptr) {
        Statement q;
        int rc = sqlite3_prepare_v2(db_, kAll, -1, &q.stmt, nullptr);
        if (rc == SQLITE_OK) {
            while ((rc = sqlite3_step(q.stmt)) == SQLITE_ROW) {
                std::string key = columnText(q.stmt, 0);
                int value = 0;
                if (readValue(q.stmt, 1, value))
                    merged[std::move(key)] = value;
                else
                    log::warning("settings: " + keyText(key) + " does not hold a 32-bit integer; leaving it out");
            }
        }
        if (rc == SQLITE_DONE) {
            fromFile = true;
            known_ = merged;
        } else if (readFaultsLogged_.insert(rc).second) {
            log::error("settings: cannot list the settings in " + path_ + ": " + describe(db_, rc) +
                       "; using the values read earlier in this run");
        }
    }
    if (!fromFile) merged = known_;
    for (const auto& [key, value] : pending_) merged[key] = value;
    return {merged.begin(), merged.end()};
}

// --- writes and the changes kept in memory

void Prefs::setInt(const std::string& key, int value) {
    pending_[key] = value;
    // While an earlier change waits, this one waits with it for the next try.
    bool onDisk = mode_ == Mode::Writable && faultWhy_.empty() && writePending(0, false);
    if (onWrite) onWrite(Write{key, value, onDisk, false});
}

// Writes every pending change in one transaction, waiting at most waitMs for a lock. late: the
// changes were kept in memory before, so each is reported as written now.
bool Prefs::writePending(int waitMs, bool late) {
    if (pending_.empty()) return true;
    if (mode_ == Mode::ReadOnly && !(canBecomeWritable_ && tryToBecomeWritable(waitMs))) return false;
    if (mode_ != Mode::Writable) return false;

    sqlite3_busy_timeout(db_, waitMs);
    int rc = SQLITE_OK;
    const bool many = pending_.size() > 1;
    if (many) rc = exec(db_, kBegin);
    for (auto it = pending_.begin(); rc == SQLITE_OK && it != pending_.end(); ++it) {
        rc = upsert(set_, it->first, it->second);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (many && rc == SQLITE_OK) rc = exec(db_, kCommit);
    if (rc != SQLITE_OK && sqlite3_get_autocommit(db_) == 0) exec(db_, kRollback);
    sqlite3_busy_timeout(db_, 0);

    if (rc != SQLITE_OK) {
        noteFault(rc, describe(db_, rc));
        return false;
    }
    if (!faultWhy_.empty())
        log::info("settings: wrote the " + std::to_string(pending_.size()) + " change" + (pending_.size() == 1 ? "" : "s") +
                  " kept in memory to " + path_);
    browser::persistFiles();   // in the browser the file is kept once it is copied to the page's storage
    std::map<std::string, int> written = std::move(pending_);
    pending_.clear();
    faultWhy_.clear();
    retryPause_ = 0;
    for (const auto& [key, value] : written) {
        known_[key] = value;
        if (late && onWrite) onWrite(Write{key, value, true, true});
    }
    return true;
}

// A write failed: keep the changes, and tell the log the first time this kind of fault happens.
void Prefs::noteFault(int code, const std::string& why) {
    faultWhy_ = why;
    if (faultsLogged_.insert(code & 0xff).second)
        log::warning("settings: cannot write to " + path_ + " just now (" + why +
                     "); keeping the changes in memory and trying again without holding up the game");
}

void Prefs::retry(double now) {
    if (pending_.empty() || mode_ == Mode::Memory) return;
    if (mode_ == Mode::ReadOnly && !canBecomeWritable_) return;
    if (retryPause_ == 0) {   // a fresh fault: the first try after a short pause
        retryPause_ = kFirstRetryPause;
        nextRetry_ = now + retryPause_;
        return;
    }
    if (now < nextRetry_) return;
    if (writePending(0, true)) return;
    retryPause_ = std::min(retryPause_ * 2, kLongestRetryPause);
    nextRetry_ = now + retryPause_;
}

bool Prefs::flush(int waitMs) {
    if (mode_ == Mode::Memory) return true;
    return writePending(waitMs, true);
}

void Prefs::finish() {
    if (finished_) return;
    finished_ = true;
    if (flush(kQuitWaitMs)) return;
    // A read-only store said at start that its changes would not be kept; everyone else says it now.
    if (mode_ == Mode::ReadOnly && !canBecomeWritable_) return;
    std::string list;
    std::size_t n = 0;
    for (const auto& [key, value] : pending_) {
        if (n++ == kLostListed) { list += ", ..."; break; }
        list += (list.empty() ? "" : ", ") + keyText(key) + " = " + std::to_string(value);
    }
    log::error("settings: " + std::to_string(pending_.size()) + " change" + (pending_.size() == 1 ? "" : "s") +
               " could not be written to " + where(path_) + " (" + faultWhy_ + ") and " +
               (pending_.size() == 1 ? "is" : "are") + " lost: " + list);
}

// --- the default location

std::string Prefs::defaultPath() {
    // Relative values are ignored, as the XDG base directory rules ask.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return (fs::path(xdg) / "kestrava" / "prefs.db").string();
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return (fs::path(home) / ".local" / "share" / "kestrava" / "prefs.db").string();
    return "./kestrava-prefs.db";
}

}  // namespace engine
