#include "input/InputController.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/Core.h"
#include "engine/Device.h"
#include "engine/Input.h"
#include "engine/Registration.h"
#include "engine/Values.h"
#include "input/CustomDevices.h"
#include "menus/DevicePlatform.h"

KESTRAVA_REGISTER(InputController)

namespace {

// A listener may replace its own slot while it runs, so it is called through a copy.
void fire(const std::function<void()>& slot) {
    if (!slot) return;
    auto call = slot;
    call();
}

void fire(const std::function<void(AxisDirection)>& slot, AxisDirection direction) {
    if (!slot) return;
    auto call = slot;
    call(direction);
}

// A and Cancel: held from either source; reports the rise and the fall.
void monitorTwoSources(bool held, bool& reported, const std::function<void()>& onPress,
                       const std::function<void()>& onRelease) {
    if (held && !reported) {
        reported = true;
        fire(onPress);
    } else if (!held && reported) {
        reported = false;
        fire(onRelease);
    }
}

// B, X, Y, L1, R1: reports the rise only, and only to a registered listener.
void monitorOneSource(bool held, bool& reported, const std::function<void()>& onPress) {
    if (held && onPress && !reported) {
        reported = true;
        fire(onPress);
    } else if (!held && reported) {
        reported = false;
    }
}

void trackDirection(float value, AxisDirection& last, AxisDirection negative, AxisDirection positive,
                    const std::function<void(AxisDirection)>& onMove) {
    if (value < 0) {
        if (last == negative) return;
        last = negative;
        fire(onMove, negative);
    } else if (value > 0) {
        if (last == positive) return;
        last = positive;
        fire(onMove, positive);
    } else {
        last = AxisDirection::none;
    }
}

}  // namespace

// ---------------------------------------------------------------- static operations

InputController* InputController::GetInputController() {
    // One controller per world: a tool or test that runs a second world gets that world's own.
    if (!Instance || &Instance->world() != &engine::World::current()) {
        engine::GameObject* object = engine::World::current().createObject("InputController");
        Instance = object->addComponent<InputController>();
    }
    return Instance.get();
}

engine::Vec2 InputController::GetMainAxis() { return GetInputController()->mainAxis; }

void InputController::SetMainAxis(engine::Vec2 axis) {
    InputController* controller = GetInputController();
    // Gamepad-driven devices steer with their own sticks; the on-screen joystick must not override them.
    if (CustomDevices::IsNexusPlayer() || controller->hidGamepad) return;
    controller->mainAxis = axis;
}

engine::Vec2 InputController::SecondaryAxis() { return GetInputController()->secondaryAxis; }
bool InputController::ButtonA() { return GetInputController()->buttonA; }
bool InputController::ButtonB() { return GetInputController()->buttonB; }
bool InputController::ButtonX() { return GetInputController()->buttonX; }
bool InputController::ButtonY() { return GetInputController()->buttonY; }
bool InputController::ButtonLeftStick() {
    InputController* c = GetInputController();
    return c->buttonLeftStick || c->touchButtonLeftStick;
}
bool InputController::ButtonRightStick() { return GetInputController()->buttonRightStick; }
bool InputController::ButtonStartSelect() { return GetInputController()->buttonStartSelect; }
bool InputController::ButtonCancel() { return GetInputController()->buttonCancel; }
bool InputController::IsHidGamepadConnected() { return GetInputController()->hidGamepad; }

void InputController::registerAxisCall(engine::TypeBuilder<InputController>& reg) {
    engine::StaticMethodInfo info;
    info.name = "SetMainAxis";
    info.call1 = [](const engine::Json& arg) {
        if (!arg.is_array() || arg.size() != 2 || !arg[0].is_number() || !arg[1].is_number())
            throw engine::DataError("InputController::SetMainAxis: expected [x, y], got " + arg.dump());
        SetMainAxis(engine::Vec2(arg[0].get<float>(), arg[1].get<float>()));
        return engine::Json();
    };
    reg.info().staticMethods.push_back(std::move(info));
}

// ---------------------------------------------------------------- touch handlers

void InputController::OnDownButtonA() { touchButtonA = true; }
void InputController::OnUpButtonA() { touchButtonA = false; }
void InputController::OnDownButtonB() { buttonB = true; }
void InputController::OnUpButtonB() { buttonB = false; }
void InputController::OnDownButtonX() { buttonX = true; fire(onPressButtonX); }
void InputController::OnUpButtonX() { buttonX = false; }
void InputController::OnDownButtonY() { buttonY = true; fire(onPressButtonY); }
void InputController::OnUpButtonY() { buttonY = false; }
void InputController::OnDownButtonL1() { buttonL1 = true; fire(onPressButtonL1); }
void InputController::OnUpButtonL1() { buttonL1 = false; }
// R1 reaches its listener through the edge detector only, as B does.
void InputController::OnDownButtonR1() { buttonR1 = true; }
void InputController::OnUpButtonR1() { buttonR1 = false; }
void InputController::OnDownButtonLeftStick() { touchButtonLeftStick = true; }
void InputController::OnUpButtonLeftStick() { touchButtonLeftStick = false; }
void InputController::OnDownButtonRightStick() { buttonRightStick = true; fire(onPressRightStick); }
void InputController::OnUpButtonRightStick() { buttonRightStick = false; }
void InputController::OnDownButtonStartSelect() { buttonStartSelect = true; fire(onPressButtonStartSelect); }
void InputController::OnUpButtonStartSelect() { buttonStartSelect = false; }
void InputController::OnDownCancel() { touchButtonCancel = true; }
void InputController::OnUpCancel() { touchButtonCancel = false; }

// ---------------------------------------------------------------- frame

// HID detection runs once per controller, before its first frame.
void InputController::start() {
    for (std::string name : world().device().joystickNames) {
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (name.find("hid") != std::string::npos) {
            hidGamepad = true;
            break;
        }
    }
}

void InputController::update() {
    ClickMonitor();
    readGamepadStick();

    // On touch devices without a gamepad the named buttons are not polled.
    if (DevicePlatform::IsMobile() && !CustomDevices::IsNexusPlayer() && !hidGamepad) return;

    const engine::Input& input = world().input();
    buttonA = input.getButton("ButtonA");
    buttonB = input.getButton("ButtonB");
    buttonX = input.getButton("ButtonX");
    buttonY = input.getButton("ButtonY");
    buttonL1 = input.getButton("ButtonL1");
    buttonR1 = input.getButton("ButtonR1");
    buttonLeftStick = input.getButton("LeftStick");
    buttonRightStick = input.getButton("RightStick");
    buttonStartSelect = input.getButton("Start") || input.getButton("Select");
    buttonCancel = input.getButton("Cancel");
}

void InputController::readGamepadStick() {
    const engine::Input& input = world().input();
    if (!input.hasAxis(kStickX) || !input.hasAxis(kStickY)) return;
    const engine::Vec2 stick{input.getAxis(kStickX), input.getAxis(kStickY)};
    if (stick == gamepadStick) return;
    gamepadStick = stick;
    mainAxis = stick;
}

void InputController::ClickMonitor() {
    monitorTwoSources(buttonA || touchButtonA, downButtonA, onPressButtonA, onReleaseButtonA);
    monitorOneSource(buttonB, downButtonB, onPressButtonB);
    monitorOneSource(buttonX, downButtonX, onPressButtonX);
    monitorOneSource(buttonY, downButtonY, onPressButtonY);
    monitorOneSource(buttonL1, downButtonL1, onPressButtonL1);
    monitorOneSource(buttonR1, downButtonR1, onPressButtonR1);
    monitorTwoSources(buttonCancel || touchButtonCancel, downButtonCancel, onPressButtonCancel, onReleaseButtonCancel);

    GetLastMainAxisDirectionX();
    GetLastMainAxisDirectionY();
    GetLastSecondaryAxisDirectionX();
    GetLastSecondaryAxisDirectionY();
}

void InputController::GetLastMainAxisDirectionX() {
    trackDirection(mainAxis.x, lastMainAxisDirectionX, AxisDirection::left, AxisDirection::right, onMoveMainAxis);
}
void InputController::GetLastMainAxisDirectionY() {
    trackDirection(mainAxis.y, lastMainAxisDirectionY, AxisDirection::down, AxisDirection::up, onMoveMainAxis);
}
void InputController::GetLastSecondaryAxisDirectionX() {
    trackDirection(secondaryAxis.x, lastSecondaryAxisDirectionX, AxisDirection::left, AxisDirection::right, onMoveSecondaryAxis);
}
void InputController::GetLastSecondaryAxisDirectionY() {
    trackDirection(secondaryAxis.y, lastSecondaryAxisDirectionY, AxisDirection::down, AxisDirection::up, onMoveSecondaryAxis);
}
