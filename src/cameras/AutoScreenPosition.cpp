#include "cameras/AutoScreenPosition.h"

#include "engine/Core.h"
#include "engine/Device.h"
#include "engine/Registration.h"
#include "engine/Ui.h"

using namespace engine;

KESTRAVA_REGISTER(AutoScreenPosition)

namespace {
constexpr float kReferenceHeight = 720;   // the screen height that offsets are given for
}  // namespace

void AutoScreenPosition::awake() {
    if (GameObject* hud = GameObject::findWithTag("CameraHUD")) cameraHUD = Ref<Camera>(hud->getComponent<Camera>());
    place();
}

void AutoScreenPosition::update() { place(); }

void AutoScreenPosition::place() {
    Camera* cam = cameraHUD.get();
    if (!cam) return;
    if (!safeArea && offset.x == 0 && offset.y == 0) {
        transform().setPosition(cam->viewportToWorldPoint(position));
        return;
    }
    // Through the screen: the point of the safe area (or of the camera's view), moved by the offset.
    const Device& d = world().device();
    Rect area = safeArea ? world().ui().safeArea()
                         : Rect{cam->rect.x * float(d.screenWidth), cam->rect.y * float(d.screenHeight), float(cam->pixelWidth()),
                                float(cam->pixelHeight())};
    float scale = d.screenHeight > 0 ? float(d.screenHeight) / kReferenceHeight : 1.0f;
    Vec3 screen{area.x + position.x * area.width + offset.x * scale, area.y + position.y * area.height + offset.y * scale, position.z};
    Vec3 view = cam->screenToViewportPoint(screen);
    transform().setPosition(cam->viewportToWorldPoint({view.x, view.y, position.z}));
}
