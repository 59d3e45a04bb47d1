#include "menus/HealthDisplay.h"

#include <string>

#include "combat/ReticleController.h"
#include "engine/Core.h"
#include "engine/Registration.h"

using namespace engine;

KESTRAVA_REGISTER(HealthDisplay)

void HealthDisplay::start() {
    displayRestart = false;
    Time::setTimeScale(1.0f);   // undoes a stop left by the scene before
    if (!playerPlaneObject) playerPlaneObject = Ref<GameObject>(GameObject::findWithTag("Player"));
    health = Ref<HealthScript>(playerPlaneObject ? playerPlaneObject->getComponent<HealthScript>() : nullptr);
    invokeRepeating("update", 0, 0.1f);
}

void HealthDisplay::armourTick() {
    HealthScript* h = health.get();
    if (!h && !health.isSet()) return;   // no player in this scene: nothing to watch
    if (h && h->health > 0) {
        if (TextMesh* label = text3dHealth.get()) label->text = "ARMOR: " + std::to_string(h->health) + "%";
        return;
    }
    // A watched aircraft whose health component has gone counts as lost too.
    if (ReticleController* reticle = ReticleController::SharedInstance()) reticle->Deactivate();
    if (GameObject* o = aguler.get()) o->setActive(false);
    if (GameObject* o = altimeter.get()) o->setActive(false);
    if (SmoothFollow3D* follow = smoothFollow3D.get()) follow->setEnabled(false);
    if (TextMesh* label = text3dHealth.get()) label->text = "ARMOR: 0%";
    if (!endOfFlightScheduled) {
        endOfFlightScheduled = true;
        invoke("startAfter1second", 3);
    }
}

void HealthDisplay::startAfter1second() {
    if (GameObject* ads = GameObject::find("AdController")) ads->sendMessage("ShowInterstitial");
    displayRestart = true;
    if (GameObject* o = cameraHUD.get()) o->setActive(false);
    if (MenuPauseController* menu = menuPauseController.get()) menu->show(true);
    if (Transform* stick = joystick.get()) stick->gameObject().setActive(false);
    if (GameObject* panel = panelHUD.get()) {
        Vec3 p = panel->transform().position();
        panel->transform().setPosition({9999, p.y, p.z});
    }
    if (GameObject* o = canvas.get()) o->setActive(false);
}
