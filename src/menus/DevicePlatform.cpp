#include "menus/DevicePlatform.h"

#include "engine/Core.h"
#include "engine/Device.h"
#include "engine/Registration.h"

KESTRAVA_REGISTER(DevicePlatform)

bool DevicePlatform::IsMobile() { return engine::World::current().device().isMobilePlatform(); }
