// Moves the player's aircraft along its own nose at the throttle-set speed and holds it under the
// ceiling. Steering is done only by turning the aircraft (PlayerPlaneControl).
#pragma once

#include "engine/Core.h"

class FighterController : public engine::Component {
public:
    float speed = 0;      // scene units per second; the throttle (EnginePowerController) changes it
    float maximumY = 0;   // the ceiling: highest world y of the aircraft

    void start() override;
    void update() override;
};

KESTRAVA_COMPONENT(FighterController, fields(speed, maximumY))
