// Any bytes as a settings key: the store keeps and returns it, --dump-prefs can always write it, and
// the command line takes it exactly when it is UTF-8 text.
#include "FuzzTargets.h"
#include "app/CommandLine.h"
#include "engine/core/Json.h"
#include "engine/prefs/Prefs.h"

namespace fuzz {

std::string settingsKeys(const std::uint8_t* data, std::size_t size) {
    const std::string key(reinterpret_cast<const char*>(data), size);
    {
        engine::Prefs prefs(":memory:");
        prefs.setInt(key, 42);
        if (prefs.getInt(key, 0) != 42) return "the store lost the key";
        bool listed = false;
        for (const auto& [k, v] : prefs.all()) listed = listed || (k == key && v == 42);
        if (!listed) return "the store does not list the key";
    }

    std::string shown = engine::escapeInvalidUtf8(key);
    if (!engine::isValidUtf8(shown)) return "the escaped key is not UTF-8";
    if (engine::isValidUtf8(key) && shown != key) return "escaping changed a valid key";
    try {
        engine::Json dump = engine::Json::object();
        dump[shown] = 42;
        (void)dump.dump();
    } catch (const std::exception& e) {
        return std::string("the dump threw: ") + e.what();
    }

    // A command-line argument holds no NUL, and the value follows the first '='; the "=" form of the
    // option takes a key that starts with "--" too.
    if (key.find('\0') != std::string::npos || key.find('=') != std::string::npos) return "";
    std::string error;
    kestrava::RunOptions o = kestrava::parseOptions({"--set-pref=" + key + "=1"}, error);
    bool taken = error.empty();
    bool shouldTake = !key.empty() && engine::isValidUtf8(key);
    if (taken != shouldTake) return std::string("--set-pref ") + (taken ? "took" : "refused") + " '" + engine::excerpt(shown) + "': " + error;
    if (taken && (o.prefSets.size() != 1 || o.prefSets[0].first != key)) return "--set-pref read another key";
    if (!taken && error.size() > 1024) return "a refusal of " + std::to_string(error.size()) + " bytes";
    return "";
}

}  // namespace fuzz
