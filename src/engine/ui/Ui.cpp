// Canvas layout and the UI components' actions.
//
// Sections: layout · bindings · buttons and event triggers
#include "engine/ui/Ui.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/platform/Device.h"
#include "engine/ui/UiSystem.h"

namespace engine {

KESTRAVA_REGISTER(Canvas)
KESTRAVA_REGISTER(RectTransform,
    custom(reg.property("rect", [](RectTransform& r) { Rect s = r.screenRect(); return Node::of(Json::array({s.x, s.y, s.width, s.height})); }, nullptr, false);
           reg.property("position", [](RectTransform& r) { Vec3 p = r.position(); return Node::of(Json::array({p.x, p.y, p.z})); }, nullptr, false)))
KESTRAVA_REGISTER(Text)
KESTRAVA_REGISTER(Image)
KESTRAVA_REGISTER(Button)
KESTRAVA_REGISTER(EventTrigger)
namespace {

Rect screenOf(const Component& c) {
    const Device& d = c.gameObject().world().device();
    return {0, 0, float(d.screenWidth), float(d.screenHeight)};
}

// Layout asks every ancestor of every element for its canvas and rectangle, each time a rectangle is
// wanted; these ask by the registered type (a walk of pointers) instead of a dynamic_cast on each of
// the object's components, which compares type names on every miss.
Canvas* canvasOn(const GameObject& o) { return static_cast<Canvas*>(o.getComponent(typeInfoOf<Canvas>())); }
const RectTransform* rectOn(const GameObject& o) {
    return static_cast<const RectTransform*>(o.getComponent(typeInfoOf<RectTransform>()));
}

// Each canvas met on the way up overwrites the one before, so the outermost stands, the object's
// own included. Null when there is none.
const Canvas* rootCanvasOf(const GameObject& o) {
    const Canvas* root = nullptr;
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (const Canvas* c = canvasOn(t->gameObject())) root = c;
    return root;
}

// The area of the canvas an element belongs to (the screen for an element outside any canvas).
Rect canvasAreaOf(const RectTransform& r) {
    const Canvas* c = r.canvas();
    return c ? c->area() : screenOf(r);
}

// The rectangle an element lays out in.
Rect parentRectOf(const RectTransform& r) {
    // The nearest ancestor with a RectTransform supplies its finished screen rectangle, so nested
    // elements recurse upwards through screenRect().
    for (const Transform* p = r.transform().parent(); p; p = p->parent()) {
        const GameObject& g = p->gameObject();
        if (const RectTransform* pr = rectOn(g)) return pr->screenRect();
        // A canvas object without a rectangle ends the walk, so an element above that canvas does
        // not become the parent of one inside it.
        if (canvasOn(g)) break;
    }
    return canvasAreaOf(r);
}

float scaleOf(const RectTransform& r) {
    const Canvas* c = r.canvas();
    return c ? c->scaleFactor() : 1.0f;
}

// False for a nested canvas, whose object lays out by its own anchors like an ordinary element.
bool isRootCanvasObject(const RectTransform& r) {
    const Canvas* own = canvasOn(r.gameObject());
    return own && rootCanvasOf(r.gameObject()) == own;
}

// The point of the parent rectangle that anchoredPosition counts from.
Vec2 anchorReference(const RectTransform& r, const Rect& parent) {
    // Example: in a parent at x 0 and 1280 wide, anchors 0.25 and 0.75 give 320 and 960, and a
    // pivot of 0.5 picks 640.
    Vec2 lo{parent.x + r.anchorMin.x * parent.width, parent.y + r.anchorMin.y * parent.height};
    Vec2 hi{parent.x + r.anchorMax.x * parent.width, parent.y + r.anchorMax.y * parent.height};
    return lo + (hi - lo) * r.pivot;
}

}  // namespace

// ---------------------------------------------------------------- layout

void Canvas::awake() { gameObject().world().ui().addCanvas(*this); }

// Example: a screen 1080 high against a reference of 720 gives 1.5. If either is zero or less the
// result is 1, which keeps the divisions in rect() and setPosition() valid.
float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvasOf(gameObject());
    const Canvas& c = root ? *root : *this;
    int height = gameObject().world().device().screenHeight;
    return c.referenceHeight > 0 && height > 0 ? float(height) / c.referenceHeight : 1.0f;
}

// The root decides for the whole tree: safeArea set on a nested canvas has no effect here.
Rect Canvas::area() const {
    const Canvas* root = rootCanvasOf(gameObject());
    const Canvas& c = root ? *root : *this;
    if (c.safeArea) return gameObject().world().ui().safeArea();
    return screenOf(c);
}

Canvas* RectTransform::canvas() const {
    for (const Transform* t = &transform(); t; t = t->parent())
        if (Canvas* c = canvasOn(t->gameObject())) return c;
    return nullptr;
}

Rect RectTransform::screenRect() const {
    // A root canvas object ignores its own anchors and size. This also ends the recursion through
    // parentRectOf().
    if (isRootCanvasObject(*this)) return canvasAreaOf(*this);
    Rect parent = parentRectOf(*this);
    float s = scaleOf(*this);
    // Only sizeDelta is scaled, since the anchor box is already in pixels. In a parent 1280 wide
    // at scale 1.5, anchors 0 and 1 with sizeDelta -20 give 1280 - 30 = 1250.
    float width = (anchorMax.x - anchorMin.x) * parent.width + sizeDelta.x * s;
    float height = (anchorMax.y - anchorMin.y) * parent.height + sizeDelta.y * s;
    Vec2 pivotAt = anchorReference(*this, parent) + anchoredPosition * s;
    // pivotAt is where the pivot lies; stepping back by the pivot's share of the size gives the
    // bottom-left corner.
    return {pivotAt.x - pivot.x * width, pivotAt.y - pivot.y * height, width, height};
}

// Takes the scale back out and puts the origin at the pivot: 150 pixels at scale 1.5 are 100
// units, which with a pivot of 0.5 start at -50.
Rect RectTransform::rect() const {
    Rect r = screenRect();
    float s = scaleOf(*this);
    float width = r.width / s, height = r.height / s;
    return {-pivot.x * width, -pivot.y * height, width, height};
}

Vec3 RectTransform::position() const {
    Rect r = screenRect();
    return {r.x + pivot.x * r.width, r.y + pivot.y * r.height, 0};
}

void RectTransform::setPosition(const Vec3& screenPoint) {
    if (isRootCanvasObject(*this)) return;   // a canvas always covers the screen
    // Solves the pivot formula of screenRect() for anchoredPosition, so both must change together.
    // Anchors, pivot and size stay as they are, and z is ignored.
    Vec2 reference = anchorReference(*this, parentRectOf(*this));
    anchoredPosition = (Vec2(screenPoint.x, screenPoint.y) - reference) / scaleOf(*this);
}

// ---------------------------------------------------------------- bindings

void UiBinding::invoke() const {
    GameObject* g = target.get();
    if (!g) {
        log::error("UI binding '" + method + "' has no target object (unset or destroyed)");
        return;
    }
    // A binding that throws is logged and goes no further, so the remaining bindings and listeners
    // of the same click or trigger still run.
    try {
        g->sendMessage(method, argument && !argument->is_null() ? argument.get() : nullptr, true);
    } catch (const std::exception& e) {
        log::error("UI binding '" + method + "' on '" + g->name + "' with argument " + (argument ? argument->dump() : std::string("null")) + " failed: " + e.what());
    }
}

// ---------------------------------------------------------------- buttons and event triggers

void Button::onPointerClick(const PointerEventData&) { click(); }

void Button::click() {
    if (!interactable) return;
    // Copies: a click may change the button's own lists.
    std::vector<UiBinding> bindings = onClick;
    std::vector<std::function<void()>> listeners = clickListeners;
    for (const UiBinding& b : bindings) b.invoke();
    for (const auto& l : listeners) l();
}

void EventTrigger::addListener(EventTriggerType type, std::function<void(const PointerEventData&)> fn) {
    // Joins the first entry of this type, including one loaded from data; a new entry is made only
    // when there is none.
    for (Entry& e : triggers)
        if (e.eventID == type) {
            e.listeners.push_back(std::move(fn));
            return;
        }
    Entry e;
    e.eventID = type;
    e.listeners.push_back(std::move(fn));
    triggers.push_back(std::move(e));
}

void EventTrigger::fire(EventTriggerType type, const PointerEventData& data) {
    // Works on copies, so a callback may add or remove triggers during the event. Several entries
    // of one type all fire, in list order, each with its bindings before its listeners.
    std::vector<Entry> entries;
    for (const Entry& e : triggers)
        if (e.eventID == type) entries.push_back(e);
    for (const Entry& e : entries) {
        for (const UiBinding& b : e.callbacks) b.invoke();
        for (const auto& l : e.listeners) l(data);
    }
}

}  // namespace engine
