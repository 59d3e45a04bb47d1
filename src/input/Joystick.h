// The floating thumb stick of the touch HUD. Where the finger goes down the knob jumps under it;
// dragging moves the knob up to MovementRange pixels away, trailing the finger by the dead zone, and
// the knob's offset becomes the input controller's main axis. Releasing sends the knob home and the
// axis back to (0, 0). On a desktop or a Nexus Player the whole stick hides before its first frame.
//
// The component sits on the knob, a canvas element whose position is in screen pixels. The knob may
// carry a large transparent child as its touch area, so a press anywhere there reaches the stick.
#pragma once

#include "engine/Core.h"
#include "engine/Ui.h"

class Joystick : public engine::Component, public engine::PointerHandler {
public:
    enum class AxisOption { Both = 0, OnlyHorizontal = 1, OnlyVertical = 2 };

    int MovementRange = 100;                 // full deflection, pixels
    float deadZone = 0.5f;                   // pixels around the touch-down point
    AxisOption axesToUse = AxisOption::Both;

    // --- run-time state (only this class changes it; public so the trace can watch it)
    engine::Vec3 joystickOrigem{0, 0, 0};    // the knob's rest position, screen pixels
    engine::Vec3 startTouchPoint{0, 0, 0};   // where the current drag began
    bool m_UseX = false;
    bool m_UseY = false;

    void start() override;
    void onPointerDown(const engine::PointerEventData& e) override;
    void onDrag(const engine::PointerEventData& e) override;
    void onPointerUp(const engine::PointerEventData& e) override;

    void UpdateVirtualAxes(engine::Vec3 value);   // pixels of deflection -> main axis in [-1, 1]

private:
    engine::Vec3 knobPosition() const;
    void setKnobPosition(const engine::Vec3& p);
    float axisPart(float delta) const;
};

KESTRAVA_ENUM(Joystick::AxisOption, Both, OnlyHorizontal, OnlyVertical)
KESTRAVA_COMPONENT(Joystick,
    fields(MovementRange, deadZone, axesToUse),
    state(joystickOrigem, startTouchPoint, m_UseX, m_UseY))
