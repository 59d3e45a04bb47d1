// Runs the chase camera every frame: after all frame steps it lets the chase target publish and
// then moves the camera, so the camera reads the same frame's target. It also starts the camera's
// rumble whenever the player's jet takes a hit.
#pragma once

#include "engine/Core.h"

class ChaseCamera;
class ChaseTarget;

class ChaseCameraDriver : public engine::Component {
public:
    engine::Ref<engine::Transform> target;   // the chased object; given a ChaseTarget if it has none
    float rumbleOnHit = 0.4f;                // seconds of rumble per hit on the player; 0: none

    // --- run-time state
    engine::Ref<ChaseTarget> chaseTarget;
    engine::Ref<ChaseCamera> chaseCamera;    // on this object
    int lastPlayerHealth = 0;                // the player's health seen at the last late step

    void awake() override;
    void lateUpdate() override;

private:
    void findTarget();
    int playerHealth() const;
    bool sawPlayer_ = false;
};

KESTRAVA_COMPONENT(ChaseCameraDriver, fields(target, rumbleOnHit), state(chaseTarget, chaseCamera, lastPlayerHealth))
