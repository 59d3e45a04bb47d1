// The incoming-missile warning. While a missile fired at the player homes on the jet, a warning
// tone loops, "MISSILE" flashes on the HUD and an arc on the ring around the screen's centre points
// at the nearest such missile (the top of the ring is ahead of the jet, the bottom behind it). It
// stops the moment no missile homes on the jet any more: they have hit, given up or flown out, or
// the jet is down.
#pragma once

#include "combat/HudRing.h"
#include "engine/Core.h"

namespace engine {
class AudioSource;
class Camera;
}

class MissileWarning : public engine::Component {
public:
    engine::Ref<engine::GameObject> label;    // the flashing text (TextMesh, HUD layer), inactive at first
    engine::Ref<engine::GameObject> marker;   // the arc (mesh hud_arc, HUD layer), inactive at first
    engine::Ref<engine::AudioSource> tone;    // the looping warning tone; optional
    engine::Ref<engine::Camera> cameraHUD;    // found by the tag "CameraHUD" when empty
    float radius = 0.24f;                     // of the ring, in screen heights (smaller where a HUD element is in the way)
    float depth = 10;                         // in front of the HUD camera
    float flashPeriod = 0.5f;                 // seconds of one flash of the label and the arc
    engine::Vec4 color{1, 0.35f, 0.1f, 1};

    // --- run-time state
    int missilesHoming = 0;                   // missiles homing on the jet this frame
    bool warning = false;                     // the warning is on
    engine::Ref<engine::GameObject> nearest;  // the nearest of them
    float warningSince = 0;                   // game time the warning came on

    void lateUpdate() override;
    void onDisable() override;

private:
    hudring::KeepOut keepOut_;
};

KESTRAVA_COMPONENT(MissileWarning,
    fields(label, marker, tone, cameraHUD, radius, depth, flashPeriod, color),
    state(missilesHoming, warning, nearest, warningSince))
