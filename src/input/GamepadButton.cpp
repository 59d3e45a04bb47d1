#include "input/GamepadButton.h"

#include "engine/Core.h"
#include "engine/Input.h"
#include "engine/Registration.h"
#include "engine/Ui.h"

KESTRAVA_REGISTER(GamepadButton)

using namespace engine;

namespace {

PointerEventData padEvent(GameObject& element) {
    Vec2 at{0, 0};
    if (auto* rect = element.getComponent<RectTransform>()) at = rect->screenRect().center();
    return PointerEventData{GamepadButton::kPointerId, at, {0, 0}, at};
}

}  // namespace

bool GamepadButton::targetTakesPointers() const {
    const GameObject* element = target.get();
    return element && UiSystem::acceptsPointers(*element);
}

// A pad button already held when the scene starts (the one held through a restart, say) waits for
// its release: only a fresh press presses.
void GamepadButton::start() {
    shown = targetTakesPointers();
    held = world().input().getButton(inputName);
}

// Runs at a time scale of 0 too (frame steps still run), so the pause menu answers the pad.
void GamepadButton::update() {
    const bool now = world().input().getButton(inputName);
    if (now == held) return;
    held = now;
    if (now) press();
    else release();
}

void GamepadButton::lateUpdate() { shown = targetTakesPointers(); }

// Gone or switched off mid-press: the press ends. A button still held then waits for a fresh press.
void GamepadButton::onDisable() { release(); }

void GamepadButton::press() {
    GameObject* element = target.get();
    if (!shown || !element || !UiSystem::acceptsPointers(*element)) return;
    GameObject* handler = UiSystem::handlerFor(element);
    if (!handler) return;
    pressed = Ref<GameObject>(handler);
    const PointerEventData e = padEvent(*element);
    UiSystem::sendPointerEvent(*handler, EventTriggerType::PointerDown, e);
    // A pad button acts when it goes down, as a console's confirm button does; a click needs no aim.
    if (GameObject* still = pressed.get()) UiSystem::sendPointerEvent(*still, EventTriggerType::PointerClick, e);
}

void GamepadButton::release() {
    GameObject* element = pressed.get();
    pressed = Ref<GameObject>();
    if (element) UiSystem::sendPointerEvent(*element, EventTriggerType::PointerUp, padEvent(*element));
}
