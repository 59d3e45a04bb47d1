#include "input/ButtonPause.h"

#include "engine/Registration.h"

KESTRAVA_REGISTER(ButtonPause)

void ButtonPause::OnButtonPauseGameClicked() {
    if (MenuPauseController* menu = menuPauseController.get()) menu->show();
}
