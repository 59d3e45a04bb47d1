// Whether the game runs on a phone or tablet platform (Android, iOS, BlackBerry, Tizen, Windows
// Phone 8); desktops, the editor, consoles and the web are not mobile.
#pragma once

#include "engine/Core.h"

class DevicePlatform {
public:
    static bool IsMobile();
};

KESTRAVA_STATIC_TYPE(DevicePlatform, staticMethods(IsMobile))
