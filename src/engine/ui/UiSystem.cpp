// The UI event system and the data forms of bindings and event-trigger entries.
//
// Sections: canvases and hit testing · pointer events · data codecs
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/mediation/MediationAgent.h"
#include "engine/platform/Device.h"

namespace engine {
namespace {

constexpr int kMouse = -1;

// One qualifying component is enough: an Image with raycastTarget off does not stop a Button on
// the same object from making it a target.
bool isRaycastTarget(const GameObject& o) {
    for (const auto& c : o.components()) {
        if (!c->enabled()) continue;
        if (auto* image = dynamic_cast<const Image*>(c.get())) {
            if (image->raycastTarget) return true;
        } else if (auto* text = dynamic_cast<const Text*>(c.get())) {
            if (text->raycastTarget) return true;
        } else if (dynamic_cast<const PointerHandler*>(c.get())) {
            return true;   // buttons, event triggers and game handlers
        }
    }
    return false;
}

bool hasEnabledHandler(const GameObject& o) {
    for (const auto& c : o.components())
        if (c->enabled() && dynamic_cast<const PointerHandler*>(c.get())) return true;
    return false;
}

// Every canvas on the way up is enabled (a disabled canvas silences the canvases inside it too).
bool canvasesEnabled(const GameObject& o) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (const Canvas* c = t->gameObject().getComponent<Canvas>())
            if (!c->enabled()) return false;
    return true;
}

// The last element drawn under p in this canvas's tree; nested canvases are hit in their own turn.
void topmostIn(GameObject& o, Vec2 p, GameObject*& top, bool isCanvasRoot) {
    // An inactive object takes its whole subtree out of the search.
    if (!o.activeInHierarchy()) return;
    if (!isCanvasRoot && o.getComponent<Canvas>()) return;
    // The object is tested before its children and earlier siblings before later ones, and each
    // hit overwrites top, so the last drawn wins. Children are searched even when their parent is
    // missed, because they may reach outside its rectangle.
    if (const RectTransform* r = o.getComponent<RectTransform>())
        if (isRaycastTarget(o) && r->screenRect().contains(p)) top = &o;
    for (Transform* child : o.transform().children()) topmostIn(child->gameObject(), p, top, false);
}

// Every enabled pointer handler of the object; a handler may destroy or disable the others.
template <class Call>
void eachHandler(GameObject& target, Call call) {
    // Collects references before calling anything, so changes to the component list during a call
    // do not disturb the loop. Disabled handlers are collected too: the check comes just before
    // each call, so one that an earlier handler enables still gets the event.
    std::vector<Ref<Component>> handlers;
    for (const auto& c : target.components())
        if (dynamic_cast<PointerHandler*>(c.get())) handlers.emplace_back(c.get());
    for (const Ref<Component>& ref : handlers) {
        Component* c = ref.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        call(*dynamic_cast<PointerHandler*>(c));
    }
}

// The guarded route for real pointers: an object that is gone, inactive or under a disabled canvas
// gets nothing, even if it took the press. sendPointerEvent() goes to eachHandler() without the
// canvas check.
template <class Call>
void dispatch(GameObject* target, Call call) {
    if (!target || !target->isAlive() || !target->activeInHierarchy() || !canvasesEnabled(*target)) return;
    eachHandler(*target, call);
}

}  // namespace

UiSystem::UiSystem(World& world) : world_(world) {}

// ---------------------------------------------------------------- canvases and hit testing

void UiSystem::addCanvas(Canvas& canvas) { canvases_.emplace_back(&canvas); }

std::vector<Canvas*> UiSystem::everyCanvas() const {
    // Destroyed canvases must go first, because the sort below dereferences each pointer. The list
    // is mutable so that this const query can prune it.
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(), [](const Ref<Canvas>& c) { return !c; }), canvases_.end());
    std::vector<Canvas*> out;
    out.reserve(canvases_.size());
    for (const Ref<Canvas>& c : canvases_) out.push_back(c.get());
    // Objects are numbered as they are made, so this is the order of the world's objects.
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        return a->gameObject().instanceId() < b->gameObject().instanceId();
    });
    return out;
}

std::vector<Canvas*> UiSystem::canvases() const {
    std::vector<Canvas*> out;
    for (Canvas* c : everyCanvas()) {
        const GameObject& o = c->gameObject();
        if (!o.isAlive() || !o.activeInHierarchy()) continue;
        if (c->enabled() && canvasesEnabled(o)) out.push_back(c);
    }
    // The sort must be stable: canvases of equal sortingOrder keep the order their objects were
    // made, and hitTest(), reading from the back, then tries the later one first.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

GameObject* UiSystem::hitTest(Vec2 screenPoint) const {
    std::vector<Canvas*> list = canvases();
    // Front to back: a canvas with no target under the point lets the search fall through to the
    // one below.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        GameObject* top = nullptr;
        topmostIn((*it)->gameObject(), screenPoint, top, true);
        if (top) return top;
    }
    return nullptr;
}

GameObject* UiSystem::handlerFor(GameObject* hit) {
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
        if (hasEnabledHandler(t->gameObject())) return &t->gameObject();
    return nullptr;
}

// Also true for a press on an element without a handler, since down() records those with an empty
// target.
bool UiSystem::pointerOverUi(int pointerId) const { return presses_.count(pointerId) > 0; }

Rect UiSystem::safeArea() const {
    const Device& d = world_.device();
    Rect area{0, 0, float(d.screenWidth), float(d.screenHeight)};
    Rect banner = world_.mediation().bannerRect();
    // A banner without a size takes no space.
    if (banner.width <= 0 || banner.height <= 0) return area;
    // A banner takes a strip across the top or the bottom: what is left beside it is too narrow to use.
    if (banner.y + banner.height * 0.5f >= area.height * 0.5f) {
        // The banner's middle is in the upper half, so the area ends at its lower edge. Example:
        // on a screen 720 high, a banner at y 660 and 60 high leaves a height of 660 from y 0.
        area.height = std::clamp(banner.y, 0.0f, area.height);
    } else {
        // The area starts above a bottom banner: at y 0 and 60 high on a screen of 720 it gives y
        // 60 and height 660. The clamp keeps the height from going negative.
        float top = std::clamp(banner.y + banner.height, 0.0f, area.height);
        area.height -= top;
        area.y = top;
    }
    return area;
}

bool UiSystem::acceptsPointers(const GameObject& o) { return o.isAlive() && o.activeInHierarchy() && canvasesEnabled(o); }

void UiSystem::sendPointerEvent(GameObject& target, EventTriggerType kind, const PointerEventData& e) {
    if (!target.isAlive()) return;
    eachHandler(target, [&](PointerHandler& h) {
        switch (kind) {
            case EventTriggerType::PointerDown: h.onPointerDown(e); break;
            case EventTriggerType::PointerUp: h.onPointerUp(e); break;
            case EventTriggerType::Drag: h.onDrag(e); break;
            case EventTriggerType::PointerClick: h.onPointerClick(e); break;
            default: break;   // enter and exit have no handlers here
        }
    });
}

// ---------------------------------------------------------------- pointer events

void UiSystem::processEvents() {
    const Input& in = world_.input();
    // Touches come before the mouse, and each finger has its own press, so several can be held at
    // once.
    for (const Touch& t : in.touches()) {
        switch (t.phase) {
            case TouchPhase::Began: down(t.fingerId, t.position); break;
            case TouchPhase::Moved: move(t.fingerId, t.position); break;
            case TouchPhase::Stationary: break;
            case TouchPhase::Ended: up(t.fingerId, t.position, true); break;
            case TouchPhase::Canceled: up(t.fingerId, t.position, false); break;
        }
    }
    // Read before a new mouse press can begin, so this means a press carried over from an earlier
    // frame.
    bool mousePressed = presses_.count(kMouse) > 0;
    if (in.touchCount() > 0 && !mousePressed) return;
    Vec2 m = in.mousePosition();
    // The frame of the press sends no drag. Later frames send one only when the mouse has moved
    // since the last position recorded.
    if (in.getMouseButtonDown(0)) {
        down(kMouse, m);
    } else if (mousePressed && m != presses_[kMouse].lastPosition) {
        move(kMouse, m);
    }
    // A press whose release went unseen (focus lost) ends too.
    if (in.getMouseButtonUp(0) || (presses_.count(kMouse) && !in.getMouseButton(0) && !in.getMouseButtonDown(0)))
        up(kMouse, m, true);
}

void UiSystem::down(int pointerId, Vec2 p) {
    // Drops a press left over under the same id; otherwise a new press that misses the UI would
    // continue the old one.
    presses_.erase(pointerId);
    GameObject* hit = hitTest(p);
    // With nothing recorded, the later move and release of this pointer are ignored here.
    if (!hit) return;
    GameObject* target = handlerFor(hit);
    // Recorded before the handlers run, so pointerOverUi() is already true inside onPointerDown.
    // The target may be null when neither the element nor an ancestor has a handler.
    presses_[pointerId] = Press{Ref<GameObject>(target), p, p};
    PointerEventData e{pointerId, p, {0, 0}, p};
    dispatch(target, [&](PointerHandler& h) { h.onPointerDown(e); });
}

void UiSystem::move(int pointerId, Vec2 p) {
    auto it = presses_.find(pointerId);
    if (it == presses_.end()) return;
    Press& press = it->second;
    // The delta is taken before lastPosition moves on: from x 100 to 110 it is 10. Drags keep
    // going to the object that took the press, wherever the pointer is now.
    PointerEventData e{pointerId, p, p - press.lastPosition, press.pressPosition};
    press.lastPosition = p;
    dispatch(press.target.get(), [&](PointerHandler& h) { h.onDrag(e); });
}

void UiSystem::up(int pointerId, Vec2 p, bool canClick) {
    auto it = presses_.find(pointerId);
    if (it == presses_.end()) return;
    // Copied and erased before any handler runs, so the press is over even if a handler starts
    // other work, and pointerOverUi() no longer counts it.
    Press press = it->second;
    presses_.erase(it);
    GameObject* target = press.target.get();
    if (!target) return;
    PointerEventData e{pointerId, p, p - press.lastPosition, press.pressPosition};
    dispatch(target, [&](PointerHandler& h) { h.onPointerUp(e); });
    // The up handler may have destroyed the target or changed the layout, so both are looked up
    // again. Comparing handler objects rather than elements lets a press on a button's label and a
    // release on its image count as one click.
    if (canClick && press.target.get() && handlerFor(hitTest(p)) == target)
        dispatch(target, [&](PointerHandler& h) { h.onPointerClick(e); });
}

// ---------------------------------------------------------------- data codecs

namespace {
// The callers check for an object first, because key() is valid only on an object's iterator.
void onlyKeys(const Json& j, std::initializer_list<const char*> keys, const char* form, LoadContext& ctx) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (std::find_if(keys.begin(), keys.end(), [&](const char* k) { return key == k; }) == keys.end())
            ctx.fail("unknown key '" + excerpt(key) + "' (expected " + form + ")");
    }
}
}  // namespace

void FieldCodec<UiBinding>::read(const Json& j, UiBinding& out, LoadContext& ctx) {
    constexpr const char* kForm = "{\"target\": NAME, \"method\": NAME, \"argument\": optional value}";
    if (!j.is_object()) ctx.fail(std::string("expected ") + kForm);
    onlyKeys(j, {"target", "method", "argument"}, kForm, ctx);
    if (!j.contains("method")) ctx.fail(std::string("a binding needs a \"method\": ") + kForm);
    if (!j.contains("target")) ctx.fail(std::string("a binding needs a \"target\" object: ") + kForm);
    out.method = codec::readString(j["method"], ctx);
    if (out.method.empty()) ctx.fail("a binding's \"method\" is empty");
    // The value is const and shared, so the copies that Button::click() and EventTrigger::fire()
    // make do not duplicate the JSON.
    out.argument = j.contains("argument") ? std::make_shared<const Json>(j["argument"]) : nullptr;
    FieldCodec<Ref<GameObject>>::read(j["target"], out.target, ctx);
}

void FieldCodec<UiBinding>::node(const UiBinding& b, Node& out) { out = Node::of(Json{{"method", b.method}}); }
// The target is the only object reference in a binding, so nothing else needs mapping.
void FieldCodec<UiBinding>::remap(UiBinding& b, const RemapFn& map) { FieldCodec<Ref<GameObject>>::remap(b.target, map); }

void FieldCodec<EventTrigger::Entry>::read(const Json& j, EventTrigger::Entry& out, LoadContext& ctx) {
    constexpr const char* kForm = "{\"eventID\": NAME, \"callbacks\": [...]}";
    if (!j.is_object()) ctx.fail(std::string("expected ") + kForm);
    onlyKeys(j, {"eventID", "callbacks"}, kForm, ctx);
    if (!j.contains("eventID")) ctx.fail(std::string("an entry needs an \"eventID\": ") + kForm);
    FieldCodec<EventTriggerType>::read(j["eventID"], out.eventID, ctx);
    if (j.contains("callbacks")) {
        std::string where = ctx.where;
        // Errors inside the list are reported under this longer path. It is put back afterwards so
        // that later errors do not carry it.
        ctx.where += "/callbacks";
        FieldCodec<std::vector<UiBinding>>::read(j["callbacks"], out.callbacks, ctx);
        ctx.where = where;
    }
}

// The event is given as its enum number, for example 0 for PointerDown and 2 for Drag.
void FieldCodec<EventTrigger::Entry>::node(const EventTrigger::Entry& e, Node& out) {
    out = Node::of(Json{{"eventID", static_cast<int>(e.eventID)}});
}
void FieldCodec<EventTrigger::Entry>::remap(EventTrigger::Entry& e, const RemapFn& map) {
    FieldCodec<std::vector<UiBinding>>::remap(e.callbacks, map);
}

}  // namespace engine
