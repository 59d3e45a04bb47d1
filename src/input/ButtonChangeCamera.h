// The HUD button that switches between the chase and the cockpit view.
#pragma once

#include "engine/Core.h"

class ButtonChangeCamera : public engine::Component {
public:
    void OnButtonChangeCameraClicked();
};

KESTRAVA_COMPONENT(ButtonChangeCamera, methods(OnButtonChangeCameraClicked))
