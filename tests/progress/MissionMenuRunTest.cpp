// The missions screen as a player reaches it: from the main menu's MISSIONS button into "Missions",
// the check mark of the one mission the game counts, the list scrolled by a finger, and "Back" to the
// first scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "app/CommandLine.h"
#include "app/Runner.h"
#include "engine/core/Json.h"

namespace {
namespace mission_menu_run_test {

using engine::Json;

namespace {

struct MenuRun {
    int code = -1;
    std::vector<Json> lines;
    std::string err;
    std::vector<std::pair<long, std::string>> loads() const {
        std::vector<std::pair<long, std::string>> out;
        for (const Json& l : lines)
            if (l.contains("load")) out.emplace_back(l["frame"].get<long>(), l["load"].get<std::string>());
        return out;
    }
};

MenuRun run(const std::string& script, int destroyed, const std::string& platform = "") {
    kestrava::RunOptions o;
    o.platform = platform;
    o.headless = true;
    o.scene = "MainMenu";
    o.frames = 300;
    o.prefsPath = ":memory:";
    o.keepTrace = true;
    o.quiet = true;
    o.traceEvents.gui = true;
    o.prefSets = {{"destroy20Enemies", destroyed}};
    o.hasInputText = true;
    o.inputText = script;
    MenuRun r;
    std::ostringstream out, err;
    kestrava::Runner runner(o);
    runner.setStreams(out, err);
    r.code = runner.run();
    for (const std::string& line : runner.traceLines()) r.lines.push_back(Json::parse(line));
    r.err = err.str();
    return r;
}

// "Back" on the default 1280 x 720 screen: 270 x 135 at (33.75, 585) from the top-left, so its
// centre is 67.5 pixels up from the bottom.
const char* kToMissionsAndBack = R"(
{"frame": 180, "tap": "ButtonMissions"}
{"frame": 240, "mouse": {"x": 168, "y": 67, "button": "left", "down": true}}
{"frame": 241, "mouse": {"button": "left", "down": false}}
)";

TEST(MissionMenuRun, TheMenusMissionsButtonOpensTheScreenAndBackReturnsToTheStart) {
    MenuRun r = run(kToMissionsAndBack, 20);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto loads = r.loads();
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_EQ(loads[0].second, "MainMenu");
    EXPECT_EQ(loads[1], (std::pair<long, std::string>{180, "Missions"}));
    EXPECT_EQ(loads[2].second, "Splash");
    EXPECT_GT(loads[2].first, 240);
    EXPECT_LE(loads[2].first, 242);

    // On the screen: the check mark of mission 02 alone, and every mission's row.
    std::vector<Json> marks;
    int labels = 0;
    for (const Json& l : r.lines) {
        if (!l.contains("gui") || l["frame"].get<long>() != 200) continue;
        const Json& g = l["gui"];
        if (g["kind"] == "texture" && g["texture"] == "check_mark") marks.push_back(g);
        if (g["kind"] == "label") ++labels;
    }
    EXPECT_EQ(labels, 8);
    ASSERT_EQ(marks.size(), 1u);
    const float s = 720.0f / 320;
    EXPECT_EQ(marks[0]["rect"], (Json{350 * s, (10 + 30 - 3) * s, 25 * s, 25 * s}));
}

TEST(MissionMenuRun, OnAPhoneATouchOnTheButtonOpensTheScreen) {
    MenuRun r = run(R"({"frame": 180, "tap": "ButtonMissions"})", 0, "android");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto loads = r.loads();
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[1], (std::pair<long, std::string>{180, "Missions"}));
}

TEST(MissionMenuRun, NineteenEnemiesShowNoCheckMark) {
    MenuRun r = run(kToMissionsAndBack, 19);
    ASSERT_EQ(r.code, 0) << r.err;
    int marks = 0, textures = 0;
    for (const Json& l : r.lines)
        if (l.contains("gui") && l["gui"]["kind"] == "texture") {
            ++textures;
            marks += l["gui"]["texture"] == "check_mark";
        }
    EXPECT_GT(textures, 0) << "the screen was drawn";
    EXPECT_EQ(marks, 0);
}

}  // namespace

namespace {

// A finger on the list pulls it up until the last missions show; a finger on Back leaves the screen.
TEST(MissionMenuRun, OnAPhoneAFingerScrollsTheListToTheLastMissionsAndBackLeaves) {
    kestrava::RunOptions o;
    o.platform = "android";
    o.headless = true;
    o.scene = "Missions";
    o.frames = 240;
    o.prefsPath = ":memory:";
    o.keepTrace = true;
    o.quiet = true;
    o.traceEvents.layout = true;
    o.watches = {"Mission Menu.MissionMenu.scrollPosition"};
    o.hasInputText = true;
    // 1280 x 720: the list shows from 157.5 to 495 pixels up, between x 190 and 1090; Back is the
    // lower-left corner, 303.75 x 135.
    o.inputText = R"(
{"frame": 100, "touch": {"id": 0, "phase": "began", "x": 640, "y": 250}}
{"frame": 101, "touch": {"id": 0, "phase": "moved", "x": 640, "y": 300}}
{"frame": 102, "touch": {"id": 0, "phase": "moved", "x": 645, "y": 480}}
{"frame": 103, "touch": {"id": 0, "phase": "ended", "x": 645, "y": 480}}
{"frame": 200, "touch": {"id": 0, "phase": "began", "x": 100, "y": 40}}
{"frame": 201, "touch": {"id": 0, "phase": "ended", "x": 100, "y": 40}}
)";
    MenuRun r;
    std::ostringstream out, err;
    kestrava::Runner runner(o);
    runner.setStreams(out, err);
    r.code = runner.run();
    for (const std::string& line : runner.traceLines()) r.lines.push_back(Json::parse(line));
    ASSERT_EQ(r.code, 0) << err.str();

    auto scroll = [&](long frame) {
        for (const Json& l : r.lines)
            if (l.contains("watch") && l["frame"] == frame) return l["watch"]["Mission Menu.MissionMenu.scrollPosition"];
        return Json();
    };
    const float s = 720.0f / 320;
    EXPECT_EQ(scroll(99), Json::parse("[0, 0]"));
    EXPECT_EQ(scroll(101), (Json{0, 50}));
    EXPECT_EQ(scroll(150), (Json{0, 100 * s})) << "as far as the content goes: 250 rows' worth less the 150 shown";

    // What shows once the list is pulled up: the last three missions, not the first.
    std::vector<std::string> shown;
    for (const Json& l : r.lines)
        if (l.contains("layout") && l["frame"].get<long>() <= 150) {
            shown.clear();
            for (const Json& e : l["layout"]) shown.push_back(e["name"]);
        }
    auto has = [&](const std::string& name) { return std::find(shown.begin(), shown.end(), name) != shown.end(); };
    EXPECT_TRUE(has("label:07) Destroy 40 Sky Angles."));
    EXPECT_TRUE(has("label:08) Destroy 40 Sky Kongs."));
    EXPECT_TRUE(has("label:09) Fly 1500 km."));
    EXPECT_FALSE(has("label:01) Fly 300 km.")) << "scrolled out of sight";

    const auto loads = r.loads();
    ASSERT_EQ(loads.size(), 2u) << "Back, pressed by a finger, loads the first scene";
    EXPECT_EQ(loads[1], (std::pair<long, std::string>{201, "Splash"})) << "pressed in frame 200's GUI pass, loaded at the end of the next frame";
}

}  // namespace

}  // namespace mission_menu_run_test
}  // namespace
