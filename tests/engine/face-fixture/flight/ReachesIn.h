// A game header that reaches into the engine: the public-face check must refuse it.
#include "engine/Core.h"
#include "engine/core/Scheduler.h"
