// Any text as an input script: it is read, and a script that is taken and short is played over the
// fixture's probe scene. Faults: an exception out of reading or playing, a refusal that does not name
// its line, an exit code other than 0, 2 or 3.
#include <algorithm>
#include <sstream>

#include "FuzzTargets.h"
#include "app/InputScript.h"
#include "app/Runner.h"
#include "engine/core/Json.h"
#include "TestPaths.h"

namespace fuzz {
namespace {

constexpr std::size_t kLongestMessage = 4096;
constexpr long kLastFramePlayed = 120;
constexpr std::size_t kMostLinesPlayed = 400;

}  // namespace

std::string inputScript(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    kestrava::InputScript script;
    std::string error;
    bool taken = false;
    try {
        taken = script.parse(text, "fuzz.jsonl", error);
    } catch (const std::exception& e) {
        return std::string("reading the script threw: ") + e.what();
    }
    if (!taken) {
        if (error.rfind("fuzz.jsonl:", 0) != 0) return "a refusal that does not name its line: " + engine::excerpt(error);
        if (error.size() > kLongestMessage) return "a refusal of " + std::to_string(error.size()) + " bytes";
        return "";
    }

    long last = 0;
    for (const kestrava::ScriptLine& line : script.lines()) last = std::max(last, line.frame);
    if (last > kLastFramePlayed || script.lines().size() > kMostLinesPlayed) return "";   // long scripts are only read

    kestrava::RunOptions o;
    o.headless = true;
    o.dataDir = std::string(testpaths::testDir()) + "/app/fixtures/data";
    o.scene = "Probe";
    o.frames = last + 2;
    o.prefsPath = ":memory:";
    o.quiet = true;
    o.hasInputText = true;
    o.inputText = text;
    o.inputLabel = "fuzz.jsonl";
    std::ostringstream out, err;
    int code = -1;
    try {
        kestrava::Runner runner(o);
        runner.setStreams(out, err);
        code = runner.run();
    } catch (const std::exception& e) {
        return std::string("the run threw: ") + e.what();
    }
    if (code != kestrava::kExitOk && code != kestrava::kExitUsage && code != kestrava::kExitData)
        return "the run ended with exit code " + std::to_string(code) + ": " + engine::excerpt(err.str());
    if (code == kestrava::kExitUsage && err.str().rfind("fuzz.jsonl:", 0) != 0 && err.str().rfind("kestrava: ", 0) != 0)
        return "exit 2 without the line: " + engine::excerpt(err.str());
    if (err.str().size() > 4 * kLongestMessage) return "standard error of " + std::to_string(err.str().size()) + " bytes";
    return "";
}

}  // namespace fuzz
