// The scene's one input state: the main steering axis (written by the on-screen joystick, read by
// the flight), ten gamepad-style buttons fed by named engine buttons and by on-screen touch buttons,
// and edge-triggered listener slots for presses, releases and changes of axis direction.
//
// It lives on its own object "InputController", created on first access through GetInputController;
// a scene change destroys it and the next access makes a fresh one.
//
// Frame step: edge detection and direction tracking on the state left by the previous poll and the
// touch handlers since, then a game controller's stick (the named axes MainAxisX and MainAxisY of
// data/input.json) into the main axis, then (except on touch devices without a gamepad) the poll of
// the named buttons. So a polled press reaches the listeners one frame after it is read.
//
// The controller's stick writes the main axis only when it moves, so a pad lying at rest never takes
// the axis from a finger on the on-screen stick, and a pad unplugged mid-turn puts it back to rest.
// It is not a joystick write: SetMainAxis's gamepad-device rule does not hold it back.
#pragma once

#include <functional>

#include "engine/Core.h"
#include "input/AxisDirection.h"

class InputController : public engine::Component {
public:
    // --- listener types; a slot holds at most one callback, an empty slot is skipped
    using OnPressButtonA = std::function<void()>;
    using OnPressButtonB = std::function<void()>;
    using OnPressButtonX = std::function<void()>;
    using OnPressButtonY = std::function<void()>;
    using OnPressButtonL1 = std::function<void()>;
    using OnPressButtonR1 = std::function<void()>;
    using OnPressLeftStick = std::function<void()>;
    using OnPressRightStick = std::function<void()>;
    using OnPressButtonCancel = std::function<void()>;
    using OnPressButtonSelect = std::function<void()>;
    using OnPressButtonStart = std::function<void()>;
    using OnPressButtonStartSelect = std::function<void()>;
    using OnReleaseButtonA = std::function<void()>;
    using OnReleaseButtonB = std::function<void()>;
    using OnReleaseButtonX = std::function<void()>;
    using OnReleaseButtonY = std::function<void()>;
    using OnReleaseButtonL1 = std::function<void()>;
    using OnReleaseButtonR1 = std::function<void()>;
    using OnReleaseLeftStick = std::function<void()>;
    using OnReleaseRightStick = std::function<void()>;
    using OnReleaseButtonCancel = std::function<void()>;
    using OnReleaseButtonSelect = std::function<void()>;
    using OnReleaseButtonStart = std::function<void()>;
    using OnReleaseButtonStartSelect = std::function<void()>;
    using OnMoveMainAxis = std::function<void(AxisDirection)>;
    using OnMoveSecondaryAxis = std::function<void(AxisDirection)>;

    // --- listener slots
    OnPressButtonA onPressButtonA;                  // A held (polled or touch) rises
    OnPressButtonB onPressButtonB;                  // buttonB rises
    OnPressButtonX onPressButtonX;                  // buttonX rises; also at once on a touch-down of X
    OnPressButtonY onPressButtonY;                  // buttonY rises; also at once on a touch-down of Y
    OnPressButtonL1 onPressButtonL1;                // buttonL1 rises; also at once on a touch-down of L1
    OnPressButtonR1 onPressButtonR1;                // buttonR1 rises
    OnPressLeftStick onPressLeftStick;              // never fired
    OnPressRightStick onPressRightStick;            // a touch-down of the right stick
    OnPressButtonCancel onPressButtonCancel;        // Cancel held (polled or touch) rises
    OnPressButtonSelect onPressButtonSelect;        // never fired
    OnPressButtonStart onPressButtonStart;          // never fired
    OnPressButtonStartSelect onPressButtonStartSelect;  // a touch-down of start/select
    OnReleaseButtonA onReleaseButtonA;              // A held falls
    OnReleaseButtonB onReleaseButtonB;              // never fired
    OnReleaseButtonX onReleaseButtonX;              // never fired
    OnReleaseButtonY onReleaseButtonY;              // never fired
    OnReleaseButtonL1 onReleaseButtonL1;            // never fired
    OnReleaseButtonR1 onReleaseButtonR1;            // never fired
    OnReleaseLeftStick onReleaseLeftStick;          // never fired
    OnReleaseRightStick onReleaseRightStick;        // never fired
    OnReleaseButtonCancel onReleaseButtonCancel;    // Cancel held falls
    OnReleaseButtonSelect onReleaseButtonSelect;    // never fired
    OnReleaseButtonStart onReleaseButtonStart;      // never fired
    OnReleaseButtonStartSelect onReleaseButtonStartSelect;  // never fired
    OnMoveMainAxis onMoveMainAxis;                  // a main-axis component turns to a new direction
    OnMoveSecondaryAxis onMoveSecondaryAxis;        // the same for the secondary axis

    // --- run-time state (only this class changes it; public so the trace can watch it)
    bool hidGamepad = false;           // a joystick named "...hid..." was connected before the first frame
    bool buttonA = false;              // polled flags; the touch handlers of B, X, Y, L1, R1, right
    bool buttonB = false;              //   stick and start/select write these same flags
    bool buttonX = false;
    bool buttonY = false;
    bool buttonL1 = false;
    bool buttonR1 = false;
    bool buttonLeftStick = false;
    bool buttonRightStick = false;
    bool buttonStartSelect = false;
    bool buttonCancel = false;
    bool touchButtonA = false;         // on-screen buttons with flags of their own
    bool touchButtonLeftStick = false;
    bool touchButtonCancel = false;
    bool downButtonA = false;          // edge memory: this press was already reported
    bool downButtonB = false;
    bool downButtonX = false;
    bool downButtonY = false;
    bool downButtonL1 = false;
    bool downButtonR1 = false;
    bool downButtonCancel = false;
    engine::Vec2 mainAxis{0, 0};       // steering, x and y in [-1, 1], (0, 0) at rest
    engine::Vec2 secondaryAxis{0, 0};  // nothing writes it
    AxisDirection lastMainAxisDirectionX = AxisDirection::none;
    AxisDirection lastMainAxisDirectionY = AxisDirection::none;
    AxisDirection lastSecondaryAxisDirectionX = AxisDirection::none;
    AxisDirection lastSecondaryAxisDirectionY = AxisDirection::none;
    engine::Vec2 gamepadStick{0, 0};   // the controller's stick as it last wrote the main axis

    // The named axes of data/input.json that a game controller's stick feeds into the main axis.
    static constexpr const char* kStickX = "MainAxisX";
    static constexpr const char* kStickY = "MainAxisY";

    static inline engine::Ref<InputController> Instance;   // set only by GetInputController

    // --- static operations (each may create the controller)
    static InputController* GetInputController();
    static engine::Vec2 GetMainAxis();
    static void SetMainAxis(engine::Vec2 axis);   // ignored on a Nexus Player or with a HID gamepad
    static engine::Vec2 SecondaryAxis();
    static bool ButtonA();                        // the polled flag only
    static bool ButtonB();
    static bool ButtonX();
    static bool ButtonY();
    static bool ButtonLeftStick();                // polled or touch
    static bool ButtonRightStick();
    static bool ButtonStartSelect();
    static bool ButtonCancel();                   // the polled flag only
    static bool IsHidGamepadConnected();

    // --- touch handlers, reached by the messages "OnDown" / "OnUp" + button name
    void OnDownButtonA();
    void OnUpButtonA();
    void OnDownButtonB();
    void OnUpButtonB();
    void OnDownButtonX();
    void OnUpButtonX();
    void OnDownButtonY();
    void OnUpButtonY();
    void OnDownButtonL1();
    void OnUpButtonL1();
    void OnDownButtonR1();
    void OnUpButtonR1();
    void OnDownButtonLeftStick();
    void OnUpButtonLeftStick();
    void OnDownButtonRightStick();
    void OnUpButtonRightStick();
    void OnDownButtonStartSelect();
    void OnUpButtonStartSelect();
    void OnDownCancel();
    void OnUpCancel();

    void start() override;
    void update() override;

    // SetMainAxis by name takes [x, y].
    static void registerAxisCall(engine::TypeBuilder<InputController>& reg);

private:
    void ClickMonitor();
    void readGamepadStick();
    void GetLastMainAxisDirectionX();
    void GetLastMainAxisDirectionY();
    void GetLastSecondaryAxisDirectionX();
    void GetLastSecondaryAxisDirectionY();
};

KESTRAVA_COMPONENT(InputController,
    state(hidGamepad, buttonA, buttonB, buttonX, buttonY, buttonL1, buttonR1, buttonLeftStick, buttonRightStick,
          buttonStartSelect, buttonCancel, touchButtonA, touchButtonLeftStick, touchButtonCancel, downButtonA,
          downButtonB, downButtonX, downButtonY, downButtonL1, downButtonR1, downButtonCancel, mainAxis,
          secondaryAxis, lastMainAxisDirectionX, lastMainAxisDirectionY, lastSecondaryAxisDirectionX,
          lastSecondaryAxisDirectionY, gamepadStick),
    methods(OnDownButtonA, OnUpButtonA, OnDownButtonB, OnUpButtonB, OnDownButtonX, OnUpButtonX, OnDownButtonY,
            OnUpButtonY, OnDownButtonL1, OnUpButtonL1, OnDownButtonR1, OnUpButtonR1, OnDownButtonLeftStick,
            OnUpButtonLeftStick, OnDownButtonRightStick, OnUpButtonRightStick, OnDownButtonStartSelect,
            OnUpButtonStartSelect, OnDownCancel, OnUpCancel),
    statics(Instance),
    staticMethods(GetInputController, GetMainAxis, SecondaryAxis, ButtonA, ButtonB, ButtonX, ButtonY,
                  ButtonLeftStick, ButtonRightStick, ButtonStartSelect, ButtonCancel, IsHidGamepadConnected),
    custom(InputController::registerAxisCall(reg)))
