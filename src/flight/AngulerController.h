// The cockpit attitude indicator: sits on the jet and shows its heading and roll (never its pitch),
// after all frame steps so it shows the attitude this frame's flight produced. It switches itself
// off for good once the jet is gone.
#pragma once

#include "engine/Core.h"

class AngulerController : public engine::Component {
public:
    engine::Ref<engine::Transform> fighter;   // whose attitude is shown

    void lateUpdate() override;
};

KESTRAVA_COMPONENT(AngulerController, fields(fighter))
