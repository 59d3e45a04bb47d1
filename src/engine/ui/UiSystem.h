// The event system: turns the mouse and touches into pointer events on the topmost UI element under
// them (down, drag, up, click), and answers which element a point hits.
//
// The mouse is pointer -1 (left button); touches go by finger id. In a frame with touches the mouse is
// left alone (touch screens also report a mouse), except to finish a mouse press already under way.
// Raycast targets: an enabled Image or Text with raycastTarget, or an enabled Button, EventTrigger or
// other pointer handler, on an element (RectTransform) of an enabled canvas. The topmost is in the
// canvas of highest sorting order (on a tie, the later one), and within it the last drawn: later in
// hierarchy order, children over their parents.
#pragma once

#include <map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/Ui.h"

namespace engine {

class World;

class UiSystem {
public:
    explicit UiSystem(World& world);

    // Stage 1 of the frame: dispatch this frame's pointer changes.
    void processEvents();

    // The topmost raycast-target element under a screen point in an enabled canvas, or null.
    GameObject* hitTest(Vec2 screenPoint) const;
    // Every enabled canvas on an active object, lowest sorting order first.
    std::vector<Canvas*> canvases() const;
    // Every canvas that has woken and is not destroyed, enabled or not, in the order their objects
    // were made. The UI keeps this list so that nothing has to search every object of the world for
    // canvases each frame.
    std::vector<Canvas*> everyCanvas() const;
    void addCanvas(Canvas& canvas);   // from Canvas::awake
    // True while a pointer press started on a UI element (game code may ignore such presses).
    bool pointerOverUi(int pointerId) const;
    // The part of the screen the game's own HUD and menus may use, pixels from the bottom-left: the
    // whole screen, less the strip of an advert banner while one shows.
    Rect safeArea() const;

    // The object that takes pointer events for a hit element: itself or its nearest ancestor with
    // an enabled pointer handler; null when there is none.
    static GameObject* handlerFor(GameObject* hit);
    // Whether a pointer could reach the object now: alive, active, and every canvas above it enabled.
    static bool acceptsPointers(const GameObject& object);
    // One pointer event straight to the object's enabled pointer handlers, as a pointer on it would
    // give (a gamepad pressing an on-screen button). It does not ask acceptsPointers, so a release
    // still reaches a button whose canvas closed while it was held.
    static void sendPointerEvent(GameObject& target, EventTriggerType kind, const PointerEventData& e);

private:
    struct Press {
        Ref<GameObject> target;     // the handler object; empty when the element hit has none
        Vec2 pressPosition{0, 0};
        Vec2 lastPosition{0, 0};
    };
    void down(int pointerId, Vec2 p);
    void move(int pointerId, Vec2 p);
    void up(int pointerId, Vec2 p, bool canClick);
    World& world_;
    std::map<int, Press> presses_;
    mutable std::vector<Ref<Canvas>> canvases_;   // in the order they woke; destroyed ones read empty
};

}  // namespace engine
