// The missions screen as the GUI pass draws it: the layout at 320 and 640 pixels high, the skin,
// the check marks read from the stored counters, and "Back".
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/RecordingGuiBackend.h"
#include "progress/MissionMenu.h"

namespace {
namespace mission_menu_test {

using engine::Json;

namespace {

// Each test builds a rig that loads a one-object missions scene from inline JSON into a private
// world, steps it frame by frame and inspects the GUI events that the world's hook reports. The
// expectations are thus about what was drawn, in drawing order, and not about the menu's inner
// state, apart from its scale. Preferences and screen size have to be in place before the scene
// loads, and the recorded list covers one frame at a time. Clicks come from a scripted input
// source that the world polls.
constexpr float kDt = 1.0f / 60;

// Presses the left mouse button at a point (pixels from the top-left) on one frame.
class ClickAt : public engine::InputSource {
public:
    // The point is given downwards from the top, as GUI rectangles are, while the mouse position
    // counts upwards from the bottom. On a screen 320 high, a point 290 from the top is stored as
    // y = 30.
    ClickAt(long frame, float x, float yFromTop, int screenHeight) : frame_(frame), x_(x), y_(float(screenHeight) - yFromTop) {}
    void poll(engine::Input& input, long frame) override {
        input.setMousePosition({x_, y_});
        // The button is down on the one matching frame and up on the others, so a single click
        // results however long the test runs.
        input.setMouseButton(0, frame == frame_);
    }

private:
    long frame_;
    float x_, y_;
};

struct MenuRig {
    engine::World world;
    MissionMenu* menu = nullptr;
    std::vector<Json> drawn;   // the last GUI pass

    // The order matters: size and stored values go in first, so that the menu finds them from its
    // first moment, and the hook is set before the load. The hook captures this, so a rig must
    // stay at the address where it was built.
    MenuRig(int width, int height, const std::map<std::string, int>& stored = {}) {
        world.device().screenWidth = width;
        world.device().screenHeight = height;
        for (const auto& [key, value] : stored) world.prefs().setInt(key, value);
        world.hooks.gui = [this](const Json& e) { drawn.push_back(e); };
        world.loadSceneFromJson(Json::parse(R"({"objects": [{"name": "Mission Menu", "components": {"MissionMenu": {
            "guiSkin": "MissionsSkin", "guiSkin_480x320": "MissionsSkinSmall", "checkMark": "check_mark",
            "menuTexture": "missions_background"}}}]})"),
                                "missions-test");
        // Looked up once, after the load has created the object. The world owns it.
        menu = world.findObjectOfType<MissionMenu>();
    }
    void frame() {
        // Without this the events of earlier frames would pile up, and the counts of buttons and
        // labels would be wrong.
        drawn.clear();
        world.step(kDt);
    }
    std::vector<Json> of(const std::string& kind) const {
        std::vector<Json> out;
        for (const Json& e : drawn)
            if (e.value("kind", "") == kind) out.push_back(e);
        return out;
    }
    // Gives an empty string when the backend is not the recording one or has no skin set, so a
    // comparison with a skin name fails instead of crashing.
    std::string skin() {
        auto* rec = dynamic_cast<engine::RecordingGuiBackend*>(&world.gui().backend());
        return rec && rec->skin() ? rec->skin()->name : "";
    }
    // The rows that show a check mark, from the check marks' rectangles.
    std::set<int> checkedRows() const {
        std::set<int> rows;
        const float s = menu->scale;
        for (const Json& e : of("texture")) {
            if (e["texture"] != "check_mark") continue;
            // Undoes the layout to get a row from a mark's y. Marks sit 3 units above their label,
            // whose top is at 10 + 30 * row. At scale 2, row 1 has its mark at y = 74: 74 / 2 + 3
            // - 10 = 30, and 30 / 30 = 1. Rounding absorbs float error from the scaling.
            rows.insert(static_cast<int>(std::lround((e["rect"][1].get<float>() / s + 3 - 10) / 30)));
            // The y has already been turned into the row, so it is copied from the event, and this
            // line pins x, width and height.
            EXPECT_EQ(e["rect"], (Json{350 * s, e["rect"][1], 25 * s, 25 * s}));
        }
        return rows;
    }
};

Json rect(float x, float y, float w, float h) { return Json{x, y, w, h}; }

TEST(MissionMenu, LayoutForTheReferenceAndTheDoubleHeight) {
    struct Case {
        int width, height;
        float scale;
        Json back, list, content;
        const char* skin;
    };
    // Scale is height / 320 and ignores the width: 720 / 320 = 2.25. The list is centred, so its x
    // is (width - 400 * scale) / 2, which gives 190 at 1280 wide and goes negative, -50, at 300
    // wide. The content height grows with the scale while its width stays 350.
    const Case cases[] = {
        {480, 320, 1, rect(15, 260, 120, 60), rect(40, 100, 400, 150), rect(0, 0, 350, 250), "MissionsSkinSmall"},
        {960, 640, 2, rect(30, 520, 240, 120), rect(80, 200, 800, 300), rect(0, 0, 350, 500), "MissionsSkin"},
        {300, 320, 1, rect(15, 260, 120, 60), rect(-50, 100, 400, 150), rect(0, 0, 350, 250), "MissionsSkinSmall"},
        {1280, 720, 2.25f, rect(33.75f, 585, 270, 135), rect(190, 225, 900, 337.5f), rect(0, 0, 350, 562.5f), "MissionsSkin"},
    };
    for (const Case& c : cases) {
        MenuRig rig(c.width, c.height);
        rig.frame();
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_FLOAT_EQ(rig.menu->scale, c.scale) << what;
        EXPECT_EQ(rig.skin(), c.skin) << what;
        ASSERT_FALSE(rig.drawn.empty()) << what;
        EXPECT_EQ(rig.drawn[0]["kind"], "texture");
        EXPECT_EQ(rig.drawn[0]["rect"], rect(0, 0, float(c.width), float(c.height))) << "the picture fills the screen";
        EXPECT_EQ(rig.drawn[0]["texture"], "missions_background");
        std::vector<Json> buttons = rig.of("button");
        // Stops the test here when the count is off, since the next lines index element 0.
        ASSERT_EQ(buttons.size(), 1u) << what;
        EXPECT_EQ(buttons[0]["text"], "Back");
        EXPECT_EQ(buttons[0]["rect"], c.back) << what;
        std::vector<Json> views = rig.of("scrollView");
        ASSERT_EQ(views.size(), 1u) << what;
        EXPECT_EQ(views[0]["rect"], c.list) << what;
        EXPECT_EQ(views[0]["content"], c.content) << what;

        std::vector<Json> labels = rig.of("label");
        // The row index counts from 0 and differs from the printed number after the fifth text,
        // because no label is numbered 06: row 5 shows "07)".
        const std::vector<std::string> texts = {"01) Fly 300 km.", "02) Destroy 20 enemies.", "03) Destroy 40 Copters.",
                                                "04) Destroy 40 Hunters.", "05) Fly 750 km.", "07) Destroy 40 Sky Angles.",
                                                "08) Destroy 40 Sky Kongs.", "09) Fly 1500 km."};
        ASSERT_EQ(labels.size(), texts.size()) << what;
        for (std::size_t k = 0; k < texts.size(); ++k) {
            const float s = c.scale;
            EXPECT_EQ(labels[k]["text"], texts[k]);
            EXPECT_EQ(labels[k]["rect"], rect(10 * s, (10 + 30 * float(k)) * s, 350 * s, 30 * s)) << what << " row " << k;
        }
        EXPECT_TRUE(rig.checkedRows().empty()) << "an empty store marks nothing";
    }
}

TEST(MissionMenu, CheckMarksFollowTheStoredCounters) {
    struct Case {
        std::map<std::string, int> stored;
        std::set<int> rows;
    };
    // Kill rows are thresholds: 19 of 20 leaves row 1 unmarked, 20 and 400 both mark it. Distance
    // rows need exactly 1, so 2, -1 and 40 mark nothing. The last case also shows that
    // helicopterCount belongs to no row.
    const Case cases[] = {
        {{{"destroy20Enemies", 19}}, {}},
        {{{"destroy20Enemies", 20}}, {1}},
        {{{"destroy20Enemies", 400}}, {1}},
        {{{"fly300", 1}}, {0}},
        {{{"fly300", 2}}, {}},
        {{{"fly300", -1}}, {}},
        {{{"copterCount", 39}, {"hunterCount", 40}}, {3}},
        {{{"copterCount", 40}, {"skyAngleCount", 41}, {"skyKongCount", 40}}, {2, 5, 6}},
        {{{"fly750", 1}, {"fly1500", 1}, {"fly300", 1}}, {0, 4, 7}},
        {{{"fly1500", 40}, {"helicopterCount", 99}}, {}},
    };
    for (const Case& c : cases) {
        // Both scales are tried, at 480 and 960 pixels wide, because the rows are worked out from
        // scaled rectangles.
        for (int height : {320, 640}) {
            MenuRig rig(height * 3 / 2, height, c.stored);
            rig.frame();
            std::string what;
            for (const auto& [k, v] : c.stored) what += k + "=" + std::to_string(v) + " ";
            EXPECT_EQ(rig.checkedRows(), c.rows) << what << "at " << height;
        }
    }
}

TEST(MissionMenu, CheckMarksComeBeforeTheLabelsAndTheStoreIsReadEveryPass) {
    MenuRig rig(480, 320, {{"destroy20Enemies", 19}});
    rig.frame();
    EXPECT_TRUE(rig.checkedRows().empty());
    rig.world.prefs().setInt("destroy20Enemies", 20);
    rig.frame();
    EXPECT_EQ(rig.checkedRows(), (std::set<int>{1}));
    // After the loop firstLabel is the lowest label index and lastMark the highest mark index, so
    // one comparison covers every pair. The row check above has shown that a mark exists.
    std::size_t firstLabel = rig.drawn.size(), lastMark = 0;
    for (std::size_t i = 0; i < rig.drawn.size(); ++i) {
        if (rig.drawn[i]["kind"] == "label") firstLabel = std::min(firstLabel, i);
        if (rig.drawn[i].value("texture", Json()) == "check_mark") lastMark = i;
    }
    EXPECT_LT(lastMark, firstLabel) << "a label is drawn over its check mark";
}

TEST(MissionMenu, BackLoadsTheFirstSceneAndTheScreenWritesNothing) {
    MenuRig rig(480, 320, {{"fly300", 1}});
    const auto before = rig.world.prefs().all();
    // Aims at the centre of "Back", whose rectangle is (15, 260, 120, 60) at this size. Frames
    // count from 0, so frame 3 is the fourth step.
    rig.world.setInputSource(std::make_unique<ClickAt>(3, 15 + 60, 260 + 30, 320));
    std::vector<std::string> loads;
    // Installed after the rig has loaded its own scene, so the list holds just the loads that
    // follow.
    rig.world.hooks.sceneLoaded = [&](const std::string& scene) { loads.push_back(scene); };
    for (int i = 0; i < 3; ++i) rig.frame();
    EXPECT_TRUE(loads.empty());
    rig.frame();   // the press
    rig.frame();   // the load happens at the end of a frame
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ(loads[0], rig.world.buildScenes()[0]);
    EXPECT_EQ(loads[0], "Splash");
    EXPECT_EQ(rig.world.prefs().all(), before);
}

}  // namespace

}  // namespace mission_menu_test
}  // namespace
