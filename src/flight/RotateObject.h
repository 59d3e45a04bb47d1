// Spins its object about its own axes at a steady rate (radar dishes, rotors, menu props).
#pragma once

#include "engine/Core.h"

class RotateObject : public engine::Component {
public:
    float speed = 2;   // degrees per second
    bool x = false;    // spin about the object's own x axis
    bool y = false;    // ... its own y axis
    bool z = false;    // ... its own z axis

    void update() override;
};

KESTRAVA_COMPONENT(RotateObject, fields(speed, x, y, z))
