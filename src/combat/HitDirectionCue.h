// The HUD's hit-direction cue. Each hit on the player's jet lights a red arc on a ring around the
// screen's centre, on the side the hit came from: the top of the ring is ahead of the jet, the bottom
// behind it. A lit arc keeps pointing at where the hit came from as the jet turns, and fades out.
// Hits from different sides light arcs of their own; a new hit near a lit arc's direction relights it.
#pragma once

#include <vector>

#include "combat/HudRing.h"
#include "engine/Core.h"

class HitRecorder;
namespace engine {
class Camera;
}

class HitDirectionCue : public engine::Component {
public:
    engine::Ref<HitRecorder> recorder;                      // on the player's jet
    std::vector<engine::Ref<engine::GameObject>> markers;   // the arcs (mesh hud_arc, HUD layer), inactive at first
    engine::Ref<engine::Camera> cameraHUD;                  // found by the tag "CameraHUD" when empty
    float radius = 0.24f;          // of the ring, in screen heights (smaller where a HUD element is in the way)
    float depth = 10;              // in front of the HUD camera
    float showTime = 1.6f;         // seconds an arc stays lit after its hit
    float fadeTime = 0.8f;         // the last of them fading out
    float mergeAngle = 30;         // a hit within this many degrees of a lit arc relights it
    engine::Vec4 color{1, 0.18f, 0.1f, 0.9f};

    // --- run-time state
    int seenHits = 0;                            // hits of the recorder already shown
    std::vector<engine::Vec3> markerDirection;   // world direction each arc marks
    std::vector<float> markerTime;               // game time of its last hit; -1 while unlit
    int litMarkers = 0;                          // arcs lit this frame

    void start() override;
    void lateUpdate() override;

private:
    void takeHit(const engine::Vec3& direction, float now);
    hudring::KeepOut keepOut_;
};

KESTRAVA_COMPONENT(HitDirectionCue,
    fields(recorder, markers, cameraHUD, radius, depth, showTime, fadeTime, mergeAngle, color),
    state(seenHits, markerDirection, markerTime, litMarkers))
