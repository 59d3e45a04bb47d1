#include <gtest/gtest.h>

#include "UiTestSupport.h"

namespace {
namespace ui_layout_test {

using engine::Rect;
using engine::RectTransform;
using engine::Vec2;

namespace {

void expectRect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3);
    EXPECT_NEAR(got.y, want.y, 1e-3);
    EXPECT_NEAR(got.width, want.width, 1e-3);
    EXPECT_NEAR(got.height, want.height, 1e-3);
}

TEST(UiLayout, AnchorsPivotAndSizeOnAScaledCanvas) {
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        Rect screen;     // pixels from the bottom-left of a 1280 x 720 screen, canvas scale 2
        Rect local;      // canvas units around the pivot
    };
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50}, {560, 350, 200, 100}, {-50, -25, 100, 50}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {15, 15}, {120, 60}, {30, 30, 240, 120}, {0, 0, 120, 60}},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 50}, {1160, 600, 100, 100}, {-50, -50, 50, 50}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {20, 40, 1240, 640}, {-310, -160, 620, 320}},
        {"bar along the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, -5}, {0, 30}, {0, 650, 1280, 60}, {-320, -30, 640, 30}},
        {"pivot off centre", {0.5f, 0}, {0.5f, 0}, {0.25f, 0}, {0, 0}, {40, 20}, {620, 0, 80, 40}, {-10, 0, 40, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uitest::Stage stage(1280, 720);
        engine::GameObject* canvas = stage.canvas("Canvas", 0, 360);
        engine::GameObject* o = stage.world.createObject("E", &canvas->transform());
        auto* r = o->addComponent<RectTransform>();
        r->anchorMin = c.anchorMin;
        r->anchorMax = c.anchorMax;
        r->pivot = c.pivot;
        r->anchoredPosition = c.anchoredPosition;
        r->sizeDelta = c.sizeDelta;
        expectRect(r->screenRect(), c.screen);
        expectRect(r->rect(), c.local);
        EXPECT_EQ(r->canvas(), canvas->getComponent<engine::Canvas>());
    }
}

TEST(UiLayout, ScalesWithTheScreenHeightAndNestsInParents) {
    uitest::Stage stage(1280, 720);
    engine::GameObject* canvas = stage.canvas("Canvas", 0, 360);
    auto* c = canvas->getComponent<engine::Canvas>();
    EXPECT_FLOAT_EQ(c->scaleFactor(), 2);
    expectRect(canvas->getComponent<RectTransform>()->screenRect(), {0, 0, 1280, 720});

    engine::GameObject* panel = stage.element("Panel", canvas, {15, 15, 120, 60}, false);
    engine::GameObject* child = stage.world.createObject("Child", &panel->transform());
    auto* r = child->addComponent<RectTransform>();
    r->anchorMin = r->anchorMax = {1, 0.5f};
    r->pivot = {0, 0.5f};
    r->anchoredPosition = {5, 0};
    r->sizeDelta = {10, 10};
    expectRect(r->screenRect(), {280, 80, 20, 20});

    // A plain object between two elements passes its parent's rectangle on.
    engine::GameObject* holder = stage.world.createObject("Holder", &panel->transform());
    engine::GameObject* deep = stage.element("Deep", holder, {0, 0, 10, 10});
    expectRect(deep->getComponent<RectTransform>()->screenRect(), {30, 30, 20, 20});

    stage.world.device().screenHeight = 360;
    stage.world.device().screenWidth = 640;
    EXPECT_FLOAT_EQ(c->scaleFactor(), 1);
    expectRect(canvas->getComponent<RectTransform>()->screenRect(), {0, 0, 640, 360});
    expectRect(r->screenRect(), {140, 40, 10, 10});

    // A nested canvas lays out like an element and takes its root's scale.
    engine::GameObject* inner = stage.element("Inner", panel, {10, 10, 50, 50}, false);
    auto* innerCanvas = inner->addComponent<engine::Canvas>();
    innerCanvas->referenceHeight = 100;
    EXPECT_FLOAT_EQ(innerCanvas->scaleFactor(), 1);
    expectRect(inner->getComponent<RectTransform>()->screenRect(), {25, 25, 50, 50});

    engine::GameObject* loose = stage.world.createObject("Loose");
    auto* lr = loose->addComponent<RectTransform>();
    EXPECT_EQ(lr->canvas(), nullptr);
    SCOPED_TRACE("outside a canvas: the screen at scale 1");
    expectRect(lr->screenRect(), {270, 130, 100, 100});
}

TEST(UiLayout, SetPositionPutsThePivotOnAScreenPoint) {
    struct Case { const char* name; Vec2 anchorMin, anchorMax, pivot; };
    const Case cases[] = {
        {"centred anchors", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {"corner anchors, corner pivot", {0, 0}, {0, 0}, {0, 0}},
        {"stretched, odd pivot", {0.2f, 0.1f}, {0.8f, 0.9f}, {0.3f, 0.7f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uitest::Stage stage(1280, 720);
        engine::GameObject* canvas = stage.canvas("Canvas", 0, 360);
        engine::GameObject* panel = stage.element("Panel", canvas, {20, 10, 300, 200}, false);
        engine::GameObject* knob = stage.world.createObject("Knob", &panel->transform());
        auto* r = knob->addComponent<RectTransform>();
        r->anchorMin = c.anchorMin;
        r->anchorMax = c.anchorMax;
        r->pivot = c.pivot;
        r->sizeDelta = {30, 30};
        Rect before = r->screenRect();
        r->setPosition({321, 123, 0});
        engine::Vec3 p = r->position();
        EXPECT_NEAR(p.x, 321, 1e-3);
        EXPECT_NEAR(p.y, 123, 1e-3);
        Rect after = r->screenRect();
        EXPECT_NEAR(after.width, before.width, 1e-3) << "moving keeps the size";
        EXPECT_NEAR(after.x + c.pivot.x * after.width, 321, 1e-3);
    }
}

}  // namespace

}  // namespace ui_layout_test
}  // namespace
