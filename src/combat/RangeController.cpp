/*
 * Remembers which enemies it has marked in range, so that each mark can be taken back on exit or
 * when the volume itself is disabled.
 */
#include "combat/RangeController.h"

#include <algorithm>

#include "engine/Physics.h"
#include "engine/Registration.h"
#include "opponents/EnemyPlaneAI.h"

using namespace engine;

KESTRAVA_REGISTER(RangeController)

void RangeController::onTriggerEnter(Collider& other) {
    GameObject& object = other.gameObject();
    if (!object.compareTag("enemy")) return;
    if (EnemyPlaneAI* ai = object.getComponent<EnemyPlaneAI>()) {
        ai->isInRange();
        inside_.emplace_back(&object);
    }
}

void RangeController::onTriggerExit(Collider& other) {
    GameObject& object = other.gameObject();
    if (!object.compareTag("enemy")) return;
    if (EnemyPlaneAI* ai = object.getComponent<EnemyPlaneAI>()) ai->isOutOfRange();
    // Also drops entries whose enemy no longer exists, so the list does not collect dead
    // references.
    inside_.erase(std::remove_if(inside_.begin(), inside_.end(),
                                 [&](const Ref<GameObject>& o) { return !o || o.get() == &object; }),
                  inside_.end());
}

void RangeController::onDisable() {
    // An enemy may have been destroyed since it entered, so each reference is resolved again
    // before use.
    for (const Ref<GameObject>& o : inside_)
        if (GameObject* object = o.get())
            if (EnemyPlaneAI* ai = object->getComponent<EnemyPlaneAI>()) ai->isOutOfRange();
    inside_.clear();
}
