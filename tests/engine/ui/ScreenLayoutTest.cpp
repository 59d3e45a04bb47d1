// The layout report (what is on the screen, element by element) and the safe area an advert banner
// leaves: canvases laid out in it, and the elements the report lists or leaves out.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "UiTestSupport.h"
#include "engine/core/Registry.h"
#include "engine/mediation/MediationAgent.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Gui.h"
#include "engine/ui/ScreenLayout.h"

namespace {
namespace screen_layout_test {

using engine::GameObject;
using engine::Rect;
using engine::ScreenElement;
using engine::Vec3;

namespace {

constexpr int kHudLayer = 15;

// Gives a copy of the first element with that name, or an empty optional, so tests assert that it
// is there before using it. Copy members out as well: a reference into the returned temporary
// would dangle.
std::optional<ScreenElement> element(const std::vector<ScreenElement>& list, const std::string& name) {
    for (const ScreenElement& e : list)
        if (e.name == name) return e;
    return std::nullopt;
}

// The tolerance is in pixels; checks on projected or viewport rectangles pass a wider one.
void expectRect(const Rect& got, const Rect& want, float tolerance = 0.01f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.width, want.width, tolerance);
    EXPECT_NEAR(got.height, want.height, tolerance);
}

// Edges may touch, and each one may stick out by 0.01 pixel to absorb float rounding.
bool inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - 0.01f && inner.y >= outer.y - 0.01f && inner.x + inner.width <= outer.x + outer.width + 0.01f &&
           inner.y + inner.height <= outer.y + outer.height + 0.01f;
}

// The camera is left at the origin without rotation, so callers move it afterwards where that
// matters.
engine::Camera* camera(engine::World& w, const std::string& name, engine::CameraClear clear, int mask) {
    GameObject* o = w.createObject(name);
    auto* c = o->addComponent<engine::Camera>();
    c->clearFlags = clear;
    c->cullingMask = mask;
    return c;
}

GameObject* cube(engine::World& w, const std::string& name, const Vec3& position, const Vec3& scale, int layer) {
    GameObject* o = w.createObject(name);
    o->layer = layer;
    o->transform().setPosition(position);
    o->transform().setLocalScale(scale);
    // The reference is given both the loaded mesh and its asset name.
    o->addComponent<engine::MeshRenderer>()->mesh = engine::AssetRef<engine::Mesh>(w.assets().get<engine::Mesh>("cube"), "cube");
    return o;
}

// A banner from the ad SDK stand-in, loaded and shown.
void showBanner(uitest::Stage& stage, engine::BannerSize size = engine::BannerSize::Smart) {
    engine::MediationAgent& agent = stage.world.mediation();
    agent.init("85460dcd5");
    agent.loadBanner(size, engine::BannerPosition::Top);
    // The banner is not up as soon as it is asked for; these frames give the load time to finish.
    // The assertion below then stops a test from measuring a banner that never came.
    for (int i = 0; i < 60; ++i) stage.frame();
    ASSERT_TRUE(agent.bannerVisible());
}

// Draws a button and a scroll view with one label in sight and one scrolled out of it.
class LayoutGuiDrawer : public engine::Component {
public:
    void onGUI() override {
        engine::Gui::button({20, 600, 200, 100}, "Back");
        // The offset is fixed at 0 and the returned one dropped, so this view never scrolls. The
        // view covers y = 100 to 250 from the top: "seen" lands at 110 to 140, "scrolled out" at
        // 300 to 330.
        engine::Gui::beginScrollView({100, 100, 400, 150}, {0, 0}, {0, 0, 350, 300});
        engine::Gui::label({10, 10, 300, 30}, "seen");
        engine::Gui::label({10, 200, 300, 30}, "scrolled out");
        engine::Gui::endScrollView();
    }
};
KESTRAVA_COMPONENT(LayoutGuiDrawer)
KESTRAVA_REGISTER(LayoutGuiDrawer)

}  // namespace

TEST(ScreenLayout, CanvasImagesAndTheInkOfTextsThatShow) {
    uitest::Stage stage(1280, 720);
    GameObject* canvas = stage.canvas("Canvas");
    stage.element("Panel", canvas, {100, 200, 300, 80});
    GameObject* label = stage.element("Label", canvas, {500, 200, 400, 80}, false);
    auto* text = label->addComponent<engine::Text>();
    text->text = "Missile: 6";
    text->fontSize = 24;
    text->alignment = engine::TextAnchor::MiddleLeft;
    // Alpha 0 on an element as large as the screen: position and size cannot be what leaves it out
    // of the list.
    stage.element("Clear", canvas, {0, 0, 1280, 720})->getComponent<engine::Image>()->color.w = 0;
    stage.element("Hidden", canvas, {0, 0, 50, 50})->setActive(false);
    // Runs from x = 1200 to 1400 on a 1280 screen, so part of it shows; the next element starts at
    // 1300 and shows nothing.
    stage.element("Overhang", canvas, {1200, 10, 200, 40});
    stage.element("Offscreen", canvas, {1300, 10, 200, 40});
    GameObject* off = stage.canvas("OffCanvas", 5);
    stage.element("InOff", off, {0, 0, 50, 50});
    // Only the canvas component is switched off. The object and its child stay active, so the
    // report has to look at the canvas itself.
    off->getComponent<engine::Canvas>()->setEnabled(false);
    stage.frame();

    auto list = engine::screenLayout(stage.world);
    ASSERT_TRUE(element(list, "Canvas/Panel"));
    expectRect(element(list, "Canvas/Panel")->rect, {100, 200, 300, 80});
    ASSERT_TRUE(element(list, "Canvas/Label"));
    // For a text the report gives the box around the drawn glyphs, so the bounds below are loose
    // ranges that leave room for font metrics.
    const Rect ink = element(list, "Canvas/Label")->rect;
    EXPECT_EQ(element(list, "Canvas/Label")->kind, "text");
    EXPECT_TRUE(inside(ink, {500, 200, 400, 80})) << "the glyphs sit inside their element";
    EXPECT_NEAR(ink.x, 500, 3) << "left-aligned at the element's left edge";
    EXPECT_GT(ink.width, 80);
    EXPECT_LT(ink.width, 200) << "the glyphs' box, not the element's 400";
    EXPECT_GT(ink.height, 14);
    EXPECT_LT(ink.height, 30);
    EXPECT_FALSE(element(list, "Canvas/Clear")) << "fully transparent";
    EXPECT_FALSE(element(list, "Canvas/Hidden")) << "inactive";
    ASSERT_TRUE(element(list, "Canvas/Overhang"));
    expectRect(element(list, "Canvas/Overhang")->rect, {1200, 10, 200, 40});   // whole, past the right edge
    EXPECT_FALSE(element(list, "Canvas/Offscreen")) << "wholly off the screen";
    EXPECT_FALSE(element(list, "OffCanvas/InOff")) << "its canvas is off";
}

TEST(ScreenLayout, OverlayCamerasListWhatTheyDrawWorldCamerasDoNot) {
    uitest::Stage stage(1280, 720);
    engine::World& w = stage.world;
    // Placed 10 units in front of Scenery, so the cube really is in view and goes unlisted only
    // because a world camera draws it.
    camera(w, "World Camera", engine::CameraClear::Skybox, ~(1 << kHudLayer))->transform().setPosition({0, 0, -10});
    engine::Camera* hud = camera(w, "HUD Camera", engine::CameraClear::Depth, 1 << kHudLayer);
    hud->orthographic = true;
    hud->orthographicSize = 7;
    hud->depth = 1;
    // A thousand units below the scene, so the HUD objects are placed relative to y = -1000:
    // Button at -998 is 2 units above the centre of the picture.
    hud->transform().setPosition({0, -1000, 0});
    // 14 units over 720 pixels: a 2 x 1 box at (3, 2) is 102.9 x 51.4 pixels around (640 + 154.3, 360 + 102.9).
    cube(w, "Button", {3, -998, 10}, {2, 1, 0.2f}, kHudLayer);
    cube(w, "Scenery", {0, 0, 0}, {1, 1, 1}, 0);
    // The cube spans z = -5.5 to -4.5, wholly behind the HUD camera at z = 0, though its layer is
    // in the mask.
    cube(w, "Behind", {0, -1000, -5}, {1, 1, 1}, kHudLayer);
    GameObject* caption = w.createObject("Caption");
    caption->layer = kHudLayer;
    caption->transform().setPosition({-3, -1000, 10});
    auto* t = caption->addComponent<engine::TextMesh>();
    t->text = "THRUST";
    t->characterSize = 0.5f;
    stage.frame();

    auto list = engine::screenLayout(w);
    const float unit = 720.0f / 14;
    ASSERT_TRUE(element(list, "Button"));
    EXPECT_EQ(element(list, "Button")->kind, "mesh");
    // The lower left corner is half the box's size from its centre: 3 - 1 = 2 units right and 2 -
    // 0.5 = 1.5 units up, about (742.9, 437.1) in pixels. Depth does not enter, as the camera is
    // orthographic.
    expectRect(element(list, "Button")->rect, {640 + 2 * unit, 360 + 1.5f * unit, 2 * unit, unit}, 0.05f);
    EXPECT_FALSE(element(list, "Scenery")) << "drawn by the world camera only";
    EXPECT_FALSE(element(list, "Behind")) << "behind the HUD camera";
    ASSERT_TRUE(element(list, "Caption"));
    const Rect c = element(list, "Caption")->rect;
    EXPECT_EQ(element(list, "Caption")->kind, "text3d");
    EXPECT_NEAR(c.x + c.width * 0.5f, 640 - 3 * unit, 2) << "centred on its object";
    EXPECT_NEAR(c.y + c.height * 0.5f, 360, 4);
    EXPECT_GT(c.width, 3 * 0.5f * unit) << "six capitals are wider than three ems";
    EXPECT_FALSE(element(list, "World Camera")) << "a full-screen camera is no element";
}

TEST(ScreenLayout, APartialViewIsOneElementAndAPerspectiveOverlayCutsWhatLiesBehindTheEye) {
    uitest::Stage stage(1280, 720);
    engine::World& w = stage.world;
    // Nothing in this scene is on layer 7, so the view is listed for the area it covers and not
    // for what it draws.
    engine::Camera* map = camera(w, "Map Camera", engine::CameraClear::SolidColor, 1 << 7);
    map->rect = {0.01f, 0.6f, 0.2f, 0.35f};
    engine::Camera* cockpit = camera(w, "Cockpit Camera", engine::CameraClear::Depth, 1 << 3);
    cockpit->fieldOfView = 70;
    cockpit->nearClipPlane = 0.05f;
    cockpit->depth = 2;
    // A dashboard from behind the eye to 1 unit ahead, its top 0.4 below the eye: only its front part
    // shows, in the lower part of the picture.
    cube(w, "Dash", {0, -0.7f, 0}, {2, 0.6f, 2}, 3);
    stage.frame();

    auto list = engine::screenLayout(w);
    ASSERT_TRUE(element(list, "Map Camera"));
    EXPECT_EQ(element(list, "Map Camera")->kind, "view");
    // The viewport fractions times 1280 x 720: 0.01 gives 12.8, 0.6 gives 432, 0.2 gives 256 and
    // 0.35 gives 252. The tolerance of 0.6 would also accept edges set on whole pixels.
    expectRect(element(list, "Map Camera")->rect, {12.8f, 432, 256, 252}, 0.6f);
    ASSERT_TRUE(element(list, "Dash"));
    const Rect dash = element(list, "Dash")->rect;
    // The top edge nearest the eye that shows lies at the near plane... its farthest is at z = 1:
    // 0.4 below at 1 ahead is 0.4 / tan(35 degrees) of the half height below the centre.
    const float t = std::tan(35 * engine::math::kDeg2Rad);
    // 0.4 / 0.7002 is 0.571 of the half height, about 206 pixels below the centre, so the top edge
    // lies near y = 154.
    EXPECT_NEAR(dash.y + dash.height, 360 - 360 * (0.4f / 1) / t, 2) << "the top of the dashboard's far edge";
    EXPECT_LT(dash.y, 0) << "it runs off the bottom of the screen";
    // At z = 1 the box would span only about x = 126 to 1154. It is the part close to the eye that
    // passes both sides of the screen.
    EXPECT_LT(dash.x, 0);
    EXPECT_GT(dash.x + dash.width, 1280) << "and off both sides: the report keeps the whole box";
    // At the near plane, 0.05 ahead, the bottom 1 unit below the eye projects to about y = -9900.
    // Without the cut, points at or behind the eye would have no usable projection.
    EXPECT_GT(dash.y, -1e6f) << "cut at the near plane, not stretched to infinity";
}

TEST(ScreenLayout, GuiElementsAreListedWhereTheyShowAndRoundedToWholePixels) {
    uitest::Stage stage(1280, 720);
    stage.world.createObject("Drawer")->addComponent<LayoutGuiDrawer>();
    stage.frame();

    auto list = engine::screenLayout(stage.world);
    ASSERT_TRUE(element(list, "button:Back"));
    // The report counts y from the bottom, the GUI from the top: 720 - 600 - 100 = 20.
    expectRect(element(list, "button:Back")->rect, {20, 20, 200, 100});
    ASSERT_TRUE(element(list, "label:seen"));
    expectRect(element(list, "label:seen")->rect, {110, 720 - 140, 300, 30});
    EXPECT_FALSE(element(list, "label:scrolled out"));

    // The low edges round down and the high edges up: x runs from 10.2 to 30.7 and becomes 10 to
    // 31, width 21; y runs from 5.9 to 8.9 and becomes 5 to 9, height 4.
    engine::Json j = engine::screenLayoutJson({{"A", "image", {10.2f, 5.9f, 20.5f, 3.0f}}});
    EXPECT_EQ(j, engine::Json::parse(R"([{"name": "A", "kind": "image", "rect": [10, 5, 21, 4]}])")) << "widened to whole pixels";
}

TEST(ScreenLayout, ABannerTakesAStripAndCanvasesThatKeepClearLayOutBelowIt) {
    for (bool smart : {true, false}) {
        SCOPED_TRACE(smart ? "smart banner" : "fixed banner");
        uitest::Stage stage(960, 720);
        GameObject* hud = stage.canvas("HUD");
        hud->getComponent<engine::Canvas>()->safeArea = true;
        GameObject* plain = stage.canvas("Plain");
        // Both canvases get the same child, so any difference between their rectangles comes from
        // the safeArea flag alone.
        for (GameObject* c : {hud, plain}) {
            GameObject* o = stage.world.createObject("TopLeft", &c->transform());
            auto* r = o->addComponent<engine::RectTransform>();
            // Anchor and pivot in the top left corner tie the box to the top of its canvas: with
            // an offset of -12 and a height of 50 its lower edge is 62 below that top.
            r->anchorMin = r->anchorMax = r->pivot = {0, 1};
            r->anchoredPosition = {12, -12};
            r->sizeDelta = {100, 50};
            o->addComponent<engine::Image>();
        }
        // Looks the rectangle up anew on each call, so it shows the layout at that moment.
        auto rectOf = [&](GameObject* c) { return c->transform().find("TopLeft")->gameObject().getComponent<engine::RectTransform>()->screenRect(); };
        expectRect(stage.world.ui().safeArea(), {0, 0, 960, 720});
        expectRect(rectOf(hud), {12, 720 - 62, 100, 50});

        showBanner(stage, smart ? engine::BannerSize::Smart : engine::BannerSize::Banner);
        const Rect banner = stage.world.mediation().bannerRect();
        expectRect(banner, smart ? Rect{0, 640, 960, 80} : Rect{116, 640, 728, 80});
        // The same for both sizes: the fixed banner is 728 wide and centred at (960 - 728) / 2 =
        // 116, yet the whole 80-pixel strip is given up, not just the part it covers.
        expectRect(stage.world.ui().safeArea(), {0, 0, 960, 640});
        expectRect(rectOf(hud), {12, 640 - 62, 100, 50});
        expectRect(rectOf(plain), {12, 720 - 62, 100, 50});   // a canvas without safeArea keeps the whole screen
        auto list = engine::screenLayout(stage.world);
        ASSERT_TRUE(element(list, "AdPlaceholder/AdBanner"));
        expectRect(element(list, "AdPlaceholder/AdBanner")->rect, banner);

        stage.world.mediation().hideBanner();
        // Checked with no frame in between, so hiding the banner must give the strip back at once,
        // for the safe area and for the laid-out canvas.
        expectRect(stage.world.ui().safeArea(), {0, 0, 960, 720});
        expectRect(rectOf(hud), {12, 720 - 62, 100, 50});
    }
}

}  // namespace screen_layout_test
}  // namespace
