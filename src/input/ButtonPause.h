// The HUD's pause button: opens the ordinary pause menu (or closes it, since showing toggles).
#pragma once

#include "engine/Core.h"
#include "menus/MenuPauseController.h"

class ButtonPause : public engine::Component {
public:
    engine::Ref<MenuPauseController> menuPauseController;

    void OnButtonPauseGameClicked();
};

KESTRAVA_COMPONENT(ButtonPause, fields(menuPauseController), methods(OnButtonPauseGameClicked))
