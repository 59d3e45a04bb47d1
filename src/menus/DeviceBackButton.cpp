#include "menus/DeviceBackButton.h"

#include "engine/Core.h"
#include "engine/Input.h"
#include "engine/Registration.h"
#include "menus/DevicePlatform.h"

KESTRAVA_REGISTER(DeviceBackButton)

void DeviceBackButton::update() {
    if (!DevicePlatform::IsMobile()) return;
    bool held = world().input().getKey(engine::KeyCode::Escape);
    if (held && !blocked) {
        blocked = true;
        performAcition();
    } else if (!held) {
        blocked = false;
    }
}

void DeviceBackButton::performAcition() {
    switch (action) {
        case Action::exit:
            engine::Application::quit();
            break;
        case Action::custom:
            // An unset or destroyed receiver skips the message; a name nobody handles is logged.
            if (targetObject) targetObject->gameObject().sendMessage(functionTarget, nullptr, true);
            break;
    }
}
