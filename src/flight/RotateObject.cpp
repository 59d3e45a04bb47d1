#include "flight/RotateObject.h"

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

using namespace engine;

KESTRAVA_REGISTER(RotateObject)

void RotateObject::update() {
    const float step = speed * Time::deltaTime();
    transform().rotate(Vec3{x ? step : 0.0f, y ? step : 0.0f, z ? step : 0.0f}, Space::Self);
}
