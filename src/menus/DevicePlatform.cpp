#include "menus/DevicePlatform.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/platform/Device.h"

KESTRAVA_REGISTER(DevicePlatform)

bool DevicePlatform::IsMobile() { return engine::World::current().device().isMobilePlatform(); }
