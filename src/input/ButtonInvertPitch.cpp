/*
 * Keeps the pitch option in the stored preferences and passes each change on to the running flight
 * and the label.
 */
#include "input/ButtonInvertPitch.h"

#include "engine/Core.h"
#include "engine/Prefs.h"
#include "engine/Registration.h"
#include "flight/PlayerPlaneControl.h"
#include "progress/StoredKeys.h"

KESTRAVA_REGISTER(ButtonInvertPitch)

bool ButtonInvertPitch::storedInverted() {
    return engine::World::current().prefs().getInt(StoredKeys::kInvertPitch, StoredKeys::kDefault) != 0;
}

void ButtonInvertPitch::start() { showState(storedInverted()); }

void ButtonInvertPitch::OnButtonInvertPitchClicked() {
    const bool inverted = !storedInverted();
    world().prefs().setInt(StoredKeys::kInvertPitch, inverted ? 1 : 0);
    // The flight reads the preference only in its own start, so one already running must be told
    // directly or it would keep steering the old way.
    if (PlayerPlaneControl* player = PlayerPlaneControl::SharedInstance()) player->SetInvertPitch(inverted);
    showState(inverted);
}

void ButtonInvertPitch::showState(bool inverted) {
    if (engine::Text* text = label.get()) text->text = inverted ? "INVERT PITCH: ON" : "INVERT PITCH: OFF";
}
