/*
 * Passes the click on to the current player's ToggleView; without a player it does nothing.
 */
#include "input/ButtonChangeCamera.h"

#include "engine/Registration.h"
#include "flight/PlayerPlaneControl.h"

KESTRAVA_REGISTER(ButtonChangeCamera)

void ButtonChangeCamera::OnButtonChangeCameraClicked() {
    if (PlayerPlaneControl* player = PlayerPlaneControl::SharedInstance()) player->ToggleView();
}
