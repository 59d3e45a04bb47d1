// The engine's public face, the device: platform, screen size and orientation, the back key.
#pragma once

#include "engine/platform/Device.h"
