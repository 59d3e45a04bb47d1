/*
 * Copies the jet's world position, yaw and roll onto this object after the frame's updates, with
 * pitch forced to zero.
 */
#include "flight/AngulerController.h"

#include "engine/Core.h"
#include "engine/Registration.h"

using namespace engine;

KESTRAVA_REGISTER(AngulerController)

void AngulerController::lateUpdate() {
    Transform* f = fighter.get();
    if (!f) {
        gameObject().setActive(false);
        return;
    }
    const Vec3 e = f->eulerAngles();
    transform().setPositionAndRotation(f->position(), math::euler(0.0f, e.y, e.z));
}
