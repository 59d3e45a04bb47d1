#include "cameras/BlackBerryCameraResize.h"

#include "engine/Core.h"
#include "engine/Device.h"
#include "engine/Registration.h"
#include "engine/Render.h"

using namespace engine;

KESTRAVA_REGISTER(BlackBerryCameraResize)

namespace {
// The vector inequality test: below this squared length a vector counts as zero.
constexpr float kZeroSquared = 9.9999994e-11f;
}  // namespace

void BlackBerryCameraResize::start() {
    const Device& device = world().device();
    if (device.screenWidth != device.screenHeight || cameraSizeOrFOV == 0) return;
    if (Camera* cam = getComponent<Camera>()) {
        if (cam->orthographic) cam->orthographicSize = cameraSizeOrFOV;
        else cam->fieldOfView = cameraSizeOrFOV;
    }
    if (glm::dot(newPosition, newPosition) >= kZeroSquared) transform().setPosition(newPosition);
    setEnabled(false);
}
