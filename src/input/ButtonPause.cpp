#include "input/ButtonPause.h"

#include "engine/core/Registry.h"

KESTRAVA_REGISTER(ButtonPause)

void ButtonPause::OnButtonPauseGameClicked() {
    if (MenuPauseController* menu = menuPauseController.get()) menu->show();
}
