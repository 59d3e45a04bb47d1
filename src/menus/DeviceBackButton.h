// The device's back key (Escape) in a scene that wants it: quits the game or sends a message to the
// pause menu. Only mobile platforms have a back key, so desktop builds ignore Escape here. One press
// acts once, however long the key is held.
#pragma once

#include <string>

#include "engine/Core.h"

#include "menus/MenuPauseController.h"

class DeviceBackButton : public engine::Component {
public:
    enum class Action { exit = 0, custom = 1 };

    Action action = Action::exit;                       // exit quits; custom sends functionTarget
    engine::Ref<MenuPauseController> targetObject;      // receiver of the message for custom: a pause menu
    std::string functionTarget;                         // method name the message calls for custom

    // --- run-time state (only this class changes it; public so the trace can watch it)
    bool blocked = false;   // a press was acted on and the key has not been seen up since

    void update() override;

private:
    void performAcition();
};

KESTRAVA_ENUM(DeviceBackButton::Action, exit, custom)
KESTRAVA_COMPONENT(DeviceBackButton, fields(action, targetObject, functionTarget), state(blocked))
