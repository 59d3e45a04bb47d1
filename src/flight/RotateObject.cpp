/*
 * Turns the object by one step scaled by frame time, the same angle on each enabled axis.
 */
#include "flight/RotateObject.h"

#include "engine/Core.h"
#include "engine/Registration.h"

using namespace engine;

KESTRAVA_REGISTER(RotateObject)

void RotateObject::update() {
    const float step = speed * Time::deltaTime();
    transform().rotate(Vec3{x ? step : 0.0f, y ? step : 0.0f, z ? step : 0.0f}, Space::Self);
}
