/*
 * Turns the calls of an immediate-mode GUI pass into hook reports, a list of visible rectangles
 * and answers about presses and scrolling. Each scroll view pushes its screen area, offset and
 * clip onto a stack, and elements drawn until it is popped are placed and cut by the top entry.
 * Reports carry rectangles as given, while the drawn list holds them in screen pixels. The drag is
 * carried from one pass to the next, so begin and end must bracket each pass for it to be kept or
 * dropped correctly.
 */
#include "engine/ui/RecordingGuiBackend.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"

namespace engine {
namespace {
// Sizes stop at 0, so rectangles that do not meet give an empty one: x 0 to 10 against 20 to 30
// yields x 20, width 0.
Rect intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}
}  // namespace

Json rectJson(const Rect& r) { return Json::array({r.x, r.y, r.width, r.height}); }

World& RecordingGuiBackend::world() const { return world_ ? *world_ : World::current(); }

void RecordingGuiBackend::begin(World& w) {
    world_ = &w;
    views_.clear();
    drawn_.clear();
    viewSerial_ = 0;
    // beginScrollView sets this again when the dragged view comes up; end drops the drag if it is
    // still false.
    drag_.seen = false;
}

void RecordingGuiBackend::end(World&) {
    views_.clear();
    // A screen that no longer draws the dragged view ends the drag.
    if (drag_.active && !drag_.seen) drag_.active = false;
}

void RecordingGuiBackend::report(Json element) const {
    World& w = world();
    if (w.hooks.gui) w.hooks.gui(element);
}

Rect RecordingGuiBackend::toScreen(const Rect& r) const {
    if (views_.empty()) return r;
    const View& v = views_.back();
    // The stored area is already in screen pixels, so the top entry is enough however deep the
    // nesting. With a view at y 100 scrolled by 30, a row at y 50 lands at 120.
    return {v.screen.x - v.scroll.x + r.x, v.screen.y - v.scroll.y + r.y, r.width, r.height};
}

Rect RecordingGuiBackend::visibleArea() const {
    if (!views_.empty()) return views_.back().visible;
    const Device& d = world().device();
    return {0, 0, float(d.screenWidth), float(d.screenHeight)};
}

// A touch screen also reports its fingers as a mouse; while a finger is down the finger counts.
RecordingGuiBackend::Pointer RecordingGuiBackend::pointer() const {
    World& w = world();
    const Input& in = w.input();
    const float height = float(w.device().screenHeight);
    Pointer p;
    if (in.touchCount() > 0) {
        const Touch& t = in.touches().front();
        p.present = true;
        p.pressed = t.phase == TouchPhase::Began;
        p.held = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
        // Input counts y from the bottom and the GUI from the top: on a screen 600 high, a touch
        // at 500 becomes 100.
        p.position = {t.position.x, height - t.position.y};
        return p;
    }
    Vec2 m = in.mousePosition();
    p.present = true;
    p.pressed = in.getMouseButtonDown(0);
    p.held = in.getMouseButton(0);
    p.position = {m.x, height - m.y};
    return p;
}

Vec2 RecordingGuiBackend::mouse() const { return pointer().position; }

bool RecordingGuiBackend::mouseOver(const Rect& screenRect) const {
    Vec2 m = mouse();
    return screenRect.contains(m) && visibleArea().contains(m);
}

void RecordingGuiBackend::remember(const std::string& kind, const std::string& name, const Rect& r) {
    Rect shown = intersect(toScreen(r), visibleArea());
    if (shown.width > 0 && shown.height > 0) drawn_.push_back(Drawn{kind, name, shown});
}

void RecordingGuiBackend::drawTexture(const Rect& r, Texture* texture, ScaleMode, bool) {
    report(Json{{"kind", "texture"}, {"rect", rectJson(r)}, {"texture", texture ? Json(texture->name) : Json()}});
    remember("texture", texture ? texture->name : "", r);
}

bool RecordingGuiBackend::button(const Rect& r, const std::string& text) {
    report(Json{{"kind", "button"}, {"rect", rectJson(r)}, {"text", text}});
    remember("button", text, r);
    // The clip is tested as well as the rectangle, so the part of a button that is scrolled out of
    // sight does not answer.
    return pointer().pressed && mouseOver(toScreen(r));
}

void RecordingGuiBackend::label(const Rect& r, const std::string& text) {
    report(Json{{"kind", "label"}, {"rect", rectJson(r)}, {"text", text}});
    remember("label", text, r);
}

Vec2 RecordingGuiBackend::beginScrollView(const Rect& position, Vec2 scroll, const Rect& content) {
    // The furthest scroll each way: content 500 high in a view of 200 scrolls from 0 to 300, and
    // content smaller than its view stays at 0.
    Vec2 most{std::max(0.0f, content.width - position.width), std::max(0.0f, content.height - position.height)};
    Vec2 kept{std::clamp(scroll.x, 0.0f, most.x), std::clamp(scroll.y, 0.0f, most.y)};
    Rect screen = toScreen(position);
    Rect visible = intersect(screen, visibleArea());

    // Dragging the content: it follows the pointer, so pulling up shows the rows below.
    const int serial = viewSerial_++;
    Pointer p = pointer();
    if (drag_.active && drag_.view == serial) {
        drag_.seen = true;
        if (p.held) {
            Vec2 moved = p.position - drag_.last;
            // Subtracting makes the content follow the pointer: a move from y 200 to 190 adds 10
            // to the scroll.
            kept = {std::clamp(kept.x - moved.x, 0.0f, most.x), std::clamp(kept.y - moved.y, 0.0f, most.y)};
            drag_.last = p.position;
        } else {
            drag_.active = false;
        }
    } else if (!drag_.active && p.pressed && visible.contains(p.position)) {
        // The drag starts as seen, or end would drop it in this same pass. An outer view is begun
        // before those inside it, so it takes a press that falls on both.
        drag_ = Drag{true, serial, p.position, true};
    }

    report(Json{{"kind", "scrollView"}, {"rect", rectJson(position)}, {"content", rectJson(content)},
                {"scroll", Json::array({kept.x, kept.y})}});
    if (visible.width > 0 && visible.height > 0) drawn_.push_back(Drawn{"scrollView", "", visible});
    // The clamped, dragged scroll is stored, so the elements inside are placed by the same value
    // the caller gets back.
    views_.push_back(View{screen, kept, visible});
    return kept;
}

void RecordingGuiBackend::endScrollView() {
    if (!views_.empty()) views_.pop_back();
}

}  // namespace engine
