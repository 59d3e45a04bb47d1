// The engine's public face, input: keys, buttons and axes by name, pointers, touches and pads.
#pragma once

#include "engine/input/Input.h"
