#include "cameras/ScreenViewport.h"

#include "engine/Core.h"
#include "engine/Device.h"
#include "engine/Registration.h"
#include "engine/Ui.h"

using namespace engine;

KESTRAVA_REGISTER(ScreenViewport)

namespace {
constexpr float kReferenceHeight = 720;   // the screen height that sizes and offsets are given for
}  // namespace

// Placed at creation too, so the first frame already draws the camera where it belongs.
void ScreenViewport::awake() { place(); }
void ScreenViewport::update() { place(); }

Vec4 ScreenViewport::pixelRect() const {
    const Device& d = world().device();
    Rect area = safeArea ? world().ui().safeArea() : Rect{0, 0, float(d.screenWidth), float(d.screenHeight)};
    float scale = d.screenHeight > 0 ? float(d.screenHeight) / kReferenceHeight : 1.0f;
    float w = size.x > 0 ? size.x * scale : area.width;
    float h = size.y > 0 ? size.y * scale : area.height;
    float x = area.x + anchor.x * area.width + offset.x * scale - pivot.x * w;
    float y = area.y + anchor.y * area.height + offset.y * scale - pivot.y * h;
    return {x, y, w, h};
}

void ScreenViewport::place() {
    Camera* cam = getComponent<Camera>();
    const Device& d = world().device();
    if (!cam || d.screenWidth <= 0 || d.screenHeight <= 0) return;
    Vec4 r = pixelRect();
    float W = float(d.screenWidth), H = float(d.screenHeight);
    cam->rect = {r.x / W, r.y / H, r.z / W, r.w / H};
}
