/*
 * Eases heading and height separately, then rebuilds the position from them each late step, so the
 * distance behind the target is never damped.
 */
#include "cameras/SmoothFollow3D.h"

#include "engine/Core.h"
#include "engine/Registration.h"

using namespace engine;

KESTRAVA_REGISTER(SmoothFollow3D)

void SmoothFollow3D::lateUpdate() {
    Transform* t = target.get();
    if (!t) return;

    const Vec3 targetPosition = t->position();
    const float wantedHeading = t->eulerAngles().y;
    const float wantedHeight = targetPosition.y + height;
    const float currentHeading = transform().eulerAngles().y;
    const float currentHeight = transform().position().y;
    const float dt = Time::deltaTime();

    // The shorter way round; a difference of exactly 180 is not folded, so it turns positive.
    float d = math::repeat(wantedHeading - currentHeading, 360.0f);
    // From 350 to 10 the difference is 20 and stays; from 10 to 350 it is 340, folded to -20.
    if (d > 180.0f) d -= 360.0f;
    // The clamp stops a long frame from overshooting: rate 3 over 0.5 s gives 1.5, cut to 1.
    const float heading = currentHeading + d * math::clamp01(rotationDamping * dt);
    const float newHeight = currentHeight + (wantedHeight - currentHeight) * math::clamp01(heightDamping * dt);

    const Quat around = math::euler(0.0f, heading, 0.0f);
    Vec3 position = targetPosition - math::rotate(around, math::kForward) * distance;
    position.y = newHeight;
    transform().setPosition(position);
    transform().lookAt(targetPosition);
}
