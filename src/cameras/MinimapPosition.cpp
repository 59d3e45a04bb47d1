/*
 * Shifts its object's local x once at start, keeping local y and z; later changes of view size or
 * aspect are not followed.
 */
#include "cameras/MinimapPosition.h"

#include "engine/Registration.h"

using namespace engine;

KESTRAVA_REGISTER(MinimapPosition)

void MinimapPosition::start() {
    Camera* cam = currentCamera.get();
    Transform* pivot = minimapPivot.get();
    if (!cam || !pivot) return;
    Vec3 local = transform().localPosition();
    // With size 5 and aspect 2 the shift is 10 * 2 * -0.5 = -10.
    local.x = pivot->localPosition().x + (2 * cam->orthographicSize) * cam->aspect() * -0.5f;
    transform().setLocalPosition(local);
}
