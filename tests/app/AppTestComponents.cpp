// The registrations of the app tests' components (declared in AppTestComponents.h).
#include "AppTestComponents.h"

#include "engine/core/Registry.h"

KESTRAVA_REGISTER(AppProbe)
KESTRAVA_REGISTER(AppInputProbe)
KESTRAVA_REGISTER(AppWanderer)
KESTRAVA_REGISTER(AppEventMaker)
KESTRAVA_REGISTER(AppDeviceProbe)
