/*
 * Rescales its object each frame in proportion to the camera's distance and turns it toward the
 * camera.
 */
#include "combat/Reticle.h"

#include <algorithm>

#include "engine/Core.h"
#include "engine/Registration.h"

using namespace engine;

KESTRAVA_REGISTER(Reticle)

void Reticle::start() {
    if (GameObject* camera = world().find("Main Camera")) mainCamera = &camera->transform();
}

void Reticle::update() {
    Transform* camera = mainCamera.get();
    if (!camera) return;
    Transform& t = transform();
    float distance = glm::length(camera->position() - t.position());
    // With the defaults, 250 away gives 0.5, while 30 gives 0.06 and is raised to 0.125.
    float scale = maxTargetDistance != 0 ? distance * maxSize / maxTargetDistance : minSize;
    scale = std::max(scale, minSize);
    t.setLocalScale(Vec3{scale, scale, scale});
    // At distance zero there is no direction to face.
    if (distance > 0) t.lookAt(camera->position());
}
