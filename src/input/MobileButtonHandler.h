// Turns an on-screen button's press and release into the input controller's touch messages:
// "OnDown" + inputName and "OnUp" + inputName, sent to the controller's object.
#pragma once

#include <string>

#include "engine/Core.h"

class MobileButtonHandler : public engine::Component {
public:
    std::string inputName;                         // "ButtonA", "ButtonB", ..., "Cancel"

    // --- run-time state
    engine::Ref<engine::GameObject> inputController;   // found before the first frame

    void awake() override;   // hooks the object's event trigger
    void start() override;

    void OnButtonDown();
    void OnButtonUp();
};

KESTRAVA_COMPONENT(MobileButtonHandler, fields(inputName), state(inputController), methods(OnButtonDown, OnButtonUp))
