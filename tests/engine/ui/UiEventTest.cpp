#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"

namespace {
namespace ui_event_test {

using engine::GameObject;
using engine::Input;
using engine::Vec2;
using uitest::Stage;
using uitest::takeJournal;
using Journal = std::vector<std::string>;

namespace {

TEST(UiEvents, HitTestTakesTheTopmostTargetOfTheEnabledCanvases) {
    Stage stage;
    engine::UiSystem& ui = stage.world.ui();
    GameObject* back = stage.canvas("Back", 0);
    GameObject* front = stage.canvas("Front", 5);
    GameObject* floor = stage.element("Floor", back, {0, 0, 1280, 720});
    GameObject* early = stage.element("Early", back, {100, 100, 100, 100});
    GameObject* late = stage.element("Late", back, {150, 100, 100, 100});
    GameObject* kid = stage.element("Kid", early, {0, 0, 20, 20});
    GameObject* popup = stage.element("Popup", front, {600, 300, 100, 100});
    GameObject* tie = stage.canvas("Tie", 5);
    GameObject* tieTop = stage.element("TieTop", tie, {650, 350, 10, 10});
    GameObject* ghost = stage.element("Ghost", back, {1000, 500, 50, 50});
    ghost->getComponent<engine::Image>()->raycastTarget = false;
    GameObject* caption = stage.element("Caption", back, {1100, 500, 50, 50}, false);
    caption->addComponent<engine::Text>()->raycastTarget = true;
    GameObject* hidden = stage.element("Hidden", back, {1200, 500, 50, 50});
    hidden->setActive(false);
    GameObject* off = stage.element("Off", back, {900, 100, 50, 50});
    off->getComponent<engine::Image>()->setEnabled(false);

    struct Case { const char* name; Vec2 at; GameObject* expect; };
    const Case cases[] = {
        {"only the floor", {10, 10}, floor},
        {"later sibling over earlier", {175, 150}, late},
        {"earlier where they do not overlap", {120, 150}, early},
        {"child over its parent", {105, 105}, kid},
        {"higher sorting order wins", {620, 320}, popup},
        {"later canvas of the same order on top", {655, 355}, tieTop},
        {"image that is no raycast target", {1010, 510}, floor},
        {"text that is one", {1110, 510}, caption},
        {"inactive element", {1210, 510}, floor},
        {"disabled image", {910, 110}, floor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ui.hitTest(c.at), c.expect);
    }

    front->getComponent<engine::Canvas>()->setEnabled(false);
    EXPECT_EQ(ui.hitTest({620, 320}), floor) << "a disabled canvas takes no pointers";
    back->setActive(false);
    EXPECT_EQ(ui.hitTest({10, 10}), nullptr);
    std::vector<engine::Canvas*> order = ui.canvases();
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0], tie->getComponent<engine::Canvas>());
}

// The UI keeps its own list of canvases: one that wakes late (its object switched on after the
// start) joins it, and one destroyed leaves it, in the order their objects were made.
TEST(UiEvents, CanvasesSwitchedOnLateOrDestroyedComeAndGo) {
    Stage stage;
    engine::UiSystem& ui = stage.world.ui();
    GameObject* first = stage.canvas("First", 0);
    GameObject* holder = stage.world.createObject("Holder");
    holder->setActive(false);
    GameObject* late = stage.world.createObject("Late", &holder->transform());
    late->addComponent<engine::Canvas>();
    late->addComponent<engine::RectTransform>();
    GameObject* lateButton = stage.element("LateButton", late, {100, 100, 50, 50});
    GameObject* last = stage.canvas("Last", 0);
    GameObject* lastButton = stage.element("LastButton", last, {300, 100, 50, 50});
    stage.frame();
    EXPECT_EQ(ui.hitTest({110, 110}), nullptr) << "a canvas under an inactive object takes nothing";
    EXPECT_EQ(ui.canvases().size(), 2u);

    holder->setActive(true);
    stage.element("Cover", late, {300, 100, 50, 50});   // under LastButton: Last was made later
    EXPECT_EQ(ui.hitTest({110, 110}), lateButton);
    EXPECT_EQ(ui.hitTest({310, 110}), lastButton);
    EXPECT_EQ(ui.canvases(), (std::vector<engine::Canvas*>{first->getComponent<engine::Canvas>(),
                                                          late->getComponent<engine::Canvas>(),
                                                          last->getComponent<engine::Canvas>()}));

    stage.world.destroy(last);
    stage.frame();
    EXPECT_EQ(ui.everyCanvas().size(), 2u);
    EXPECT_NE(ui.hitTest({310, 110}), nullptr);
    EXPECT_EQ(ui.hitTest({310, 110})->name, "Cover");
}

TEST(UiEvents, AButtonClicksWhenReleasedOverItOnly) {
    Stage stage;
    GameObject* canvas = stage.canvas("Canvas");
    GameObject* b = stage.element("Resume", canvas, {100, 100, 200, 80});
    auto* button = b->addComponent<engine::Button>();
    int clicks = 0;
    button->clickListeners.push_back([&] { clicks += 1; });

    stage.click({150, 130}, {160, 140});
    EXPECT_EQ(clicks, 1);
    stage.click({150, 130}, {500, 500});
    EXPECT_EQ(clicks, 1) << "released elsewhere: no click";
    stage.click({500, 500}, {150, 130});
    EXPECT_EQ(clicks, 1) << "pressed elsewhere: no click";
    // Down and up within one frame still click.
    stage.frame([](Input& in) { in.setMousePosition({150, 130}); in.setMouseButton(0, true); in.setMouseButton(0, false); });
    EXPECT_EQ(clicks, 2);
    button->interactable = false;
    stage.click({150, 130}, {150, 130});
    EXPECT_EQ(clicks, 2) << "not interactable";
    button->interactable = true;
    button->setEnabled(false);
    stage.click({150, 130}, {150, 130});
    EXPECT_EQ(clicks, 2) << "a disabled button gets no pointer events";
}

TEST(UiEvents, AnEventTriggerFollowsATouchThroughItsPhases) {
    Stage stage;
    GameObject* canvas = stage.canvas("Canvas");
    GameObject* knob = stage.element("Knob", canvas, {0, 0, 300, 300});
    auto* trigger = knob->addComponent<engine::EventTrigger>();
    Journal seen;
    auto record = [&](const char* kind) {
        return [&seen, kind](const engine::PointerEventData& e) {
            seen.push_back(std::string(kind) + " id" + std::to_string(e.pointerId) + " at " + std::to_string(int(e.position.x)) + "," +
                           std::to_string(int(e.position.y)) + " delta " + std::to_string(int(e.delta.x)) + "," +
                           std::to_string(int(e.delta.y)) + " from " + std::to_string(int(e.pressPosition.x)));
        };
    };
    trigger->addListener(engine::EventTriggerType::PointerDown, record("down"));
    trigger->addListener(engine::EventTriggerType::Drag, record("drag"));
    trigger->addListener(engine::EventTriggerType::PointerUp, record("up"));

    stage.frame([](Input& in) { in.beginTouch(3, {100, 100}); });
    stage.frame();   // stationary: nothing
    EXPECT_TRUE(stage.world.ui().pointerOverUi(3));
    EXPECT_FALSE(stage.world.ui().pointerOverUi(4));
    stage.frame([](Input& in) { in.moveTouch(3, {130, 90}); });
    stage.frame([](Input& in) { in.moveTouch(3, {400, 90}); });   // drags go on outside the element
    stage.frame([](Input& in) { in.endTouch(3, {410, 95}); });
    EXPECT_FALSE(stage.world.ui().pointerOverUi(3));
    EXPECT_EQ(seen, (Journal{"down id3 at 100,100 delta 0,0 from 100", "drag id3 at 130,90 delta 30,-10 from 100",
                             "drag id3 at 400,90 delta 270,0 from 100", "up id3 at 410,95 delta 10,5 from 100"}));

    // A quick tap (down and up in one frame) reads Began, then Ended.
    seen.clear();
    stage.frame([](Input& in) { in.beginTouch(1, {50, 50}); in.endTouch(1, {50, 50}); });
    stage.frame();
    EXPECT_EQ(seen, (Journal{"down id1 at 50,50 delta 0,0 from 50", "up id1 at 50,50 delta 0,0 from 50"}));
}

TEST(UiEvents, EventsBubbleToTheNearestHandlerAndSkipDisabledOnes) {
    Stage stage;
    GameObject* canvas = stage.canvas("Canvas");
    GameObject* panel = stage.element("Panel", canvas, {0, 0, 400, 400});
    stage.probe(panel, "panel");
    GameObject* icon = stage.element("Icon", panel, {10, 10, 50, 50});
    GameObject* badge = stage.element("Badge", panel, {100, 10, 50, 50});
    stage.probe(badge, "badge")->setEnabled(false);
    GameObject* own = stage.element("Own", panel, {200, 10, 50, 50});
    stage.probe(own, "own");
    stage.probe(own, "own2");

    stage.click({20, 20}, {25, 25});
    EXPECT_EQ(takeJournal(), (Journal{"panel:down@20,20", "panel:drag@25,25", "panel:up@25,25", "panel:click@25,25"}))
        << "the icon has no handler: its parent takes the press";
    EXPECT_EQ(stage.world.ui().hitTest({20, 20}), icon);

    stage.click({110, 20}, {110, 20});
    EXPECT_EQ(takeJournal(), (Journal{"panel:down@110,20", "panel:up@110,20", "panel:click@110,20"}))
        << "a disabled handler passes the press on";

    stage.click({210, 20}, {30, 20});
    EXPECT_EQ(takeJournal(), (Journal{"own:down@210,20", "own2:down@210,20", "own:drag@30,20", "own2:drag@30,20", "own:up@30,20",
                                      "own2:up@30,20"}))
        << "every handler of the object; released over another: no click";
}

TEST(UiEvents, DisabledCanvasesCanceledTouchesAndTheMouseBesideTouches) {
    Stage stage;
    GameObject* canvas = stage.canvas("Hud");
    GameObject* pad = stage.element("Pad", canvas, {0, 0, 200, 200});
    stage.probe(pad, "pad");

    // The canvas goes off while the press is held: nothing more reaches it.
    stage.frame([](Input& in) { in.setMousePosition({50, 50}); in.setMouseButton(0, true); });
    canvas->getComponent<engine::Canvas>()->setEnabled(false);
    stage.frame([](Input& in) { in.setMouseButton(0, false); });
    EXPECT_EQ(takeJournal(), (Journal{"pad:down@50,50"}));
    stage.click({50, 50}, {50, 50});
    EXPECT_TRUE(takeJournal().empty());
    canvas->getComponent<engine::Canvas>()->setEnabled(true);

    // A canceled touch lifts without a click.
    stage.frame([](Input& in) { in.beginTouch(0, {60, 60}); });
    stage.frame([](Input& in) { in.releaseAll(); });
    EXPECT_EQ(takeJournal(), (Journal{"pad:down@60,60", "pad:up@60,60"}));

    // With a finger down the mouse (a touch screen's echo of it) is ignored.
    stage.frame([](Input& in) { in.beginTouch(0, {300, 300}); in.setMousePosition({50, 50}); in.setMouseButton(0, true); });
    stage.frame([](Input& in) { in.endTouch(0, {300, 300}); in.setMouseButton(0, false); });
    EXPECT_TRUE(takeJournal().empty());
    EXPECT_FALSE(stage.world.ui().pointerOverUi(-1));
}

TEST(UiEvents, BindingsInDataCallMethodsByName) {
    Stage stage;
    stage.world.loadSceneFromJson(engine::Json::parse(R"({"objects": [
        {"name": "Receiver", "components": {"PointerProbe": {"label": "receiver"}}},
        {"name": "Canvas", "components": {"Canvas": {}, "RectTransform": {}}, "children": [
            {"name": "Restart", "components": {
                "RectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [10, 10], "sizeDelta": [100, 50]},
                "Image": {},
                "Button": {"onClick": [{"target": "Receiver", "method": "ping"},
                                       {"target": "Receiver", "method": "add", "argument": 5},
                                       {"target": "Receiver", "method": "say", "argument": "restart"}]}}},
            {"name": "Fire", "components": {
                "RectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [200, 10], "sizeDelta": [100, 50]},
                "Image": {},
                "EventTrigger": {"triggers": [
                    {"eventID": "PointerDown", "callbacks": [{"target": "Receiver", "method": "add", "argument": 100}]},
                    {"eventID": "PointerUp", "callbacks": [{"target": "Receiver", "method": "say", "argument": "up"}]}]}}}
        ]}]})"), "bindings.json");
    auto* receiver = stage.world.find("Receiver")->getComponent<PointerProbe>();
    stage.click({20, 20}, {20, 20});
    EXPECT_EQ(receiver->pings, 1);
    EXPECT_EQ(receiver->total, 5);
    EXPECT_EQ(receiver->words, (std::vector<std::string>{"restart"}));
    stage.frame([](Input& in) { in.setMousePosition({210, 20}); in.setMouseButton(0, true); });
    EXPECT_EQ(receiver->total, 105);
    EXPECT_TRUE(receiver->words.size() == 1) << "the up binding waits for the release";
    stage.frame([](Input& in) { in.setMouseButton(0, false); });
    EXPECT_EQ(receiver->words, (std::vector<std::string>{"restart", "up"}));

    // A method no one has, or an argument of the wrong kind, is logged, never fatal.
    std::vector<std::string> errors;
    int listener = engine::log::addListener([&](engine::log::Level level, const std::string& text) {
        if (level == engine::log::Level::Error) errors.push_back(text);
    });
    engine::log::setEcho(false);
    engine::UiBinding missing{engine::Ref<GameObject>(stage.world.find("Receiver")), "OnButtonNowhere", nullptr};
    missing.invoke();
    engine::UiBinding wrong{engine::Ref<GameObject>(stage.world.find("Receiver")), "add", std::make_shared<const engine::Json>("five")};
    wrong.invoke();
    engine::UiBinding orphan{nullptr, "ping", nullptr};
    orphan.invoke();
    engine::log::removeListener(listener);
    engine::log::setEcho(true);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("OnButtonNowhere"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("'add' on 'Receiver'"), std::string::npos) << errors[1];
    EXPECT_NE(errors[2].find("no target"), std::string::npos) << errors[2];
    EXPECT_EQ(receiver->total, 105);
}

TEST(UiEvents, BadBindingDataNamesThePlace) {
    struct Case { const char* name; const char* component; const char* message; };
    const Case cases[] = {
        {"no method", R"({"Button": {"onClick": [{"target": "Receiver"}]}})", "a binding needs a \"method\""},
        {"no target", R"({"Button": {"onClick": [{"method": "ping"}]}})", "a binding needs a \"target\""},
        {"unknown key", R"({"Button": {"onClick": [{"target": "Receiver", "method": "ping", "arg": 1}]}})", "unknown key 'arg'"},
        {"missing object", R"({"Button": {"onClick": [{"target": "Nobody", "method": "ping"}]}})", "Nobody"},
        {"bad event", R"({"EventTrigger": {"triggers": [{"eventID": "PointerWiggle"}]}})", "PointerWiggle"},
        {"bad callback", R"({"EventTrigger": {"triggers": [{"eventID": "Drag", "callbacks": [{"target": "Receiver"}]}]}})",
         "/callbacks/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World w;
        std::string error;
        try {
            w.loadSceneFromJson(engine::Json::parse(std::string(R"({"objects": [{"name": "Receiver"}, {"name": "B", "components": )") +
                                                    c.component + "}]}"),
                                "bad.json");
        } catch (const engine::DataError& e) {
            error = e.what();
        }
        EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace

}  // namespace ui_event_test
}  // namespace
