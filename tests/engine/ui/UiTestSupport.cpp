// The registration of the UI tests' probe (declared in UiTestSupport.h).
#include "UiTestSupport.h"

#include "engine/core/Registry.h"

KESTRAVA_REGISTER(PointerProbe)
