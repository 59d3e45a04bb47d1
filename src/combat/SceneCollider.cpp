#include "combat/SceneCollider.h"

#include "combat/HealthScript.h"
#include "engine/Physics.h"
#include "engine/Registration.h"
#include "flight/PlayerPlaneControl.h"

using namespace engine;

KESTRAVA_REGISTER(SceneCollider)

void SceneCollider::onCollisionEnter(const Collision& hit) {
    if (!hit.gameObject) return;
    if (hit.gameObject->compareTag("Player")) {
        // Whatever its armour, the jet dies at its next frame step.
        PlayerPlaneControl* player = PlayerPlaneControl::SharedInstance();
        if (player && player->healthScript) player->healthScript->health = -1;
    } else if (hit.gameObject->compareTag("seeker")) {
        hit.gameObject->sendMessage("SelfDestroy");
    }
}
