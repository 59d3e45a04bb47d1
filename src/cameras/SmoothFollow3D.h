// The chase view: trails the target from behind and above, turning and climbing after it with
// damping, and always looks at it. Only the target's heading and height are followed, so its pitch
// and roll never swing the camera.
#pragma once

#include "engine/Core.h"

class SmoothFollow3D : public engine::Component {
public:
    engine::Ref<engine::Transform> target;   // what the camera follows and looks at
    float distance = 10;                     // horizontal distance behind the target, scene units
    float height = 5;                        // height above the target's position, scene units
    float heightDamping = 2;                 // blend rate of the height, per second
    float rotationDamping = 3;               // blend rate of the heading, per second

    void lateUpdate() override;
};

KESTRAVA_COMPONENT(SmoothFollow3D, fields(target, distance, height, heightDamping, rotationDamping))
