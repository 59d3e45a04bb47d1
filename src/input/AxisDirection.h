// Which way an axis component last pointed, as the input controller reports it to its listeners.
#pragma once

#include "engine/Core.h"

enum class AxisDirection { none = 0, left = 1, right = 2, up = 3, down = 4 };

KESTRAVA_ENUM(AxisDirection, none, left, right, up, down)
