// The HUD button that drops the current target and moves the lock on to the next enemy.
#pragma once

#include "engine/Core.h"

class ButtonNextTarget : public engine::Component {
public:
    void OnButtonNextTargetClicked();
};

KESTRAVA_COMPONENT(ButtonNextTarget, methods(OnButtonNextTargetClicked))
