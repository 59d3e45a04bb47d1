// Devices that need their own input handling. A Nexus Player is a television box driven by a
// gamepad: the named buttons are polled there as on a desktop and joystick writes are ignored.
#pragma once

#include "engine/Core.h"

class CustomDevices {
public:
    // The platform's device model name, in any case, contains "nexus player".
    static bool IsNexusPlayer();
};

KESTRAVA_STATIC_TYPE(CustomDevices, staticMethods(IsNexusPlayer))
