// The lock reticle over an enemy: always faces the main camera and grows with distance so that it
// stays readable far away, never shrinking below minSize.
#pragma once

#include "engine/Core.h"

class Reticle : public engine::Component {
public:
    float maxTargetDistance = 500;   // distance at which the scale is maxSize
    float maxSize = 1;               // scale at maxTargetDistance
    float minSize = 0.125f;          // smallest scale

    engine::Ref<engine::Transform> mainCamera;   // the object named "Main Camera", found at start

    void start() override;
    void update() override;
};

KESTRAVA_COMPONENT(Reticle, fields(maxTargetDistance, maxSize, minSize), state(mainCamera))
