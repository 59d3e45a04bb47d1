// The off-screen target arrow. When the locked target, or with none the nearest enemy aircraft, is
// outside the main camera's view (or behind it), an arrow on a ring around the screen's centre
// points the way to it: red for the locked target, amber for the nearest enemy. On screen the enemy
// itself (and its reticle) shows where it is, so the arrow goes.
#pragma once

#include "combat/HudRing.h"
#include "engine/Core.h"

namespace engine {
class Camera;
}

class TargetArrow : public engine::Component {
public:
    engine::Ref<engine::GameObject> arrow;      // the arrow (mesh hud_arrow, HUD layer), inactive at first
    engine::Ref<engine::Camera> cameraHUD;      // found by the tag "CameraHUD" when empty
    engine::Ref<engine::Camera> mainCamera;     // the view the target is looked for in; "Main Camera" when empty
    float radius = 0.355f;                      // of the ring, in screen heights (smaller where a HUD element is in the way)
    float size = 0.045f;                        // of the arrow, in screen heights
    float depth = 10;                           // in front of the HUD camera
    float margin = 0.03f;                       // a target nearer than this to the view's edge counts as off it
    engine::Vec4 lockedColor{1, 0.2f, 0.15f, 0.95f};
    engine::Vec4 nearestColor{1, 0.8f, 0.25f, 0.85f};

    // --- run-time state
    engine::Ref<engine::GameObject> target;     // what the arrow points at (shown or not)
    bool locked = false;                        // it is the lock's target
    bool offScreen = false;                     // the arrow shows
    float screenAngle = 0;                      // where: degrees clockwise from the top of the screen

    void lateUpdate() override;

private:
    engine::GameObject* nearestEnemy(const engine::Vec3& from) const;
    hudring::KeepOut keepOut_;
};

KESTRAVA_COMPONENT(TargetArrow,
    fields(arrow, cameraHUD, mainCamera, radius, size, depth, margin, lockedColor, nearestColor),
    state(target, locked, offScreen, screenAngle))
