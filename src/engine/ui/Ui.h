// The screen-space user interface: canvases of rectangles anchored to the screen, text labels,
// images, buttons and event triggers, fed by the mouse and by touches through the event system.
// Rectangles are in pixels from the bottom-left corner. A canvas scales its content with the screen
// height against its reference height.
//
// Layout (RectTransform): the parent rectangle is the canvas's area (the screen, or with safeArea the
// part of it a banner leaves free) for a canvas's own object and for an element with no element above
// it, else the nearest element above. The anchors pick a box inside
// it (fractions 0..1 of the parent); the element's size is that box plus sizeDelta, and its pivot
// lies anchoredPosition away from the point of the box the pivot fractions name. anchoredPosition and
// sizeDelta are canvas units: times Canvas::scaleFactor() they are pixels. An element's place comes
// from these fields only, never from its object's Transform: move it with RectTransform::setPosition.
//
// Bindings in data call a method by name on an object: {"target": "PauseMenu", "method": "OnButtonRestartClicked"}
// with an optional "argument" (any JSON value). Event trigger entries: {"eventID": "PointerDown",
// "callbacks": [binding, ...]}.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/TextMesh.h"

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

// Disabling the component hides the canvas and stops all pointer events in it.
class Canvas : public Component {
public:
    void awake() override;          // joins the UI system's list of canvases

    int sortingOrder = 0;           // higher draws (and takes pointers) above lower
    static constexpr int kOverlayOrder = 1000;   // from here up also over the immediate-mode GUI (advert placeholders)
    float referenceHeight = 720;    // content is laid out for this screen height and scaled to fit
    bool safeArea = false;          // lay out within the screen's safe area (clear of a banner); the scale stays
    float scaleFactor() const;      // screen height / referenceHeight (a nested canvas takes its root's)
    Rect area() const;              // the rectangle its top elements lay out in, pixels from the bottom-left
};

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    Rect rect() const;              // local rectangle (size, pivot-relative), canvas units
    Rect screenRect() const;        // on the screen, pixels from the bottom-left
    Canvas* canvas() const;         // nearest canvas above (or on) this object

    // The pivot's place on the screen, pixels from the bottom-left (z is always 0). Setting it
    // changes anchoredPosition so the pivot lands there.
    Vec3 position() const;
    void setPosition(const Vec3& screenPoint);
};

class Text : public Component {
public:
    std::string text;
    int fontSize = 24;              // canvas units
    Vec4 color{1, 1, 1, 1};
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;
    bool raycastTarget = false;
};

class Image : public Component {
public:
    Vec4 color{1, 1, 1, 1};
    AssetRef<Texture> texture;
    bool raycastTarget = true;
};

// A method called by name (sendMessage) on an object; a missing receiver is logged as an error.
struct UiBinding {
    Ref<GameObject> target;
    std::string method;
    std::shared_ptr<const Json> argument;   // none (or null): call without argument
    void invoke() const;
};

enum class EventTriggerType { PointerDown, PointerUp, Drag, PointerClick, PointerEnter, PointerExit };

struct PointerEventData {
    int pointerId = -1;             // -1 mouse, else the touch's finger id
    Vec2 position{0, 0};
    Vec2 delta{0, 0};
    Vec2 pressPosition{0, 0};
};

// Components that want pointer events on their own object implement this. A press goes to the element
// hit or, when it has no handler, to its nearest ancestor with one; drag, up and click go to the same
// object. Click follows up when the pointer is released over that object again (not for a canceled
// touch). Disabled components get nothing.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void onPointerDown(const PointerEventData&) {}
    virtual void onDrag(const PointerEventData&) {}
    virtual void onPointerUp(const PointerEventData&) {}
    virtual void onPointerClick(const PointerEventData&) {}
};

class Button : public Component, public PointerHandler {
public:
    bool interactable = true;       // false: clicks are ignored
    std::vector<UiBinding> onClick;
    std::vector<std::function<void()>> clickListeners;   // added by code

    void onPointerClick(const PointerEventData&) override;
    void click();
};

class EventTrigger : public Component, public PointerHandler {
public:
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerDown;
        std::vector<UiBinding> callbacks;
        std::vector<std::function<void(const PointerEventData&)>> listeners;   // added by code
    };
    std::vector<Entry> triggers;

    void addListener(EventTriggerType type, std::function<void(const PointerEventData&)> fn);
    void onPointerDown(const PointerEventData& e) override { fire(EventTriggerType::PointerDown, e); }
    void onDrag(const PointerEventData& e) override { fire(EventTriggerType::Drag, e); }
    void onPointerUp(const PointerEventData& e) override { fire(EventTriggerType::PointerUp, e); }
    void onPointerClick(const PointerEventData& e) override { fire(EventTriggerType::PointerClick, e); }

private:
    void fire(EventTriggerType type, const PointerEventData& e);
};

template <>
struct FieldCodec<UiBinding> {
    static constexpr bool kHasReferences = true;
    static void read(const Json& j, UiBinding& out, LoadContext& ctx);
    static void node(const UiBinding& b, Node& out);
    static void remap(UiBinding& b, const RemapFn& map);
};

template <>
struct FieldCodec<EventTrigger::Entry> {
    static constexpr bool kHasReferences = true;
    static void read(const Json& j, EventTrigger::Entry& out, LoadContext& ctx);
    static void node(const EventTrigger::Entry& e, Node& out);
    static void remap(EventTrigger::Entry& e, const RemapFn& map);
};

KESTRAVA_ENUM(EventTriggerType, PointerDown, PointerUp, Drag, PointerClick, PointerEnter, PointerExit)
KESTRAVA_COMPONENT(Canvas, fields(sortingOrder, referenceHeight, safeArea))
KESTRAVA_COMPONENT(RectTransform, fields(anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta))   // and rect, position (Ui.cpp)
KESTRAVA_COMPONENT(Text, fields(text, fontSize, color, alignment, bold, raycastTarget))
KESTRAVA_COMPONENT(Image, fields(color, texture, raycastTarget))
KESTRAVA_COMPONENT(Button, fields(interactable, onClick), methods(click))
KESTRAVA_COMPONENT(EventTrigger, fields(triggers))

}  // namespace engine
