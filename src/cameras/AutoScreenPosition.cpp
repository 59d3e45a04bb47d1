#include "cameras/AutoScreenPosition.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

using namespace engine;

KESTRAVA_REGISTER(AutoScreenPosition)

void AutoScreenPosition::awake() {
    if (GameObject* hud = GameObject::findWithTag("CameraHUD")) cameraHUD = Ref<Camera>(hud->getComponent<Camera>());
    place();
}

void AutoScreenPosition::update() { place(); }

void AutoScreenPosition::place() {
    if (Camera* cam = cameraHUD.get()) transform().setPosition(cam->viewportToWorldPoint(position));
}
