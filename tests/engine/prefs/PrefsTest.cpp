/*
 * Exercises the settings store through its public calls, and looks at the disk with separate
 * SQLite connections and raw file reads. Most tests build a Prefs on the fixture's scratch file,
 * write ints by key, and read them back through the same object or through a second one opened
 * once the first has closed. A store that opens reports its file in path(), while one that falls
 * back to memory reports an empty path. When the file itself is bad, it is renamed and
 * movedAsideTo() gives the new name. The fixture's caught log lines show whether such an event
 * raised one warning, one error or nothing. The last test swaps environment variables to check the
 * default location.
 */
#include "PrefsTestSupport.h"

#include <climits>
#include <optional>

namespace {
namespace prefs_basics_test {

using namespace prefs_test;

namespace {

TEST_F(PrefsTest, AbsentKeysReadAsTheDefault) {
    Prefs prefs(file());
    EXPECT_EQ(prefs.getInt("bestXpCount"), 0);
    EXPECT_EQ(prefs.getInt("bestXpCount", 7), 7);
    EXPECT_FALSE(prefs.hasKey("bestXpCount"));
    EXPECT_TRUE(prefs.all().empty());

    prefs.setInt("bestXpCount", 0);
    EXPECT_TRUE(prefs.hasKey("bestXpCount"));
    EXPECT_EQ(prefs.getInt("bestXpCount", 7), 0) << "a stored 0 is not an absent key";
    // One letter short of the stored key, so a lookup that matched on a prefix would fail here.
    EXPECT_FALSE(prefs.hasKey("bestXpCoun"));
}

TEST_F(PrefsTest, ValuesRoundTripAndSurviveReopening) {
    // The ends of the int range and their neighbours would expose a value that was narrowed,
    // clamped or given the wrong sign on its way to disk and back.
    const std::vector<int> values = {0, 1, -1, 42, -123456, 1 << 30, INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1};
    {
        // The inner scope closes the store, so the checks below read what reached the file and not
        // the state of a live object.
        Prefs prefs(file());
        for (size_t i = 0; i < values.size(); ++i) {
            std::string key = "k" + std::to_string(i);
            prefs.setInt(key, values[i]);
            // The default of 99 is not among the values, so a missing row cannot pass for a stored
            // one.
            EXPECT_EQ(prefs.getInt(key, 99), values[i]) << key;
        }
    }
    Prefs reopened(file());
    EXPECT_EQ(reopened.path(), file());
    EXPECT_EQ(reopened.movedAsideTo(), "");
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(reopened.getInt("k" + std::to_string(i), 99), values[i]) << "k" << i;
    // Ten values went in under ten keys, so ten entries must come out, with no extra row left by
    // the store itself.
    EXPECT_EQ(reopened.all().size(), values.size());
}

TEST_F(PrefsTest, OverwriteKeepsOneEntryWithTheLastValue) {
    Prefs prefs(file());
    prefs.setInt("currentFighter", 1);
    prefs.setInt("currentFighter", 2);
    prefs.setInt("currentFighter", -5);
    EXPECT_EQ(prefs.getInt("currentFighter"), -5);
    // Reading one key would not reveal a stale second row, but comparing the whole list does.
    EXPECT_EQ(prefs.all(), (Entries{{"currentFighter", -5}}));
}

TEST_F(PrefsTest, KeysAreDataNotSql) {
    // Quotes and SQL fragments test that keys are bound and not pasted into statements. The
    // wildcards, "ab" beside "AB", and the empty key test exact matching. The explicit length of
    // 10 keeps the zero byte and the text after it inside the string.
    const std::vector<std::string> keys = {
        "it's",
        "\"quoted\"",
        "'); DROP TABLE settings; --",
        "x' OR '1'='1",
        "key with spaces",
        "",
        "%",
        "_",
        "a%",
        "ab",
        "AB",
        "Ünïcødé ключ",
        std::string("nul\0inside", 10),
        std::string("nul"),
    };
    {
        Prefs prefs(file());
        // All keys are written before any is read, so two keys treated as one would show up. "ab"
        // holds 109 and "AB" 110, and if keys were cut at a zero byte, "nul" with 113 would
        // overwrite the 112 of the key before it.
        for (size_t i = 0; i < keys.size(); ++i) prefs.setInt(keys[i], static_cast<int>(i) + 100);
        for (size_t i = 0; i < keys.size(); ++i)
            EXPECT_EQ(prefs.getInt(keys[i]), static_cast<int>(i) + 100) << "key #" << i;
    }
    Prefs reopened(file());
    EXPECT_EQ(reopened.movedAsideTo(), "") << "the table must survive the odd keys";
    auto entries = reopened.all();
    ASSERT_EQ(entries.size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        // Entries come back in the store's own order, not the order of the list above, so each key
        // is searched for.
        auto found = std::find_if(entries.begin(), entries.end(), [&](auto& e) { return e.first == keys[i]; });
        ASSERT_NE(found, entries.end()) << "key #" << i;
        EXPECT_EQ(found->second, static_cast<int>(i) + 100) << "key #" << i;
    }
}

TEST_F(PrefsTest, AllIsSortedByKey) {
    Prefs prefs(file());
    // The expected order is that of std::string, byte by byte: "SHOW_ADS" and "Zed" come before
    // "a" because capitals sort first, and "f117Count" before "f17Count" because '1' is less than
    // '7'. A case-blind or numeric order would fail.
    Entries written = {{"s37Count", 3}, {"SHOW_ADS", 1}, {"bestXpCount", 900}, {"f17Count", 2},
                       {"f117Count", 4}, {"a", -1}, {"Zed", 0}, {"destroy20Enemies", 20}};
    for (auto& [key, value] : written) prefs.setInt(key, value);
    Entries expected = written;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(prefs.all(), expected);
}

TEST_F(PrefsTest, MemoryStoreWorksAndIsPrivate) {
    Prefs a(":memory:");
    Prefs b(":memory:");
    EXPECT_EQ(a.path(), "");
    EXPECT_EQ(a.movedAsideTo(), "");
    a.setInt("fly300", 1);
    EXPECT_EQ(a.getInt("fly300"), 1);
    EXPECT_EQ(a.all(), (Entries{{"fly300", 1}}));
    EXPECT_EQ(b.getInt("fly300"), 0);
    // The special name must not be taken as a file name in the working directory.
    EXPECT_FALSE(fs::exists(":memory:"));
    EXPECT_TRUE(logged(Level::Error).empty());
}

TEST_F(PrefsTest, OnWriteFollowsEachCommittedWrite) {
    Prefs prefs(file());
    std::vector<std::pair<std::string, int>> seen;
    std::vector<int> readInside;
    prefs.onWrite = [&](const Prefs::Write& w) {
        EXPECT_TRUE(w.onDisk) << w.key;
        EXPECT_FALSE(w.late) << w.key;
        seen.emplace_back(w.key, w.value);
        // Reading from inside the callback shows that the store can be used there. A -999 in the
        // list would mean the callback ran before the value could be read.
        readInside.push_back(prefs.getInt(w.key, -999));
    };
    prefs.setInt("helicopterCount", 1);
    prefs.setInt("helicopterCount", 2);
    prefs.setInt("SHOW_ADS", 1);
    EXPECT_EQ(seen, (Entries{{"helicopterCount", 1}, {"helicopterCount", 2}, {"SHOW_ADS", 1}}));
    EXPECT_EQ(readInside, (std::vector<int>{1, 2, 1})) << "the value is stored before the callback";
}

TEST_F(PrefsTest, TwoStoresOnOneFileSeeEachOthersWrites) {
    // Both stores stay open together, so each read has to fetch the other's latest write and not a
    // value remembered from before.
    Prefs a(file());
    Prefs b(file());
    a.setInt("f17Count", 5);
    EXPECT_EQ(b.getInt("f17Count"), 5);
    b.setInt("f17Count", 6);
    EXPECT_EQ(a.getInt("f17Count"), 6);
    EXPECT_EQ(b.movedAsideTo(), "");
    EXPECT_TRUE(logged(Level::Warning).empty());
    EXPECT_TRUE(logged(Level::Error).empty());
}

TEST_F(PrefsTest, FileStoreUsesWalAndCreatesParentFolders) {
    std::string nested = (dir_ / "a" / "b" / "c" / "prefs.db").string();
    {
        // The store is closed before journalMode opens its own connection. WAL mode is recorded in
        // the database file, so a later connection still reports it.
        Prefs prefs(nested);
        EXPECT_EQ(prefs.path(), nested);
        prefs.setInt("copterCount", 40);
    }
    EXPECT_TRUE(fs::is_regular_file(nested));
    EXPECT_EQ(journalMode(nested), "wal");
}

TEST_F(PrefsTest, StoreWrittenByAnotherToolIsAccepted) {
    // This is the table shape the store takes as its own: a text primary key and an integer value
    // that may not be null. Several bad-file cases below differ from it in one detail.
    runSql(file(),
           "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
           "INSERT INTO settings VALUES('fly750', 1), ('skyKongCount', 41);");
    Prefs prefs(file());
    EXPECT_EQ(prefs.movedAsideTo(), "");
    EXPECT_EQ(prefs.getInt("fly750"), 1);
    EXPECT_EQ(prefs.getInt("skyKongCount"), 41);
}

TEST_F(PrefsTest, EmptyFileBecomesAStore) {
    // A file of zero bytes is a valid empty database to SQLite, so it is filled in place. With a
    // leftover log beside it the outcome differs, as a later test shows.
    writeBytes(file(), "");
    Prefs prefs(file());
    EXPECT_EQ(prefs.movedAsideTo(), "");
    EXPECT_EQ(prefs.path(), file());
    prefs.setInt("x", 1);
    EXPECT_EQ(prefs.getInt("x"), 1);
}

// One unusable file, made either from raw bytes or by running SQL. The sql pointer must not be
// null, since its first character picks the way; raw-byte cases pass "".
struct BadFileCase {
    const char* name;
    std::string bytes;  // written as the file's contents when sql is empty
    const char* sql;    // otherwise run on a fresh SQLite file
};

class PrefsBadFileTest : public PrefsTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(PrefsBadFileTest, IsMovedAsideIntactAndAFreshStoreStarts) {
    const BadFileCase& c = GetParam();
    if (c.sql[0] != '\0')
        runSql(file(), c.sql);
    else
        writeBytes(file(), c.bytes);
    // Read back from disk because SQLite decides the bytes of the files made by SQL.
    const std::string original = readBytes(file());

    // Declared outside the scope so the renamed file can be checked again after the fresh store
    // has closed.
    std::string moved;
    {
        Prefs prefs(file());
        moved = prefs.movedAsideTo();
        ASSERT_FALSE(moved.empty());
        // rfind with position 0 can only match at the start, so this is a prefix test; what
        // follows ".bad-" is left open.
        EXPECT_EQ(moved.rfind(file() + ".bad-", 0), 0u) << moved;
        EXPECT_EQ(readBytes(moved), original) << "the old bytes are kept as they were";

        auto warnings = logged(Level::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(file()), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(moved), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("not a valid settings store"), std::string::npos) << warnings[0];
        EXPECT_TRUE(logged(Level::Error).empty());

        EXPECT_EQ(prefs.path(), file());
        EXPECT_TRUE(prefs.all().empty());
        prefs.setInt("bestXpCount", 250);
    }
    // The fresh store is a real file at the original place.
    Prefs reopened(file());
    EXPECT_EQ(reopened.movedAsideTo(), "");
    EXPECT_EQ(reopened.all(), (Entries{{"bestXpCount", 250}}));
    // Writing to, closing and reopening the fresh store must not have touched the renamed file.
    EXPECT_EQ(readBytes(moved), original);
}

// The first four cases are not usable databases, and the other six are sound SQLite files whose
// contents are not the expected table. The length of 16 keeps the header's closing zero byte, so
// that case gets past a check of the header alone. The names become part of the test names, so
// they must be unique and use only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, PrefsBadFileTest,
    ::testing::Values(
        BadFileCase{"RandomBytes", randomBytes(5000, 7), ""},
        BadFileCase{"Text", "currentFighter=2\nbestXpCount=900\n", ""},
        BadFileCase{"TwoBytes", "hi", ""},
        BadFileCase{"SqliteHeaderThenJunk", std::string("SQLite format 3\0", 16) + randomBytes(200, 3), ""},
        BadFileCase{"OtherTable", "", "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);"},
        BadFileCase{"ValueAsText", "", "CREATE TABLE settings(key TEXT PRIMARY KEY, value TEXT NOT NULL);"},
        BadFileCase{"NoConstraints", "", "CREATE TABLE settings(key, value);"},
        BadFileCase{"NullableValue", "", "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER);"},
        BadFileCase{"ExtraColumn", "",
                    "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL, note TEXT);"},
        BadFileCase{"SettingsIsAView", "", "CREATE TABLE t(key TEXT, value INTEGER); CREATE VIEW settings AS SELECT * FROM t;"}),
    [](const ::testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

TEST_F(PrefsTest, CorruptStoreIsMovedAside) {
    {
        Prefs prefs(file());
        // Enough rows to spread the table over several pages, so there is a page after the first
        // to damage.
        for (int i = 0; i < 300; ++i) prefs.setInt("key" + std::to_string(i), i);
    }
    ASSERT_EQ(journalMode(file()), "wal");
    // With no log left, the main file holds all the data, and no good copy of the damaged page can
    // be read from a log.
    ASSERT_FALSE(fs::exists(file() + "-wal")) << "closing should have checkpointed the log";
    std::string bytes = readBytes(file());
    ASSERT_GE(bytes.size(), 3 * 4096u);
    // Offset 4096 leaves the first page with its header and schema intact, so the file still opens
    // as SQLite and the damage has to be found deeper in. The length stays the same.
    bytes.replace(4096, 4096, randomBytes(4096, 11));  // the second page: table data
    writeBytes(file(), bytes);

    Prefs prefs(file());
    ASSERT_FALSE(prefs.movedAsideTo().empty());
    EXPECT_EQ(readBytes(prefs.movedAsideTo()), bytes);
    EXPECT_EQ(logged(Level::Warning).size(), 1u);
    EXPECT_TRUE(prefs.all().empty());
}

TEST_F(PrefsTest, CompanionFilesTravelWithTheBadFile) {
    writeBytes(file(), "not a database at all");
    writeBytes(file() + "-wal", "old log");
    writeBytes(file() + "-shm", "old index");
    Prefs prefs(file());
    const std::string moved = prefs.movedAsideTo();
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(readBytes(moved + "-wal"), "old log");
    EXPECT_EQ(readBytes(moved + "-shm"), "old index");
    // The fresh store may have a log of its own by now. A missing file reads as "" and passes too;
    // only the old content is ruled out.
    EXPECT_NE(readBytes(file() + "-wal"), "old log");
    prefs.setInt("s37Count", 1);
    EXPECT_EQ(prefs.getInt("s37Count"), 1);
}

TEST_F(PrefsTest, EmptyFileWithALeftoverLogIsMovedAsideWithIt) {
    writeBytes(file(), "");
    const std::string log = randomBytes(600, 5);
    // The log is what makes the difference: an empty file alone is accepted, but here the pair is
    // kept together under the new name.
    writeBytes(file() + "-wal", log);
    Prefs prefs(file());
    const std::string moved = prefs.movedAsideTo();
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(readBytes(moved), "");
    EXPECT_EQ(readBytes(moved + "-wal"), log);
    EXPECT_EQ(prefs.path(), file());
}

TEST_F(PrefsTest, SecondBadFileDoesNotOverwriteTheFirst) {
    writeBytes(file(), "first bad file");
    // The temporary store closes at the end of this statement, before its files are removed.
    std::string first = Prefs(file()).movedAsideTo();
    // Clears away the fresh store and its companions, so the second bad file stands alone at the
    // same path.
    fs::remove(file());
    fs::remove(file() + "-wal");
    fs::remove(file() + "-shm");
    writeBytes(file(), "second bad file");
    std::string second = Prefs(file()).movedAsideTo();

    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(readBytes(first), "first bad file");
    EXPECT_EQ(readBytes(second), "second bad file");
}

TEST_F(PrefsTest, UnusableFolderFallsBackToMemory) {
    // A plain file where the folder should be: no folder can be made, even by root.
    writeBytes(file("blocker"), "x");
    std::string path = (dir_ / "blocker" / "prefs.db").string();
    Prefs prefs(path);
    // An empty path is how the store tells that it runs in memory.
    EXPECT_EQ(prefs.path(), "");
    EXPECT_EQ(prefs.movedAsideTo(), "");
    auto errors = logged(Level::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("progress will not be kept"), std::string::npos) << errors[0];
    prefs.setInt("f117Count", 3);
    EXPECT_EQ(prefs.getInt("f117Count"), 3);
    EXPECT_EQ(readBytes(file("blocker")), "x");
}

TEST_F(PrefsTest, DirectoryInThePlaceOfTheFileIsLeftAlone) {
    fs::create_directories(dir_ / "prefs.db");
    Prefs prefs(file());
    EXPECT_EQ(prefs.path(), "");
    EXPECT_EQ(prefs.movedAsideTo(), "");
    // Unlike a bad file, a directory is not renamed; the store only logs an error and uses memory.
    EXPECT_TRUE(fs::is_directory(file()));
    EXPECT_EQ(logged(Level::Error).size(), 1u);
}

TEST_F(PrefsTest, LockedStoreIsNotMistakenForABadOne) {
    Prefs(file()).setInt("fly1500", 1);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &holder), SQLITE_OK);
    // In WAL mode BEGIN EXCLUSIVE alone still lets others read. The exclusive locking mode is what
    // shuts out the store opened next.
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
              SQLITE_OK);

    Prefs blocked(file());
    EXPECT_EQ(blocked.movedAsideTo(), "");
    EXPECT_EQ(blocked.path(), "");
    EXPECT_EQ(logged(Level::Error).size(), 1u);

    // The lock has to go before the last check, which opens the same file and expects the old
    // value.
    sqlite3_exec(holder, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_TRUE(filesStartingWith("prefs.db.bad-").empty());
    EXPECT_EQ(Prefs(file()).getInt("fly1500"), 1);
}

TEST_F(PrefsTest, StoredValueOutsideTheIntRangeReadsAsTheDefault) {
    // 4294967296 is 2 to the 32nd, so its low 32 bits are all zero and a plain cast would give 0.
    // SQLite keeps 'abc' as text in an INTEGER column, because the type is only a preference
    // there.
    runSql(file(),
           "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
           "INSERT INTO settings VALUES('big', 4294967296), ('word', 'abc'), ('ok', 5);");
    Prefs prefs(file());
    EXPECT_EQ(prefs.getInt("big", -1), -1) << "must not wrap to 0";
    EXPECT_EQ(prefs.getInt("word", -1), -1);
    EXPECT_EQ(prefs.getInt("ok", -1), 5);
    // Entries that cannot be given as an int are left out of the list, not shown with a default.
    EXPECT_EQ(prefs.all(), (Entries{{"ok", 5}}));
    EXPECT_FALSE(logged(Level::Warning).empty());
}

// Sets or clears one environment variable for the life of the object.
class EnvOverride {
public:
    EnvOverride(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied before the change, since setenv may invalidate the pointer that
        // getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~EnvOverride() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* name_;
    // Empty means the variable was not set, which is different from being set to "".
    std::optional<std::string> old_;
};

TEST(PrefsDefaultPathTest, FollowsTheDataDirectoryRules) {
    struct Case {
        std::optional<std::string> xdg, home;
        std::string expected;
    };
    // An absolute XDG_DATA_HOME wins, even without HOME. An unset, empty or relative one is passed
    // over for HOME, and when HOME is unset or empty too, the file goes in the current folder.
    const std::vector<Case> cases = {
        {"/data/x", "/home/p", "/data/x/kestrava/prefs.db"},
        {"/data/x", std::nullopt, "/data/x/kestrava/prefs.db"},
        {"", "/home/p", "/home/p/.local/share/kestrava/prefs.db"},
        {std::nullopt, "/home/p", "/home/p/.local/share/kestrava/prefs.db"},
        {"relative/dir", "/home/p", "/home/p/.local/share/kestrava/prefs.db"},
        {std::nullopt, "", "./kestrava-prefs.db"},
        {std::nullopt, std::nullopt, "./kestrava-prefs.db"},
    };
    for (const Case& c : cases) {
        // Made inside the loop, so both variables are restored before the next case.
        EnvOverride xdg("XDG_DATA_HOME", c.xdg);
        EnvOverride home("HOME", c.home);
        EXPECT_EQ(Prefs::defaultPath(), c.expected)
            << "XDG_DATA_HOME=" << c.xdg.value_or("(unset)") << " HOME=" << c.home.value_or("(unset)");
    }
}

}  // namespace

}  // namespace prefs_basics_test
}  // namespace
