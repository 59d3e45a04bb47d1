// The built program: exit codes and messages, byte-identical traces, and the settings store across runs.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "RunnerTestSupport.h"
#include "TestNames.h"
#include "VirtualDisplay.h"
#include "engine/prefs/Prefs.h"

namespace {
namespace program_test {

using engine::Json;
using namespace runner_test;

namespace {

namespace fs = std::filesystem;

// Starts the built program with real command lines and judges it by what a user would see: exit
// code, standard output, standard error, the trace file and the settings store on disk. Code 2
// answers a bad command line, override or input script, code 3 answers bad data files. Refusals
// often carry a --set-pref option as bait, so that a store file found afterwards proves the
// program went too far before it stopped. The list built here starts with the mode flag, and the
// window suite relies on that place when it swaps the flag. Tests work in a TempDir, and those
// that need two runs to share a store pass the same folder twice.
std::vector<std::string> headless(const std::string& scene, const std::string& frames, const TempDir& dir) {
    return {"--headless", "--data", fixtureData(), "--scene", scene, "--frames", frames, "--prefs", dir.file("prefs.db")};
}

TEST(Program, PrintsItsVersion) {
    TempDir dir;
    BinaryResult r = runBinary({"--version"}, dir);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "kestrava 2.34\n");
}

TEST(Program, PrintsHelp) {
    TempDir dir;
    BinaryResult r = runBinary({"--help"}, dir);
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("usage: kestrava"), std::string::npos);
    EXPECT_NE(r.out.find("--watch SPEC"), std::string::npos);
}

// One refused command line. The label becomes part of the test's name, so it must be unique in its
// suite and hold only letters, digits and underscores, as GoogleTest requires.
struct BadCommand {
    const char* label;
    std::vector<std::string> args;
    const char* message;
};

class ProgramBadCommand : public ::testing::TestWithParam<BadCommand> {};

TEST_P(ProgramBadCommand, ExitsTwoWithTheReasonAndTheUsageLine) {
    TempDir dir;
    std::vector<std::string> args = GetParam().args;
    // The table writes "@DATA" where the fixture's folder belongs, and it is filled in here, on a
    // copy, because the parameter itself is const.
    for (std::string& a : args)
        if (a == "@DATA") a = fixtureData();
    // The store path is added after the case's own options, so the check at the end knows which
    // file must not exist.
    args.push_back("--prefs");
    args.push_back(dir.file("prefs.db"));
    BinaryResult r = runBinary(args, dir);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("usage: kestrava"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.file("prefs.db"))) << "a bad command line never touches the settings store";
}

// The unknownScene case also asks for a setting to be written. The scene name therefore has to be
// refused before that setting is stored, or the file check in the test body fails.
INSTANTIATE_TEST_SUITE_P(
    Commands, ProgramBadCommand,
    ::testing::Values(BadCommand{"unknownOption", {"--headless", "--fly"}, "kestrava: unknown option '--fly'"},
                      BadCommand{"badNumber", {"--headless", "--frames", "many"}, "--frames takes a whole number"},
                      BadCommand{"unknownScene", {"--headless", "--data", "@DATA", "--scene", "Nowhere", "--set-pref", "a=1"},
                                 "no scene named 'Nowhere'"},
                      BadCommand{"unknownField", {"--headless", "--watch", "Main Camera.Camera.fov"}, "Camera has no field 'fov'"},
                      BadCommand{"missingData", {"--headless", "--data", "/nonexistent/kestrava"}, "no data folder"}),
    [](const ::testing::TestParamInfo<BadCommand>& info) { return std::string(info.param.label); });

TEST(Program, ABadInputScriptLineExitsTwoNamingTheLine) {
    TempDir dir;
    std::string script = dir.write("steps.jsonl",
                                   "{\"frame\": 0, \"key\": \"Space\", \"down\": true}\n"
                                   "{\"frame\": 3, \"key\": \"Space\", \"down\": \"yes\"}\n");
    auto args = headless("Engine", "10", dir);
    args.insert(args.end(), {"--input", script, "--set-pref", "a=1"});
    BinaryResult r = runBinary(args, dir);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(script + ":2: a key line needs \"down\""), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.file("prefs.db")));
}

TEST(Program, AnUnknownObjectInAScriptExitsTwoWhenItsFrameComes) {
    TempDir dir;
    // The line is well formed, so only looking up the object can fail, and that happens when frame
    // 2 arrives. The run is already under way by then, which is why the store file is not checked
    // here, unlike for a malformed line.
    std::string script = dir.write("steps.jsonl", "{\"frame\": 2, \"tap\": \"Nobody\"}\n");
    auto args = headless("Engine", "10", dir);
    args.insert(args.end(), {"--input", script, "--trace", dir.file("trace.jsonl")});
    BinaryResult r = runBinary(args, dir);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(script + ":1: unknown object 'Nobody'"), std::string::npos) << r.err;
}

// A broken scene and the pieces its error message must contain. The pieces are searched for one by
// one, so the wording around them may change without breaking the tests.
struct BadData {
    const char* scene;
    std::vector<std::string> mentions;
};

class ProgramBadData : public ::testing::TestWithParam<BadData> {};

TEST_P(ProgramBadData, ExitsThreeNamingTheFileAndThePlace) {
    TempDir dir;
    auto args = headless(GetParam().scene, "10", dir);
    // Both options would leave a mark if they were carried out: --set-pref a store file,
    // --dump-prefs text on standard output. The checks below want neither.
    args.insert(args.end(), {"--set-pref", "a=1", "--dump-prefs"});
    BinaryResult r = runBinary(args, dir);
    EXPECT_EQ(r.code, 3);
    for (const std::string& m : GetParam().mentions) EXPECT_NE(r.err.find(m), std::string::npos) << m << " in: " << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(dir.file("prefs.db"))) << "bad data never touches the settings store";
}

// Shared by the headless and the window suite, so a scene added here is tested in both.
// "fieldOfVeiw" is the misspelt key the scene is expected to be refused for, and has to stay
// misspelt.
const BadData kBadData[] = {BadData{"BadField", {"scenes/BadField.json", "fieldOfVeiw", "Main Camera", "unknown field"}},
                             BadData{"Truncated", {"scenes/Truncated.json", "line 4", "not valid JSON"}}};

INSTANTIATE_TEST_SUITE_P(Scenes, ProgramBadData, ::testing::ValuesIn(kBadData),
                         testnames::by([](const BadData& c) { return std::string(c.scene); }));

// In a window the first scene is built on a thread while the window opens: bad data stops the start
// all the same, with the same message, and never reaches the settings store. (Suites that open a
// window are named *Window: the sanitizer run checks them without the leak check, as Mesa's driver
// keeps what it allocates.)
class ProgramBadDataWindow : public ::testing::TestWithParam<BadData> {};

TEST_P(ProgramBadDataWindow, ExitsThreeNamingTheFileAndThePlace) {
    std::string why;
    // Without a usable display the test is skipped with the reason, not failed. GTEST_SKIP returns
    // from the test body, so nothing after it runs.
    if (!testdisplay::ensure(why)) GTEST_SKIP() << why;
    TempDir dir;
    auto args = headless(GetParam().scene, "10", dir);
    // Relies on headless() putting the mode flag first. The flag is replaced and its size goes in
    // directly behind it, giving "--window 320x180 --vsync off --set-pref a=1 --data ...".
    // Inserted anywhere else, the size would be cut off from its flag.
    args[0] = "--window";
    args.insert(args.begin() + 1, {"320x180", "--vsync", "off", "--set-pref", "a=1"});
    BinaryResult r = runBinary(args, dir);
    EXPECT_EQ(r.code, 3);
    for (const std::string& m : GetParam().mentions) EXPECT_NE(r.err.find(m), std::string::npos) << m << " in: " << r.err;
    EXPECT_FALSE(fs::exists(dir.file("prefs.db"))) << "bad data never touches the settings store";
}

INSTANTIATE_TEST_SUITE_P(Scenes, ProgramBadDataWindow, ::testing::ValuesIn(kBadData),
                         testnames::by([](const BadData& c) { return std::string(c.scene); }));

// The scene built while the window opened is woken after the window's own lines, as it was loaded
// after them before: the window's log line, then the load, then the frames.
TEST(ProgramWindow, AStartTracesTheWindowThenTheSceneThenItsFrames) {
    std::string why;
    if (!testdisplay::ensure(why)) GTEST_SKIP() << why;
    TempDir dir;
    BinaryResult r = runBinary({"--window", "320x180", "--vsync", "off", "--data", fixtureData(), "--scene", "Engine", "--frames", "3",
                                "--prefs", ":memory:", "--trace", dir.file("t.jsonl"), "--trace-events", "all", "--quiet"},
                               dir);
    ASSERT_EQ(r.code, 0) << r.err;
    // Reduces the trace to a list of short labels so that one comparison checks the whole order.
    // Lines of other kinds are passed over, which lets --trace-events all add events without
    // upsetting the result.
    std::vector<std::string> order;
    std::istringstream lines(readFile(dir.file("t.jsonl")));
    for (std::string line; std::getline(lines, line);) {
        Json j = Json::parse(line);
        // rfind with position 0 is a prefix test: it matches only a log text that begins with
        // "window ". Load and sound lines carry a frame number as well, so a frame's own line is
        // recognised by its "watch" key.
        if (j.contains("log") && j["log"].get<std::string>().rfind("window ", 0) == 0) order.push_back("window");
        else if (j.contains("load")) order.push_back("load " + j["load"].get<std::string>());
        else if (j.contains("watch")) order.push_back("frame " + std::to_string(j["frame"].get<long>()));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"window", "load Engine", "frame 0", "frame 1", "frame 2"}));
}

TEST(Program, TheSameRunGivesTheSameTraceByteForByte) {
    TempDir dir;
    // The two runs differ in nothing but the trace path. The seed is fixed, and the store is in
    // memory, so no settings pass from the first run to the second.
    auto run = [&](const std::string& trace) {
        std::vector<std::string> args = {"--headless", "--frames", "240", "--seed", "7", "--prefs", ":memory:", "--trace", trace,
                                         "--trace-events", "all", "--watch", "**.Camera.transform.position", "Time.time",
                                         "#Camera", "--quiet"};
        return runBinary(args, dir);
    };
    BinaryResult a = run(dir.file("a.jsonl"));
    BinaryResult b = run(dir.file("b.jsonl"));
    ASSERT_EQ(a.code, 0) << a.err;
    ASSERT_EQ(b.code, 0) << b.err;
    std::string ta = readFile(dir.file("a.jsonl")), tb = readFile(dir.file("b.jsonl"));
    EXPECT_EQ(ta, tb);
    // Two traces cut short in the same way would also be equal. Finding frame 239, the last of 240
    // counted from 0, shows that the compared text covers the full run.
    EXPECT_NE(ta.find("{\"frame\":239,"), std::string::npos);
}

TEST(Program, SettingsWrittenInOneRunAreDumpedByTheNext) {
    TempDir dir;
    auto first = headless("Engine", "2", dir);
    // One --set-pref takes several key=value pairs. The negative number checks that a minus sign
    // inside a pair is read as part of the value.
    first.insert(first.end(), {"--set-pref", "volume=4", "best=-12"});
    BinaryResult a = runBinary(first, dir);
    ASSERT_EQ(a.code, 0) << a.err;
    // Standard output stays empty unless something such as --dump-prefs asks for it, so callers
    // can parse it as plain JSON.
    EXPECT_EQ(a.out, "");

    auto second = headless("Engine", "1", dir);
    second.push_back("--dump-prefs");
    BinaryResult b = runBinary(second, dir);
    ASSERT_EQ(b.code, 0) << b.err;
    // Both sides are parsed before they are compared, so spacing and key order in the dump do not
    // matter. The second run sets nothing itself: the values can only come from the store file.
    EXPECT_EQ(Json::parse(b.out), Json::parse(R"({"best": -12, "volume": 4})"));
}

TEST(Program, AGarbageSettingsFileIsMovedAsideAndTheRunGoesOn) {
    TempDir dir;
    std::string garbage = "these are not the settings you are looking for\n";
    dir.write("prefs.db", garbage);
    auto args = headless("Engine", "3", dir);
    args.insert(args.end(), {"--set-pref", "fresh=1", "--dump-prefs", "--trace", dir.file("trace.jsonl")});
    BinaryResult r = runBinary(args, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    // Only the new key is in the dump, so the run went on with a fresh store and took nothing from
    // the unreadable file.
    EXPECT_EQ(Json::parse(r.out), Json::parse(R"({"fresh": 1})"));
    EXPECT_NE(r.err.find("moved it aside"), std::string::npos) << r.err;
    EXPECT_NE(readFile(dir.file("trace.jsonl")).find("moved it aside"), std::string::npos) << "the log line is in the trace";
    // The bad file is found by its content, not its name, so the test does not fix how the program
    // names what it moves. "prefs.db" is left out because that name must now belong to the new
    // store.
    bool kept = false;
    for (const auto& entry : fs::directory_iterator(dir.path))
        if (entry.path().filename() != "prefs.db" && readFile(entry.path().string()) == garbage) kept = true;
    EXPECT_TRUE(kept) << "the bad file is kept beside the new store";
}

TEST(Program, HeadlessRunsTheSceneForTheFramesAsked) {
    TempDir dir;
    auto args = headless("Engine", "5", dir);
    args.insert(args.end(), {"--trace", dir.file("t.jsonl"), "--watch", "Title.TextMesh.text", "#tag:Enemy", "--stats"});
    BinaryResult r = runBinary(args, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<Json> lines;
    std::istringstream in(readFile(dir.file("t.jsonl")));
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    // One load line and five frame lines, 0 to 4. No --trace-events is given, so other events
    // would show up here as extra lines.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], Json::parse(R"({"frame": 0, "load": "Engine"})"));
    // Frame 4 is at 4/60 = 0.06666667 seconds, so a headless run advances by a fixed sixtieth of a
    // second a frame, whatever the real time taken. "#tag:Enemy" gives a count, here 2, where a
    // field watch gives a value.
    EXPECT_EQ(lines[5], Json::parse(R"({"frame": 4, "time": 0.06666667, "scene": "Engine",
                                        "watch": {"Title.TextMesh.text": "Fixture", "#tag:Enemy": 2}})"));
    Json stats = Json::parse(r.out);
    EXPECT_EQ(stats["frames"], 5);
    // The timings depend on the machine, so only their being numbers is checked. The frame count
    // is exact.
    for (const char* key : {"firstFrameMs", "fps", "medianFrameMs", "p99FrameMs"}) EXPECT_TRUE(stats[key].is_number()) << key;
}

// The built program plays a script with engine components only.
TEST(Program, PlaysAnInputScript) {
    TempDir dir;
    std::string script = dir.write("steps.jsonl",
                                   "{\"frame\": 1, \"spawn\": {\"template\": \"Marker\", \"position\": [0, 2, 0], \"name\": \"M1\"}}\n"
                                   "{\"frame\": 2, \"set\": {\"watch\": \"M1.TextMesh.text\", \"value\": \"moved\"}}\n"
                                   "{\"frame\": 2, \"send\": {\"object\": \"Speaker\", \"message\": \"play\"}}\n");
    auto args = headless("Engine", "4", dir);
    args.insert(args.end(), {"--input", script, "--trace", dir.file("t.jsonl"), "--trace-events", "sound", "--watch",
                             "M1.TextMesh.text", "M1.transform.position", "Speaker.AudioSource.isPlaying"});
    BinaryResult r = runBinary(args, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<Json> lines;
    std::istringstream in(readFile(dir.file("t.jsonl")));
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    // Finds the watch values of one frame. Sound and load lines have a frame number too, so the
    // "watch" key is tested first. A frame that was not traced gives a null Json.
    auto frameLine = [&](int f) {
        for (const Json& l : lines)
            if (l.contains("watch") && l["frame"] == f) return l["watch"];
        return Json();
    };
    // M1 is watched from the start but spawned at frame 1. A watch whose object does not exist yet
    // reads as null and does not stop the run.
    EXPECT_EQ(frameLine(0)["M1.TextMesh.text"], nullptr);
    // The spawn is visible in the trace line of the very frame it is scripted for. The same holds
    // for the set and the send at frame 2, so script steps act before that frame's watches are
    // read.
    EXPECT_EQ(frameLine(1)["M1.TextMesh.text"], "marker");
    EXPECT_EQ(frameLine(1)["M1.transform.position"], Json::array({0, 2, 0}));
    EXPECT_EQ(frameLine(2)["M1.TextMesh.text"], "moved");
    EXPECT_EQ(frameLine(2)["Speaker.AudioSource.isPlaying"], true);
    bool sound = false;
    // The sound must be reported at frame 2, the frame in which "play" was sent. The same event at
    // another frame does not count.
    for (const Json& l : lines) sound = sound || (l.contains("sound") && l["frame"] == 2 && l["sound"] == "gun");
    EXPECT_TRUE(sound);
}

}  // namespace

namespace {

// A data folder of the fixture's files with some replaced, in the test's own folder.
std::string dataWith(const TempDir& dir, const std::map<std::string, std::string>& files) {
    // The whole fixture is copied first and the replacements are written over it, so a case lists
    // only what it changes. Call it once for each TempDir: a second copy would meet files that
    // already exist, and fs::copy reports that as an error.
    fs::path root = dir.path / "data";
    fs::copy(fixtureData(), root, fs::copy_options::recursive);
    for (const auto& [name, text] : files) {
        // A replacement may lie in a folder the fixture does not have. Opening an ofstream does
        // not create folders, so they are made first.
        fs::create_directories((root / name).parent_path());
        std::ofstream(root / name, std::ios::binary) << text;
    }
    return root.string();
}

// A megabyte of one letter, and how a message quotes it: its first 200 bytes and its length.
std::string huge(char c) { return std::string(1000000, c); }
// The length is written out here as text, so it has to change together with the size used in
// huge().
std::string quoted(char c) { return std::string(200, c) + "... (1000000 bytes)"; }

// Gives balanced brackets, such as "[[[]]]" for 3, so the text is valid JSON and only its depth
// can be refused. After {"objects": (12 characters with the space) the outer object is level 1,
// and brackets at columns 13 to 267 reach level 256. The next one, at column 268, is one too many,
// and that is the column the message must name.
std::string deepList(int depth) { return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']'); }

// One input that must be refused, with the place its message must name. The fields are filled by
// position in the table below, so a new field belongs at the end with a default, as beforeTheRun
// has.
struct BreakingInput {
    const char* label;
    std::map<std::string, std::string> files;   // data files replaced or added
    std::string script;                          // an input script, when not empty
    std::vector<std::string> extra;              // more options
    int code;
    std::string message;
    bool beforeTheRun = true;                    // refused before the first scene wakes: the store is never opened
};

class ProgramBreakingInput : public ::testing::TestWithParam<BreakingInput> {};

// Input that used to abort or overflow the stack: numbers beyond double range, nesting far past any
// real data, keys that are not UTF-8. Each ends with its exit code and a message naming the place, and
// the settings store is never opened.
TEST_P(ProgramBreakingInput, ExitsWithTheReasonAndLeavesTheStoreAlone) {
    const BreakingInput& c = GetParam();
    TempDir dir;
    // A setting is always requested, so a store that was opened too early would be seen. The scene
    // is left to the case's extra options, since the build list case names none.
    std::vector<std::string> args = {"--headless", "--data", dataWith(dir, c.files), "--frames", "5", "--prefs", dir.file("prefs.db"),
                                     "--set-pref", "a=1"};
    // The length limit on a script line comes before parsing. A list 50000 deep is 100000
    // characters, over 65536, and is refused for its length, while one 5000 deep passes that limit
    // and is refused for its nesting at column 276, which is 20 characters of prefix plus 256.
    if (!c.script.empty()) args.insert(args.end(), {"--input", dir.write("steps.jsonl", c.script)});
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    BinaryResult r = runBinary(args, dir);
    // Failure output is cut to 500 characters, as some of these inputs are megabytes long and
    // could flood the test log if the program did echo them.
    EXPECT_EQ(r.code, c.code) << r.err.substr(0, 500);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err.substr(0, 500);
    // A quoted name costs about 220 bytes, so even a message that quotes two or three of them
    // stays well below this limit, while a single name echoed whole would exceed it many times
    // over.
    EXPECT_LT(r.err.size(), 4000u) << "nothing is echoed whole";
    // The template case is the exception: Marker is read when the script spawns it at frame 1,
    // after the scene has woken, so the store may exist by then.
    if (c.beforeTheRun) {
        EXPECT_FALSE(fs::exists(dir.file("prefs.db")));
    }
}

// Columns count from 1 and point at the start of the offending value: in the first case 1e400
// begins at character 44. There are two separate number limits: 1e400 is too large for a double
// and is refused while the text is parsed, whereas 1e39 is a valid double but exceeds a float's
// maximum of about 3.4e38, so it is refused only when it is set on the field. Data files end with
// code 3, scripts and options with code 2.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ProgramBreakingInput,
    ::testing::Values(
        BreakingInput{"sceneNumberBeyondDouble", {{"scenes/Engine.json", "{\"objects\": [{\"name\": \"A\", \"position\": [0, 1e400, 0]}]}"}}, "",
                      {"--scene", "Engine"}, 3, "scenes/Engine.json: line 1, column 44 (/objects/0/position/1): a number beyond the range of a double"},
        BreakingInput{"sceneHugeInteger", {{"scenes/Engine.json", "{\"objects\": [{\"name\": \"A\", \"layer\": " + std::string(5000, '7') + "}]}"}},
                      "", {"--scene", "Engine"}, 3, "scenes/Engine.json: line 1, column 37 (/objects/0/layer): a number beyond the range"},
        BreakingInput{"sceneNestedDeep", {{"scenes/Engine.json", "{\"objects\": " + deepList(50000) + "}"}}, "", {"--scene", "Engine"}, 3,
                      "scenes/Engine.json: line 1, column 268: nested deeper than 256"},
        BreakingInput{"buildListNestedDeep", {{"build.json", "{\"scenes\": " + deepList(50000) + "}"}}, "", {}, 3, "build.json: line 1"},
        BreakingInput{"layersNumberBeyondDouble", {{"layers.json", "{\"layers\": [\"Default\"], \"comment\": 1e999}"}}, "", {"--scene", "Engine"},
                      3, "layers.json: line 1, column 36 (/comment): a number beyond the range of a double"},
        BreakingInput{"inputMapNestedDeep", {{"input.json", "{\"buttons\": " + deepList(5000) + "}"}}, "", {"--scene", "Engine"}, 3,
                      "input.json: line 1, column 268: nested deeper than 256"},
        BreakingInput{"templateNumberBeyondDouble", {{"templates/Marker.json", "{\"name\": \"Marker\", \"scale\": [1e400, 1, 1]}"}},
                      "{\"frame\": 1, \"spawn\": {\"template\": \"Marker\"}}\n", {"--scene", "Engine"}, 3,
                      "templates/Marker.json: line 1, column 30 (/scale/0): a number beyond the range of a double", false},
        BreakingInput{"scriptNumberBeyondDouble", {}, "{\"frame\": 0, \"mouse\": {\"x\": 1e400, \"y\": 0}}\n", {"--scene", "Engine"}, 2,
                      "steps.jsonl:1: column 29 (/mouse/x): a number beyond the range of a double (1e400)"},
        BreakingInput{"scriptNestedDeep", {}, "{\"frame\": 0, \"tap\": " + deepList(50000) + "}\n", {"--scene", "Engine"}, 2,
                      "steps.jsonl:1: the line is longer than 65536 bytes"},
        BreakingInput{"scriptNestedDeepButShort", {}, "{\"frame\": 0, \"tap\": " + deepList(5000) + "}\n", {"--scene", "Engine"}, 2,
                      "steps.jsonl:1: column 276: nested deeper than 256"},
        BreakingInput{"overrideNumberBeyondDouble", {}, "", {"--scene", "Engine", "--set", "Title.TextMesh.characterSize=1e400"}, 2,
                      "--set 'Title.TextMesh.characterSize=1e400': the value is refused: column 1: a number beyond the range of a double"},
        BreakingInput{"overrideBeyondFloat", {}, "", {"--scene", "Engine", "--set", "Title.TextMesh.characterSize=1e39"}, 2,
                      "number out of range: 1e+39 is beyond the range of a float"},
        BreakingInput{"sceneHugeNames",
                      {{"scenes/Engine.json", "{\"objects\": [{\"name\": \"" + huge('N') + "\", \"" + huge('K') + "\": 1}, {\"name\": \"B\", "
                                              "\"components\": {\"" + huge('C') + "\": {}}}]}"}},
                      "", {"--scene", "Engine"}, 3,
                      "scenes/Engine.json: /objects/0/" + quoted('K') + " (object '" + quoted('N') + "'): unknown key"},
        BreakingInput{"sceneHugeComponentName",
                      {{"scenes/Engine.json", "{\"objects\": [{\"name\": \"B\", \"components\": {\"" + huge('C') + "\": {}}}]}"}},
                      "", {"--scene", "Engine"}, 3, "/objects/0/components/" + quoted('C') + " (object 'B'): unknown component '" + quoted('C') + "'"},
        BreakingInput{"layersHugeKey", {{"layers.json", "{\"layers\": [\"Default\"], \"" + huge('K') + "\": 1}"}}, "", {"--scene", "Engine"},
                      3, "layers.json: /" + quoted('K') + ": unknown key"},
        BreakingInput{"layersHugeLayerName", {{"layers.json", "{\"layers\": [\"Default\"], \"ignore\": [[\"Default\", \"" + huge('L') + "\"]]}"}},
                      "", {"--scene", "Engine"}, 3, "layers.json: /ignore/0/1: unknown layer '" + quoted('L') + "'"},
        BreakingInput{"inputMapHugeNames", {{"input.json", "{\"buttons\": {\"" + huge('B') + "\": {\"keys\": [\"" + huge('K') + "\"]}}}"}}, "",
                      {"--scene", "Engine"}, 3, "input.json: /buttons/" + quoted('B') + "/keys/0: unknown key \"" + quoted('K') + "\""},
        BreakingInput{"materialHugeKey", {{"materials/fixture.json", "{\"Plain\": {\"color\": [1, 1, 1, 1], \"" + huge('K') + "\": 1}}"}}, "",
                      {"--scene", "Probe"}, 3, "materials/fixture.json: /Plain/" + quoted('K') + ": unknown key"},
        BreakingInput{"prefKeyNotUtf8", {}, "", {"--scene", "Engine", "--set-pref", "\xFF\xFE=3"}, 2,
                      "kestrava: --set-pref: '\\xFF\\xFE=3' is not valid UTF-8 text"}),
    [](const ::testing::TestParamInfo<BreakingInput>& info) { return std::string(info.param.label); });

// A store holding a key that is not UTF-8 (an older build, another tool) is dumped with the key escaped.
TEST(Program, AStoredKeyThatIsNotUtf8IsDumpedEscaped) {
    TempDir dir;
    {
        // The store is written directly through Prefs. The enclosing block destroys the object
        // before the program is started on the same file.
        engine::Prefs prefs(dir.file("prefs.db"));
        // The hex escape takes as many hex digits as follow it. It ends after FF here only because
        // S is not one; a key going on with a letter from A to F would need the literal split.
        prefs.setInt("best\xFFScore", 7);
        prefs.setInt("plain", 1);
    }
    // An ordinary run comes first, without a dump, to show that such a key does not stop the
    // program and is still in the store for the next run.
    BinaryResult r = runBinary(headless("Engine", "1", dir), dir);
    ASSERT_EQ(r.code, 0) << r.err;
    auto args = headless("Engine", "1", dir);
    args.push_back("--dump-prefs");
    r = runBinary(args, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    // In the raw string the JSON text has two backslashes, which parse to one. The dumped key thus
    // holds a backslash, x, F and F as four plain characters in place of the single byte 0xFF.
    EXPECT_EQ(Json::parse(r.out), Json::parse(R"({"best\\xFFScore": 7, "plain": 1})"));
}

}  // namespace

}  // namespace program_test
}  // namespace
