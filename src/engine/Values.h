// The engine's public face, values: the JSON type and what a field, a method's result or a watch
// reads as (Node), for the few game files that build or read them.
#pragma once

#include "engine/core/Json.h"
#include "engine/core/Node.h"
