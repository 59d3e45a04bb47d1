// The pause menu's pitch option: flips the stored "invertPitch", the running flight's steering with
// it, and its own label ("INVERT PITCH: ON" / "OFF").
#pragma once

#include "engine/Core.h"
#include "engine/Ui.h"

class ButtonInvertPitch : public engine::Component {
public:
    engine::Ref<engine::Text> label;   // shows the stored state; optional

    void start() override;
    void OnButtonInvertPitchClicked();

    static bool storedInverted();      // the stored "invertPitch" (0 when absent) counts as inverted

private:
    void showState(bool inverted);
};

KESTRAVA_COMPONENT(ButtonInvertPitch, fields(label), methods(OnButtonInvertPitchClicked))
