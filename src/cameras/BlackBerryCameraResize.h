// Reframes its camera once for a square screen (a new orthographic size or field of view, and
// optionally a new position); on any other screen it leaves the camera alone.
#pragma once

#include "engine/Core.h"

class BlackBerryCameraResize : public engine::Component {
public:
    float cameraSizeOrFOV = 0;              // orthographic size, or vertical field of view in degrees; 0: nothing
    engine::Vec3 newPosition{0, 0, 0};      // world position on a square screen; zero keeps the position

    void start() override;
};

KESTRAVA_COMPONENT(BlackBerryCameraResize, fields(cameraSizeOrFOV, newPosition))
