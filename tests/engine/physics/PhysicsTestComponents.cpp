// The registrations of the physics tests' components (declared in PhysicsTestComponents.h).
#include "PhysicsTestComponents.h"

#include "engine/core/Registry.h"

KESTRAVA_REGISTER(PhysicsContactProbe)
KESTRAVA_REGISTER(PhysicsDeactivateOnTrigger)
KESTRAVA_REGISTER(PhysicsMaskHolder)
