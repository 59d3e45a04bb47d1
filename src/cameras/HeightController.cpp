/*
 * Tests the clearance line in each late step and, when ground is too near, only sets the shared
 * player's health to -1; HealthScript's next update then ends the jet.
 */
#include "cameras/HeightController.h"

#include "combat/HealthScript.h"
#include "engine/Registration.h"
#include "flight/PlayerPlaneControl.h"

using namespace engine;

KESTRAVA_REGISTER(HeightController)

void HeightController::lateUpdate() {
    const Vec3 from = transform().position();
    targetPoint = from - Vec3{0, minimalHeight, 0};
    // No clearance or no ground layers: nothing to test (and no zero-length cast).
    if (minimalHeight <= 0 || layerMask.value == 0) return;
    RaycastHit hit;
    if (!Physics::linecast(from, targetPoint, hit, layerMask.value)) return;
    // Ground exactly at the clearance distance still passes; only nearer ground counts.
    if (hit.distance >= minimalHeight) return;
    if (PlayerPlaneControl* player = PlayerPlaneControl::SharedInstance())
        if (HealthScript* health = player->healthScript.get()) health->health = -1;
}
