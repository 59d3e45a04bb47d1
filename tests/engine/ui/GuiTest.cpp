/*
 * Tests the immediate-mode GUI: button presses, scroll views, the report made for each element,
 * texture fitting, skin loading and the ImGui backend. Most tests put a draw function into a
 * GuiProbe, run frames on a GuiStage with simulated input, and then read what the probe collected
 * (pressed, scroll) and what the gui hook reported. GUI rectangles count y from the top while the
 * input's mouse and touch positions count it from the bottom, so pointer points are flipped on the
 * 720-pixel height before they are fed in. A press lasts until a later frame releases it, so each
 * sequence has to let go before it can press again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "UiTestSupport.h"
#include "engine/core/Registry.h"
#include "engine/ui/Gui.h"
#include "engine/ui/ImGuiBackend.h"
#include "engine/ui/RecordingGuiBackend.h"

namespace {
namespace gui_test {

using engine::Gui;
using engine::Input;
using engine::Json;
using engine::Rect;
using engine::Vec2;
using uitest::Stage;

namespace {

// Draws what the test asks for in the GUI pass and keeps what the buttons answered.
class GuiProbe : public engine::Component {
public:
    // May stay empty: onGUI then draws nothing. Whatever the function captures by reference must
    // outlive the frames that run it.
    std::function<void(GuiProbe&)> draw;
    std::vector<std::string> pressed;
    // The offset has to survive between frames here, because beginScrollView takes the current one
    // and returns the new one; draw functions pass it in and store the result back.
    Vec2 scroll{0, 0};
    void onGUI() override {
        if (draw) draw(*this);
    }
    void button(const Rect& r, const std::string& text) {
        if (Gui::button(r, text)) pressed.push_back(text);
    }
};
KESTRAVA_COMPONENT(GuiProbe)
KESTRAVA_REGISTER(GuiProbe)

// A 1280 x 720 screen with a probe and the gui reports of each frame.
struct GuiStage : Stage {
    // The object belongs to the stage's world, so the pointer is good only as long as the stage.
    GuiProbe* probe;
    std::vector<Json> reports;
    GuiStage() {
        probe = world.createObject("Gui")->addComponent<GuiProbe>();
        // Reports pile up over frames until a test clears them. The hook captures this, so a
        // GuiStage must stay at the address where it was built.
        world.hooks.gui = [this](const Json& e) { reports.push_back(e); };
    }
    // A left click at a point given from the top-left, as the GUI counts.
    void clickTopLeft(Vec2 p) {
        // Flips y for the input: the point (75, 630) from the top becomes (75, 90) from the
        // bottom.
        Vec2 mouse{p.x, 720 - p.y};
        // The button stays down after this frame, so a further click needs a frame that releases
        // it first.
        frame([=](Input& in) { in.setMousePosition(mouse); in.setMouseButton(0, true); });
    }
};

TEST(Gui, ButtonsAnswerAClickInsideThemCountedFromTheTopLeft) {
    GuiStage stage;
    stage.probe->draw = [](GuiProbe& g) {
        g.button({15, 600, 120, 60}, "Back");
        g.scroll = Gui::beginScrollView({100, 100, 400, 150}, g.scroll, {0, 0, 350, 500});
        g.button({0, 0, 100, 30}, "First");    // scrolled up out of the view
        g.button({0, 60, 100, 30}, "Third");
        Gui::endScrollView();
    };
    // With the view at (100, 100) and a scroll of 50, Third shows at y = 100 + 60 - 50 = 110 to
    // 140, so a click at 125 hits it and one at 175, inside its unscrolled place of 160 to 190,
    // does not. First lands at 50 to 80, above the view's top edge at 100, so a click at 60 falls
    // on its rectangle but is clipped away.
    stage.probe->scroll = {0, 50};
    struct Case { const char* name; Vec2 at; std::vector<std::string> pressed; };
    const Case cases[] = {
        {"inside Back", {75, 630}, {"Back"}},
        {"the same point measured from the bottom is outside", {75, 90}, {}},
        {"just right of Back", {140, 630}, {}},
        {"a button in the scroll view, offset by view and scroll", {150, 125}, {"Third"}},
        {"a button scrolled out of sight", {150, 60}, {}},
        {"a button's place without the scroll", {150, 175}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stage.probe->pressed.clear();
        stage.clickTopLeft(c.at);
        EXPECT_EQ(stage.probe->pressed, c.pressed);
        // Emptied so that the check below sees only presses made while the button is held or
        // released. The release also lets the next case start with a fresh press.
        stage.probe->pressed.clear();
        stage.frame();   // held, then
        stage.frame([](Input& in) { in.setMouseButton(0, false); });
        EXPECT_TRUE(stage.probe->pressed.empty()) << "only the frame the button goes down";
    }
}

TEST(Gui, AFingerPressesButtonsAndDragsAScrollViewAsTheMouseDoes) {
    // Pointer steps by the mouse or by finger 0, at points given from the top-left.
    struct Pointer {
        bool touch;
        std::function<void(Input&)> down(Vec2 p) const {
            Vec2 at{p.x, 720 - p.y};
            // Copied into a local so that the returned function captures a plain bool; using touch
            // inside it would capture this and tie the function to the Pointer's lifetime.
            bool t = touch;
            return [=](Input& in) {
                if (t) in.beginTouch(0, at);
                else { in.setMousePosition(at); in.setMouseButton(0, true); }
            };
        }
        std::function<void(Input&)> move(Vec2 p) const {
            Vec2 at{p.x, 720 - p.y};
            bool t = touch;
            return [=](Input& in) {
                if (t) in.moveTouch(0, at);
                else in.setMousePosition(at);
            };
        }
        std::function<void(Input&)> up(Vec2 p) const {
            Vec2 at{p.x, 720 - p.y};
            bool t = touch;
            return [=](Input& in) {
                if (t) in.endTouch(0, at);
                else { in.setMousePosition(at); in.setMouseButton(0, false); }
            };
        }
    };
    // The same steps and the same expected numbers run for both pointers, each on its own stage,
    // so no scroll offset or held button leaks from the mouse run into the finger run.
    for (bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "a finger" : "the mouse");
        const Pointer p{touch};
        GuiStage stage;
        stage.probe->draw = [](GuiProbe& g) {
            g.button({15, 600, 120, 60}, "Back");
            g.scroll = Gui::beginScrollView({100, 100, 400, 150}, g.scroll, {0, 0, 350, 500});
            Gui::label({0, 0, 300, 30}, "row");
            Gui::endScrollView();
        };

        stage.frame(p.down({75, 630}));
        EXPECT_EQ(stage.probe->pressed, std::vector<std::string>{"Back"});
        stage.frame(p.up({75, 630}));
        stage.frame();

        // Pulled up 80 pixels in two steps: the rows below come into view.
        stage.frame(p.down({200, 200}));
        stage.frame(p.move({200, 170}));
        EXPECT_EQ(stage.probe->scroll, Vec2(0, 30));
        stage.frame(p.move({205, 120}));
        EXPECT_EQ(stage.probe->scroll, Vec2(0, 80));
        // The pointer is now far outside the view, yet the drag goes on: it belongs to the press
        // that began inside. Pulling down past the start stops at 0.
        stage.frame(p.move({205, 400}));
        EXPECT_EQ(stage.probe->scroll, Vec2(0, 0)) << "held at the top";
        // The lower limit is the content height less the view height, 500 - 150 = 350. The
        // sideways shift of 5 pixels has no effect, since the content is 350 wide and the view
        // 400.
        stage.frame(p.move({205, -900}));
        EXPECT_EQ(stage.probe->scroll, Vec2(0, 350)) << "and at the bottom of the content";
        stage.frame(p.up({205, -900}));
        stage.frame();
        // Mouse only: a mouse can move with no button down, whereas the finger's touch has already
        // ended.
        if (!touch) {
            stage.frame(p.move({205, 200}));
            EXPECT_EQ(stage.probe->scroll, Vec2(0, 350)) << "released: moving the mouse no longer scrolls";
        }

        // A press outside the view does not drag it.
        stage.frame(p.down({600, 400}));
        // The press at (600, 400) is right of the view's edge at 500 and below its edge at 250.
        // Had it started a drag, moving 200 pixels down would have taken the offset from 350 to
        // 150.
        stage.frame(p.move({600, 600}));
        EXPECT_EQ(stage.probe->scroll, Vec2(0, 350));
        stage.frame(p.up({600, 600}));
    }
}

TEST(Gui, EveryElementDrawnIsReportedInOrder) {
    GuiStage stage;
    engine::Texture background;
    background.name = "menu_background";
    stage.probe->draw = [&](GuiProbe& g) {
        Gui::drawTexture({0, 0, 1280, 720}, &background, engine::ScaleMode::ScaleAndCrop);
        Gui::drawTexture({5, 5, 10, 10}, nullptr);
        Gui::label({10, 20, 200, 30}, "Mission 1");
        // Starts out of range on purpose: y = 900 is cut to 500 - 150 = 350, and x = -5 to 0. Both
        // the returned offset and the reported one are the clamped values.
        g.scroll = Gui::beginScrollView({440, 100, 400, 150}, {-5, 900}, {0, 0, 350, 500});
        // At content y = 600 and scroll 350 this lies at 350 on the screen, below the view's end
        // at 250. It is still reported, with its rectangle as passed in and not moved by view or
        // scroll.
        g.button({15, 600, 120, 60}, "Back");
        Gui::endScrollView();
    };
    stage.frame();
    ASSERT_EQ(stage.reports.size(), 5u);
    EXPECT_EQ(stage.reports[0], Json::parse(R"({"kind": "texture", "rect": [0, 0, 1280, 720], "texture": "menu_background"})"));
    EXPECT_EQ(stage.reports[1], Json::parse(R"({"kind": "texture", "rect": [5, 5, 10, 10], "texture": null})"));
    EXPECT_EQ(stage.reports[2], Json::parse(R"({"kind": "label", "rect": [10, 20, 200, 30], "text": "Mission 1"})"));
    EXPECT_EQ(stage.reports[3], Json::parse(R"({"kind": "scrollView", "rect": [440, 100, 400, 150], "content": [0, 0, 350, 500],
                                              "scroll": [0, 350]})"));
    EXPECT_EQ(stage.reports[4], Json::parse(R"({"kind": "button", "rect": [15, 600, 120, 60], "text": "Back"})"));
    EXPECT_EQ(stage.probe->scroll, Vec2(0, 350)) << "the scroll offset is clamped to the content";
    // The hook only appends, so without this the second frame would bring the count to ten.
    stage.reports.clear();
    stage.frame();
    EXPECT_EQ(stage.reports.size(), 5u) << "reported again every pass";
}

TEST(Gui, TheImGuiBackendReportsAndAnswersLikeTheRecordingOne) {
    // Plays one script on either backend: press Third, release, press Back. Results are copied
    // into the tuple, since the stage is gone when the function returns.
    auto run = [](bool imgui) {
        GuiStage stage;
        if (imgui) stage.world.gui().setBackend(std::make_unique<engine::ImGuiBackend>(nullptr, nullptr));
        engine::GuiSkin skin;
        skin.fontSize = 30;
        stage.probe->draw = [&](GuiProbe& g) {
            Gui::setSkin(&skin);
            Gui::label({10, 20, 200, 30}, "Mission 1");
            g.scroll = Gui::beginScrollView({100, 100, 400, 150}, g.scroll, {0, 0, 350, 500});
            g.button({0, 60, 100, 30}, "Third");
            Gui::endScrollView();
            g.button({15, 600, 120, 60}, "Back");
        };
        stage.probe->scroll = {0, 50};
        stage.clickTopLeft({150, 125});
        // Without this release the second click would find the button already down and Back would
        // not be pressed.
        stage.frame([](Input& in) { in.setMouseButton(0, false); });
        stage.clickTopLeft({75, 630});
        // The cast is valid only in the ImGui run, where that backend was installed above; the
        // other run gives 0, which is not used.
        int vertices = imgui ? static_cast<engine::ImGuiBackend&>(stage.world.gui().backend()).lastVertexCount() : 0;
        return std::make_tuple(stage.reports, stage.probe->pressed, vertices);
    };
    auto [recorded, recordedPressed, none] = run(false);
    auto [drawn, drawnPressed, vertices] = run(true);
    EXPECT_EQ(drawn, recorded);
    EXPECT_EQ(drawnPressed, recordedPressed);
    EXPECT_EQ(drawnPressed, (std::vector<std::string>{"Third", "Back"}));
    EXPECT_GT(vertices, 100) << "ImGui built the frame's shapes and text";
}

TEST(Gui, TexturesFitTheirRectByScaleMode) {
    struct Case { const char* name; Rect r; int w, h; engine::ScaleMode mode; Rect drawn; engine::Vec4 uv; };
    using engine::ScaleMode;
    // Fitting takes the smaller of the two scale factors and centres the picture: 200 x 100 in a
    // 100 square is scaled by 0.5 to 100 x 50, so y = 10 + 25 = 35. Cropping takes the larger one
    // and trims the uv range, given as left, top, right, bottom: 400 x 100 in a 100 square shows a
    // quarter of the width, 0.375 to 0.625.
    const Case cases[] = {
        {"stretch", {0, 0, 200, 100}, 100, 100, ScaleMode::StretchToFill, {0, 0, 200, 100}, {0, 0, 1, 1}},
        {"fit a square in a wide rect", {0, 0, 200, 100}, 100, 100, ScaleMode::ScaleToFit, {50, 0, 100, 100}, {0, 0, 1, 1}},
        {"fit a wide picture in a square", {10, 10, 100, 100}, 200, 100, ScaleMode::ScaleToFit, {10, 35, 100, 50}, {0, 0, 1, 1}},
        {"crop a square to a wide rect", {0, 0, 200, 100}, 100, 100, ScaleMode::ScaleAndCrop, {0, 0, 200, 100}, {0, 0.25f, 1, 0.75f}},
        {"crop a wide picture to a square", {0, 0, 100, 100}, 400, 100, ScaleMode::ScaleAndCrop, {0, 0, 100, 100}, {0.375f, 0, 0.625f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rect drawn;
        engine::Vec4 uv;
        engine::ImGuiBackend::fitTexture(c.r, c.w, c.h, c.mode, drawn, uv);
        EXPECT_FLOAT_EQ(drawn.x, c.drawn.x);
        EXPECT_FLOAT_EQ(drawn.y, c.drawn.y);
        EXPECT_FLOAT_EQ(drawn.width, c.drawn.width);
        EXPECT_FLOAT_EQ(drawn.height, c.drawn.height);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(uv[i], c.uv[i]) << i;
    }
}

TEST(Gui, SkinsLoadByNameFromTheSkinFiles) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's files.
    fs::path root = fs::temp_directory_path() / ("kestrava-skins-" + std::to_string(::getpid()));
    fs::create_directories(root / "skins");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // world reads it.
    std::ofstream(root / "skins" / "menu.json") << R"({
        "MissionSkin": {"fontSize": 24, "textColor": [1, 0.9, 0.2], "buttonColor": [0.1, 0.2, 0.3, 0.5]},
        "MissionSkin_480x320": {"fontSize": 12},
        "Twice": {}, "BadColour": {"textColor": [1, 2]}, "BadSize": {"fontSize": 0}, "Typo": {"fontsize": 3}})";
    std::ofstream(root / "skins" / "other.json") << R"({"Twice": {}})";
    {
        engine::WorldOptions options;
        options.dataDir = root.string();
        engine::World w(options);
        std::string error;
        auto* big = w.assets().get<engine::GuiSkin>("MissionSkin", &error);
        ASSERT_NE(big, nullptr) << error;
        EXPECT_FLOAT_EQ(big->fontSize, 24);
        // Three numbers make an opaque colour, with alpha filled in as 1; a fourth number, as in
        // buttonColor, is the alpha.
        EXPECT_EQ(big->textColor, engine::Vec4(1, 0.9f, 0.2f, 1));
        EXPECT_EQ(big->buttonColor, engine::Vec4(0.1f, 0.2f, 0.3f, 0.5f));
        EXPECT_EQ(big->scrollBackground, engine::GuiSkin{}.scrollBackground) << "unset keys keep their defaults";
        auto* small = w.assets().get<engine::GuiSkin>("MissionSkin_480x320", &error);
        ASSERT_NE(small, nullptr) << error;
        EXPECT_FLOAT_EQ(small->fontSize, 12);

        struct Bad { const char* name; const char* message; };
        // These entries share menu.json with the two skins loaded above, so a bad entry fails only
        // its own lookup and not the whole file.
        const Bad bad[] = {
            {"Twice", "skin 'Twice' is defined twice: in skins/menu.json and in skins/other.json"},
            {"BadColour", "skins/menu.json: /BadColour/textColor: expected a colour"},
            {"BadSize", "skins/menu.json: /BadSize/fontSize: expected a font size above 0"},
            {"Typo", "skins/menu.json: /Typo/fontsize: unknown key"},
            {"Nowhere", "no skin named 'Nowhere'"},
        };
        for (const Bad& b : bad) {
            SCOPED_TRACE(b.name);
            EXPECT_EQ(w.assets().get<engine::GuiSkin>(b.name, &error), nullptr);
            EXPECT_NE(error.find(b.message), std::string::npos) << error;
        }

        // Skin files go through the engine's JSON reader and its limits like every data file.
        std::ofstream(root / "skins" / "zz.json") << R"({"Huge": {"fontSize": 1e400}})";
        // The file was written after this world had already served other skins, so the lookup has
        // to notice files added later. 1e400 exceeds the largest double, about 1.8e308.
        EXPECT_EQ(w.assets().get<engine::GuiSkin>("Huge", &error), nullptr);
        EXPECT_NE(error.find("skins/zz.json: line 1, column 23 (/Huge/fontSize): a number beyond the range of a double"), std::string::npos)
            << error;
    }
    // Runs once the world's scope has closed, so nothing is still using the directory.
    fs::remove_all(root);
}

TEST(Gui, AnImGuiFrameOpensOnlyForAPassThatDrawsSomething) {
    // Scenes without a GUI (the flight) never pay for ImGui's frame, nor build its font atlas in a window.
    GuiStage stage;
    stage.world.gui().setBackend(std::make_unique<engine::ImGuiBackend>(nullptr, nullptr));
    auto& imgui = static_cast<engine::ImGuiBackend&>(stage.world.gui().backend());
    bool draw = false;
    stage.probe->draw = [&](GuiProbe&) {
        if (draw) Gui::label({10, 20, 200, 30}, "Mission 1");
    };
    // frames is the running total of ImGui frames opened, while shapes describes the latest pass
    // alone. That is why the fourth step expects the total to stay at 2 and the vertex count to
    // fall back to 0.
    struct Step { bool draw; int frames; bool shapes; };
    const Step steps[] = {{false, 0, false}, {true, 1, true}, {true, 2, true}, {false, 2, false}, {true, 3, true}};
    for (const Step& s : steps) {
        draw = s.draw;
        stage.frame();
        EXPECT_EQ(imgui.framesOpened(), s.frames) << "after a pass that " << (s.draw ? "drew" : "drew nothing");
        EXPECT_EQ(imgui.lastVertexCount() > 0, s.shapes);
    }
}

}  // namespace

}  // namespace gui_test
}  // namespace
