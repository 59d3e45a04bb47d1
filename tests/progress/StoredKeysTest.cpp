// The one table of stored keys: names, defaults, the maintainers' copy, and counter updates.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>

#include "engine/prefs/Prefs.h"
#include "progress/StoredKeys.h"
#include "TestPaths.h"

namespace {
namespace stored_keys_test {

namespace {

// Holds the key table in code against two other lists, the set of names spelled out here and the
// Markdown table in the docs, then checks the counter update on its own. A key that is added,
// renamed or removed therefore has to change in all three places at once. The tests share no
// state.
TEST(StoredKeys, EveryKeyOnceWithDefaultZero) {
    std::set<std::string> seen;
    for (const auto& k : StoredKeys::all()) {
        // The second member is false when the key was already in the set, which a plain comparison
        // of sets would hide.
        EXPECT_TRUE(seen.insert(k.key).second) << "listed twice: " << k.key;
        EXPECT_EQ(k.defaultValue, 0) << k.key;
        EXPECT_NE(std::string(k.meaning), "") << k.key;
    }
    const std::set<std::string> expected = {
        "currentFighter", "invertPitch", "bestXpCount", "helicopterCount", "f117Count", "f17Count", "s37Count",
        "destroy20Enemies", "killedWithMachineGun", "SHOW_ADS", "fly300", "copterCount", "hunterCount",
        "fly750", "skyAngleCount", "skyKongCount", "fly1500"};
    EXPECT_EQ(seen, expected);
}

TEST(StoredKeys, TheMaintainersTableListsEveryKeyWithItsDefault) {
    std::ifstream in(std::string(testpaths::testDir()) + "/../docs/stored-keys.md");
    ASSERT_TRUE(in) << "docs/stored-keys.md is missing";
    std::stringstream text;
    text << in.rdbuf();
    std::set<std::string> documented;
    std::string line;
    // Only lines that begin with a pipe, a space and a backtick are key rows. Headings, prose and
    // the table's header are skipped.
    while (std::getline(text, line)) {
        // Table rows: | `key` | default | ...
        if (line.rfind("| `", 0) != 0) continue;
        // In "| `fly300` | 0 |" the closing backtick is at 9, so the key is the 6 characters from
        // 3. The pipes at 11 and 15 then enclose the default, " 0 ".
        std::size_t end = line.find('`', 3);
        ASSERT_NE(end, std::string::npos) << line;
        std::string key = line.substr(3, end - 3);
        std::size_t cell = line.find('|', end);
        std::size_t next = line.find('|', cell + 1);
        ASSERT_NE(next, std::string::npos) << line;
        std::string def = line.substr(cell + 1, next - cell - 1);
        EXPECT_NE(def.find('0'), std::string::npos) << "default of " << key << " should read 0: " << line;
        documented.insert(key);
    }
    std::set<std::string> inCode;
    for (const auto& k : StoredKeys::all()) inCode.insert(k.key);
    // Set equality works both ways: it catches an undocumented key and a documented one that no
    // longer exists.
    EXPECT_EQ(documented, inCode);
}

TEST(StoredKeys, CountersAddOneToWhatIsStored) {
    engine::Prefs prefs(":memory:");
    struct Case { int before; int after; };   // before -1: absent
    // The top of the range saturates: max - 1 goes to max, and max stays there instead of
    // overflowing.
    const Case cases[] = {{-1, 1}, {0, 1}, {1, 2}, {19, 20}, {-3, -2},
                          {std::numeric_limits<int>::max() - 1, std::numeric_limits<int>::max()},
                          {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()}};
    int n = 0;
    for (const auto& c : cases) {
        // A new key per case, so that no case starts from the result of the one before.
        std::string key = "counter" + std::to_string(n++);
        if (c.before != -1) prefs.setInt(key, c.before);
        EXPECT_EQ(StoredKeys::increment(prefs, key), c.after) << "from " << c.before;
        EXPECT_EQ(prefs.getInt(key, 0), c.after);
    }
}

}  // namespace

}  // namespace stored_keys_test
}  // namespace
