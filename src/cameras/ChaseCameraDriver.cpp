#include "cameras/ChaseCameraDriver.h"

#include <climits>

#include "cameras/ChaseCamera.h"
#include "cameras/ChaseTarget.h"
#include "combat/HealthScript.h"
#include "engine/Registration.h"
#include "flight/PlayerPlaneControl.h"

using namespace engine;

KESTRAVA_REGISTER(ChaseCameraDriver)

void ChaseCameraDriver::awake() {
    chaseCamera = Ref<ChaseCamera>(getComponent<ChaseCamera>());
    findTarget();
}

void ChaseCameraDriver::findTarget() {
    if (Transform* t = target.get()) {
        ChaseTarget* ct = t->gameObject().getComponent<ChaseTarget>();
        if (!ct) ct = t->gameObject().addComponent<ChaseTarget>();
        chaseTarget = Ref<ChaseTarget>(ct);
    }
}

int ChaseCameraDriver::playerHealth() const {
    if (PlayerPlaneControl* player = PlayerPlaneControl::SharedInstance())
        if (HealthScript* h = player->healthScript.get()) return h->health;
    return INT_MIN;
}

void ChaseCameraDriver::lateUpdate() {
    // Target first, then the camera. A target given or replaced after creation is picked up here.
    if (target && (!chaseTarget || &chaseTarget->transform() != target.get())) findTarget();
    if (ChaseTarget* ct = chaseTarget.get()) ct->OnLateUpdate();
    if (ChaseCamera* cam = chaseCamera.get()) cam->OnLateUpdate();

    const int health = playerHealth();
    if (health == INT_MIN) {
        sawPlayer_ = false;
        return;
    }
    // A drop in armour is a hit; a pickup raising it is not. The rumble starts from the next step.
    if (sawPlayer_ && health < lastPlayerHealth && rumbleOnHit > 0) ChaseCamera::rumble = rumbleOnHit;
    lastPlayerHealth = health;
    sawPlayer_ = true;
}
