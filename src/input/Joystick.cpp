#include "input/Joystick.h"

#include <algorithm>

#include "engine/Core.h"
#include "engine/Device.h"
#include "engine/Registration.h"
#include "input/CustomDevices.h"
#include "input/InputController.h"

using namespace engine;

KESTRAVA_REGISTER(Joystick)

Vec3 Joystick::knobPosition() const {
    if (auto* rect = getComponent<RectTransform>()) return rect->position();
    return transform().position();
}

void Joystick::setKnobPosition(const Vec3& p) {
    if (auto* rect = getComponent<RectTransform>()) rect->setPosition(p);
    else transform().setPosition(p);
}

void Joystick::start() {
    joystickOrigem = knobPosition();
    m_UseX = axesToUse == AxisOption::Both || axesToUse == AxisOption::OnlyHorizontal;
    m_UseY = axesToUse == AxisOption::Both || axesToUse == AxisOption::OnlyVertical;
    // Without a touch screen the stick has nothing to do; a Nexus Player steers with its gamepad.
    if (!world().device().isMobilePlatform() || CustomDevices::IsNexusPlayer())
        if (Transform* parent = transform().parent()) parent->gameObject().setActive(false);
}

void Joystick::onPointerDown(const PointerEventData& e) {
    setKnobPosition({e.position.x, e.position.y, 0});
    startTouchPoint = knobPosition();
}

// The clamped distance from the touch-down point, less the dead zone.
float Joystick::axisPart(float delta) const {
    float limit = static_cast<float>(MovementRange) + deadZone;
    delta = std::clamp(delta, -limit, limit);
    if (delta > deadZone) return delta - deadZone;
    if (delta < -deadZone) return delta + deadZone;
    return 0;
}

void Joystick::onDrag(const PointerEventData& e) {
    float nx = m_UseX ? axisPart(e.position.x - startTouchPoint.x) : 0;
    float ny = m_UseY ? axisPart(e.position.y - startTouchPoint.y) : 0;
    setKnobPosition(startTouchPoint + Vec3{nx, ny, 0});
    UpdateVirtualAxes({nx, ny, 0});
}

void Joystick::onPointerUp(const PointerEventData&) {
    setKnobPosition(joystickOrigem);
    startTouchPoint = joystickOrigem;
    InputController::SetMainAxis({0, 0});
}

void Joystick::UpdateVirtualAxes(Vec3 value) {
    float range = static_cast<float>(MovementRange);
    Vec2 axis{m_UseX ? value.x / range : 0, m_UseY ? value.y / range : 0};
    InputController::SetMainAxis(axis);
}
