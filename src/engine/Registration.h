// The engine's public face, registration: KESTRAVA_REGISTER for a component's .cpp (see Core.h for
// the line under the class). Without the JSON library; a computed property that reads as a value
// includes Values.h as well.
#pragma once

#include "engine/core/Registry.h"
