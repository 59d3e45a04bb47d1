// The ground-clearance check: a line straight down from its object, as long as the clearance; ground
// on that line destroys the player's jet, so flying too low ends the flight as a crash does.
#pragma once

#include "engine/Core.h"
#include "engine/Physics.h"
#include "engine/Render.h"

class HeightController : public engine::Component {
public:
    float minimalHeight = 0;                    // clearance below the object, scene units
    engine::Ref<engine::Camera> currentCamera;  // kept for the scene data; not read
    engine::LayerMask layerMask;                // the layers that count as ground

    // --- run-time state
    engine::Vec3 targetPoint{0, 0, 0};          // the lowest point of the clearance line

    void lateUpdate() override;
};

KESTRAVA_COMPONENT(HeightController, fields(minimalHeight, currentCamera, layerMask), state(targetPoint))
