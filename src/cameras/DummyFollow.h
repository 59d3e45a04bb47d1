// The cockpit view: pins the camera to a pivot inside the player's aircraft, rigidly, optionally
// copying the pivot's rotation as well.
#pragma once

#include "engine/Core.h"

class DummyFollow : public engine::Component {
public:
    engine::Ref<engine::Transform> fpsCameraPivot;   // where the cockpit camera sits
    bool followRotation = true;                      // also copy the pivot's rotation
    bool keepStartOffset = false;                    // add startOffset to the pivot's position

    // --- run-time state
    engine::Vec3 startOffset{0, 0, 0};               // own world position before the first frame

    void start() override;
    void lateUpdate() override;
};

KESTRAVA_COMPONENT(DummyFollow, fields(fpsCameraPivot, followRotation, keepStartOffset), state(startOffset))
