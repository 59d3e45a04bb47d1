// The flight's pause menu. The ordinary form (the HUD's pause button) stops the game clock and all
// audio and offers resume, restart and main menu; the death form (end of flight) is the same menu
// without its resume button. show() toggles: called while paused it resumes, in either form.
//
// The two forms may also differ in what else they show: pauseForm (a "PAUSED" title) is shown by the
// ordinary form, deathForm (the end of the flight: its title, the flight's XP and the best XP) by the
// death form; both are optional.
#pragma once

#include "engine/Core.h"
#include "engine/Ui.h"

class MenuPauseController : public engine::Component {
public:
    engine::Ref<engine::Canvas> canvasMenuPause;   // enabled while the menu is shown
    engine::Ref<engine::Canvas> canvasHud;         // disabled while the menu is shown
    engine::Ref<engine::Button> buttonResume;      // its object goes away in the death form
    engine::Ref<engine::GameObject> pauseForm;     // shown in the ordinary form only; optional
    engine::Ref<engine::GameObject> deathForm;     // shown in the death form only; optional

    // --- run-time state
    bool visible = false;                          // the menu is shown

    void show(bool isDead);
    void show();                                   // the ordinary form, for calls by name
    void OnButtoneResumeClicked();
    void OnButtonRestartClicked();
    void OnButtonMainMenuClicked();

    void awake() override;

private:
    void hide();
};

KESTRAVA_COMPONENT(MenuPauseController,
    fields(canvasMenuPause, canvasHud, buttonResume, pauseForm, deathForm),
    state(visible),
    methods(OnButtoneResumeClicked, OnButtonRestartClicked, OnButtonMainMenuClicked),
    custom(reg.method("show", static_cast<void (Self::*)(bool)>(&Self::show)),
           reg.method("show", static_cast<void (Self::*)()>(&Self::show))))
