// The registration of the core tests' probe (declared in CoreTestComponents.h).
#include "CoreTestComponents.h"

#include "engine/core/Registry.h"

KESTRAVA_REGISTER(ProbeComponent)
