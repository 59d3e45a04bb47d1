// Reading the command line: every option's value, repeated options, and the refusals.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "AppTestComponents.h"
#include "TestNames.h"
#include "app/CommandLine.h"
#include "engine/core/Json.h"
#include "TestPaths.h"
#include "engine/core/BuildPaths.h"

namespace {
namespace command_line_test {

using kestrava::RunOptions;

namespace {

// The arguments come without the program's name, so an empty list stands for a run started with no
// options. parseOptions reports through error, which stays empty when everything was accepted.
RunOptions parse(std::vector<std::string> args, std::string& error) { return kestrava::parseOptions(args, error); }

// The defaults are pinned one by one, because a caller that passes no option relies on exactly
// these values.
TEST(CommandLine, DefaultsAreAWindowAtTheFirstScene) {
    std::string error;
    RunOptions o = parse({}, error);
    EXPECT_EQ(error, "");
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.scene, "");
    // A negative count is refused on the command line, so -1 can only mean that --frames was not
    // given.
    EXPECT_EQ(o.frames, -1);
    EXPECT_FLOAT_EQ(o.dt, 1.0f / 60);
    EXPECT_EQ(o.seed, 1u);
    // With no --data the folder comes from engine::builtDataDir(), so the test asks the same
    // function instead of spelling out a path.
    EXPECT_EQ(o.dataDir, engine::builtDataDir());
    EXPECT_EQ(o.prefsPath, "");
    EXPECT_EQ(o.windowWidth, 1280);
    EXPECT_EQ(o.windowHeight, 720);
    EXPECT_TRUE(o.vsync);
    EXPECT_FALSE(o.release);
}

// Most options go into one command line, so the test also shows that they do not disturb each
// other.
TEST(CommandLine, ReadsEveryOption) {
    std::string error;
    // --watch, --set-pref and --joystick take values until the next option begins, so "Time.time"
    // is a second watch and not a stray argument. The form --joystick=Pad C adds to the names
    // already given instead of replacing them.
    RunOptions o = parse({"--headless", "--scene", "GameScene01", "--frames", "3600", "--dt", "0.02", "--seed", "7",
                          "--data", "/tmp/data", "--prefs", "/tmp/p.db", "--input", "steps.jsonl", "--trace", "out.jsonl",
                          "--trace-events", "contacts,sound", "--watch", "Probe.AppProbe.speed", "Time.time",
                          "--set", "*.AppProbe.speed=0.02", "--set-pref", "volume=3", "best=-1", "--dump-prefs",
                          "--platform", "android", "--device-model", "Phone 9", "--screen", "800x480",
                          "--joystick", "Pad A", "Pad B", "--joystick=Pad C", "--release", "--ads", "nofill", "--stats", "--quiet"},
                         error);
    // A refusal ends the test here, since the fields checked below would tell nothing about a
    // command line that was not accepted.
    ASSERT_EQ(error, "");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scene, "GameScene01");
    EXPECT_EQ(o.frames, 3600);
    // The step is kept as a float, so it is compared with 0.02f and a float's tolerance.
    EXPECT_FLOAT_EQ(o.dt, 0.02f);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.dataDir, "/tmp/data");
    EXPECT_EQ(o.prefsPath, "/tmp/p.db");
    EXPECT_EQ(o.inputPath, "steps.jsonl");
    EXPECT_EQ(o.tracePath, "out.jsonl");
    EXPECT_TRUE(o.traceEvents.contacts);
    EXPECT_TRUE(o.traceEvents.sound);
    // Only the kinds listed after --trace-events are switched on; prefs was not among
    // "contacts,sound" and must stay off.
    EXPECT_FALSE(o.traceEvents.prefs);
    EXPECT_EQ(o.watches, (std::vector<std::string>{"Probe.AppProbe.speed", "Time.time"}));
    EXPECT_EQ(o.overrides, (std::vector<std::string>{"*.AppProbe.speed=0.02"}));
    // Each KEY=VALUE becomes a pair in the order given. A negative number is a valid preference
    // value, unlike a negative --frames or --seed.
    EXPECT_EQ(o.prefSets, (std::vector<std::pair<std::string, int>>{{"volume", 3}, {"best", -1}}));
    EXPECT_TRUE(o.dumpPrefs);
    EXPECT_EQ(o.platform, "android");
    EXPECT_TRUE(o.hasDeviceModel);
    EXPECT_EQ(o.deviceModel, "Phone 9");
    EXPECT_EQ(o.screenWidth, 800);
    EXPECT_EQ(o.screenHeight, 480);
    // All three names are there in command line order, two from the spaced form and one from the
    // form with an equals sign.
    EXPECT_EQ(o.joysticks, (std::vector<std::string>{"Pad A", "Pad B", "Pad C"}));
    EXPECT_TRUE(o.release);
    EXPECT_EQ(o.ads, "nofill");
    EXPECT_TRUE(o.stats);
    EXPECT_TRUE(o.quiet);
}

// Frames count from 0, so a screenshot of frame 60 needs at least 61 frames. With --frames 60 the
// last frame would be 59, and the pair would be refused as past the last frame.
TEST(CommandLine, ReadsTheWindowOptions) {
    std::string error;
    RunOptions o = parse({"--window=1920x1080", "--vsync", "off", "--screenshot", "menu.png", "--screenshot-frame", "60",
                          "--frames", "61", "--version", "--help"},
                         error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(o.windowWidth, 1920);
    EXPECT_EQ(o.windowHeight, 1080);
    EXPECT_FALSE(o.vsync);
    EXPECT_EQ(o.screenshotPath, "menu.png");
    EXPECT_EQ(o.screenshotFrame, 60);
    // The parser only notes --version and --help as flags; it neither prints nor stops, and the
    // options before them are still read.
    EXPECT_TRUE(o.showVersion);
    EXPECT_TRUE(o.showHelp);
}

TEST(CommandLine, AllTraceEventsAtOnce) {
    std::string error;
    RunOptions o = parse({"--trace-events", "all"}, error);
    ASSERT_EQ(error, "");
    // "all" has to cover each kind, so a kind added to traceEvents belongs in this condition too.
    EXPECT_TRUE(o.traceEvents.contacts && o.traceEvents.prefs && o.traceEvents.sound && o.traceEvents.gui && o.traceEvents.sdk &&
                o.traceEvents.layout);
}

// A script may play into a window too (on top of its own input), for scripted screenshots.
TEST(CommandLine, AnInputScriptMayPlayIntoAWindow) {
    std::string error;
    RunOptions o = parse({"--input", "steps.jsonl", "--screenshot", "menu.png", "--frames", "300"}, error);
    ASSERT_EQ(error, "");
    // Giving a script does not switch the run to headless; only --headless does that.
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.inputPath, "steps.jsonl");
}

// One command line that must be refused, with a fragment of the message it must produce. The
// fragment leaves the rest of the wording free to change.
struct Refusal {
    std::vector<std::string> args;
    const char* message;
};

class CommandLineRefusal : public ::testing::TestWithParam<Refusal> {};

// The returned options are ignored: on a refusal only the error counts. An accepted command line
// leaves the error empty, so the fragment is not found and the case fails.
TEST_P(CommandLineRefusal, SaysWhatIsWrong) {
    std::string error;
    parse(GetParam().args, error);
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << "got: " << error;
}

// "--scene --headless" shows that an option is not swallowed as another one's value, while
// "--frames -3" does reach the number check, since its message speaks of a whole number and not of
// a missing value. 99999999999 does not fit a 32-bit int and is refused, not wrapped. The last
// three cases are about options that clash with each other. Each test's name is made from its
// arguments joined by spaces, so two equal argument lists would give two equal names.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineRefusal,
    ::testing::Values(
        Refusal{{"--fly"}, "unknown option '--fly'"},
        Refusal{{"GameScene01"}, "unexpected argument 'GameScene01'"},
        Refusal{{"--scene"}, "--scene needs a value"},
        Refusal{{"--scene", "--headless"}, "--scene needs a value"},
        Refusal{{"--scene", "../etc"}, "no folders"},
        Refusal{{"--headless=yes"}, "--headless takes no value"},
        Refusal{{"--frames", "ten"}, "--frames takes a whole number"},
        Refusal{{"--frames", "-3"}, "--frames takes a whole number"},
        Refusal{{"--dt", "0"}, "--dt takes the frame step"},
        Refusal{{"--dt", "nan"}, "--dt takes the frame step"},
        Refusal{{"--seed", "-1"}, "--seed takes a whole number"},
        Refusal{{"--trace-events", "contacts,noise"}, "unknown kind 'noise'"},
        Refusal{{"--watch", "Probe.AppProbe.sped"}, "AppProbe has no field 'sped'"},
        Refusal{{"--watch", "Probe.NoSuchComponent.x"}, "'NoSuchComponent' is neither a component type"},
        Refusal{{"--set", "Probe.AppProbe.speed"}, "expected SPEC=VALUE"},
        Refusal{{"--set", "Probe.NoSuchComponent.speed=1"}, "'NoSuchComponent' is neither a component type"},
        Refusal{{"--set", "Probe.AppProbe.sped=1"}, "AppProbe has no field 'sped'"},
        Refusal{{"--set", "Label.TextMesh.text=Hi"}, "not JSON"},
        Refusal{{"--set", "#AppProbe=1"}, "a count cannot be set"},
        Refusal{{"--set-pref", "volume"}, "--set-pref takes KEY=VALUE"},
        Refusal{{"--set-pref", "volume=loud"}, "--set-pref takes KEY=VALUE"},
        Refusal{{"--set-pref", "volume=99999999999"}, "--set-pref takes KEY=VALUE"},
        Refusal{{"--platform", "amiga"}, "unknown platform 'amiga'"},
        Refusal{{"--screen", "wide"}, "--screen takes WIDTHxHEIGHT"},
        Refusal{{"--screen", "0x720"}, "--screen takes WIDTHxHEIGHT"},
        Refusal{{"--window", "1280"}, "--window takes WIDTHxHEIGHT"},
        Refusal{{"--vsync", "maybe"}, "--vsync takes on or off"},
        Refusal{{"--ads", "always"}, "--ads takes online, offline or nofill"},
        Refusal{{"--headless", "--screenshot", "a.png"}, "--screenshot needs a window"},
        Refusal{{"--screenshot-frame", "3"}, "goes with --screenshot"},
        Refusal{{"--screenshot", "a.png", "--screenshot-frame", "10", "--frames", "10"}, "past the last frame"}),
    testnames::by([](const Refusal& c) { std::string all; for (const auto& a : c.args) all += a + " "; return testnames::spelled(all); }));

// Parsing does not look at the disk for these; checkEnvironment does. One options object is mended
// step by step, so each check gets past the problem before it and meets the next one.
TEST(CommandLine, ChecksWhatTheOptionsNameOnDisk) {
    RunOptions o;
    o.dataDir = "/nonexistent/kestrava-data";
    EXPECT_NE(kestrava::checkEnvironment(o).find("no data folder"), std::string::npos);
    o.dataDir = std::string(testpaths::testDir()) + "/app/fixtures/data";
    // The scene is still empty here, and that is accepted: no name is looked up until one is
    // given.
    EXPECT_EQ(kestrava::checkEnvironment(o), "");
    o.scene = "Nowhere";
    EXPECT_NE(kestrava::checkEnvironment(o).find("no scene named 'Nowhere'"), std::string::npos);
    // The scene must exist by now, or its error would hide the one about the input script.
    o.scene = "Probe";
    o.inputPath = "/nonexistent/steps.jsonl";
    EXPECT_NE(kestrava::checkEnvironment(o).find("cannot read /nonexistent/steps.jsonl"), std::string::npos);
}

// The option table is the one list: the usage line and the help are made from it, and the guide in
// docs/command-line.md documents exactly its options.
TEST(CommandLine, TheUsageHelpAndGuideShowEveryOptionOfTheTable) {
    // The guide is read from the source tree, beside the tests' folder, so the test needs a
    // checkout and not just the binary.
    std::ifstream in(std::string(testpaths::testDir()) + "/../docs/command-line.md");
    ASSERT_TRUE(in) << "docs/command-line.md";
    std::set<std::string> documented;   // "--scene NAME", as the guide's tables write it
    std::string line;
    while (std::getline(in, line)) {
        // Only table rows whose first cell opens with an option count; rfind from position 0 is a
        // test for a prefix. Prose that mentions an option is passed over.
        if (line.rfind("| `--", 0) != 0) continue;
        // The three characters skipped are the bar, the space and the backtick. In a row starting
        // "| `--scene NAME`" the closing backtick is at 15, so 12 characters from position 3 give
        // "--scene NAME".
        std::string form = line.substr(3, line.find('`', 3) - 3);
        // A bar inside a Markdown table cell is written with a backslash before it. Removing the
        // backslash turns "on\|off" into "on|off", as the usage line has it; each pass removes
        // one, so the loop ends.
        for (std::size_t bar; (bar = form.find("\\|")) != std::string::npos;) form.erase(bar, 1);
        documented.insert(form);
    }
    std::set<std::string> usage;   // "[--scene NAME]" in the usage line
    std::string u = kestrava::usageLine();
    // Each bracketed piece is taken without its brackets: for "[--scene NAME]" at 0 the closing
    // bracket is at 13, which leaves 12 characters from position 1.
    for (std::size_t open = u.find('['); open != std::string::npos; open = u.find('[', open + 1))
        usage.insert(u.substr(open + 1, u.find(']', open) - open - 1));
    // Comparing whole sets catches both an option missing from the guide and a row for an option
    // that is gone, and also a value name that differs.
    EXPECT_EQ(documented, usage);
    std::vector<std::string> names = kestrava::optionNames();
    // The set drops repeats, so a form listed twice in the usage line would leave fewer entries
    // here than the table has names.
    EXPECT_EQ(names.size(), usage.size());
    for (const std::string& name : names) {
        // The bracket here, and the line break with two spaces below, tie the name to the start of
        // an entry, so a mention inside another option's help does not count.
        EXPECT_NE(kestrava::usageLine().find("[" + name), std::string::npos) << name;
        EXPECT_NE(kestrava::helpText().find("\n  " + name), std::string::npos) << name;
        std::string error;
        kestrava::parseOptions({name}, error);
        // The name is given without a value, so an error such as "needs a value" is fine; only an
        // unknown option means that the table and the parser disagree.
        EXPECT_EQ(error.find("unknown option"), std::string::npos) << name;
    }
    // The text is compared whole, so a new version number has to be entered here as well.
    EXPECT_EQ(kestrava::versionText(), "kestrava 2.34");
    EXPECT_NE(kestrava::helpText().find("\n  --watch SPEC...         values for every frame line: Player.FighterController.speed,"
                                        " *.Camera.fieldOfView,\n                          **.BulletScript"),
              std::string::npos)
        << "a help of two lines continues under the first:\n" << kestrava::helpText();
}

// Text the game keeps or matches must be UTF-8; a long bad value is echoed cut.
TEST(CommandLine, RefusesTextThatIsNotUtf8AndEchoesLongValuesCut) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Bytes that are not UTF-8 are echoed as escapes such as \xFF, which keeps the message itself
    // readable text. 0xC3 opens a two-byte character, and the equals sign after it cannot complete
    // one. The scene name in the last case is valid UTF-8 and is refused by the rule for scene
    // names instead.
    const Case cases[] = {
        {{"--set-pref", "\xFF\xFE=3"}, "--set-pref: '\\xFF\\xFE=3' is not valid UTF-8 text"},
        {{"--set-pref", "best\xC3=3"}, "'best\\xC3=3' is not valid UTF-8"},
        {{"--watch", "Pro\xFF.AppProbe.speed"}, "--watch: 'Pro\\xFF.AppProbe.speed' is not valid UTF-8"},
        {{"--set", "Probe.AppProbe.label=\"\xFF\""}, "--set: "},
        {{"--device-model", "Phone \xFF"}, "--device-model: 'Phone \\xFF' is not valid UTF-8"},
        {{"--joystick", "Pad \xFF"}, "--joystick: 'Pad \\xFF' is not valid UTF-8"},
        {{"--frames", std::string(100000, '7')}, "--frames takes a whole number of frames from 0, not '77777"},
        {{"--scene", "Caf\xC3\xA9"}, "is not a valid scene name"},
    };
    for (const Case& c : cases) {
        std::string error;
        parse(c.args, error);
        EXPECT_NE(error.find(c.message), std::string::npos) << error.substr(0, 300);
        // The limit is two echoed values and 200 bytes of wording. The case with 100000 sevens
        // exceeds it by far unless its value is cut.
        EXPECT_LT(error.size(), 2 * engine::kMaxEchoBytes + 200) << c.args[0];
    }
    std::string error;
    // Letters beyond ASCII are welcome where the text is valid: \xC3\xA9 is the two-byte form of
    // one accented letter, and it is kept byte for byte.
    RunOptions o = parse({"--set-pref", "caf\xC3\xA9=1", "--device-model", "T\xC3\xA9l\xC3\xA9phone"}, error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(o.prefSets, (std::vector<std::pair<std::string, int>>{{"caf\xC3\xA9", 1}}));
}

}  // namespace

}  // namespace command_line_test
}  // namespace
