/*
 * Turns a press on a 3D object into a scene load. Each update looks for a press that began this
 * frame and casts a ray from the HUD camera through its screen point. The scene loads only when
 * the hit reported is this object's own transform.
 */
#include "progress/MissionsButton.h"

#include "engine/Core.h"
#include "engine/Device.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/Registration.h"

using namespace engine;

KESTRAVA_REGISTER(MissionsButton)

void MissionsButton::update() {
    const Input& input = world().input();
    if (world().device().usesTouchInput()) {
        // The first finger down this frame; the mouse stands in where there is no touch screen.
        for (const Touch& t : input.touches())
            if (t.phase == TouchPhase::Began) {
                if (hits(t.position)) onPress();
                // Returns even after a miss, so a second finger that began in the same frame is
                // not tested.
                return;
            }
        if (input.touchCount() == 0 && input.getMouseButtonDown(0) && hits(input.mousePosition())) onPress();
        return;
    }
    if (input.getMouseButtonDown(0) && hits(input.mousePosition())) onPress();
}

bool MissionsButton::hits(Vec2 screenPoint) const {
    Camera* camera = hudCamera.get();
    // Without a HUD camera no press can hit.
    if (!camera) return false;
    Ray ray = camera->screenPointToRay({screenPoint.x, screenPoint.y, 0});
    RaycastHit hit;
    if (!Physics::raycast(ray.origin, ray.direction, hit)) return false;
    return hit.transform == &transform();
}

void MissionsButton::onPress() { SceneManager::loadScene(sceneName.name); }
