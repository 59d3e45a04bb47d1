#include "menus/MenuPauseController.h"

#include "engine/Audio.h"
#include "engine/Core.h"
#include "engine/Registration.h"
#include "engine/Ui.h"

using namespace engine;

KESTRAVA_REGISTER(MenuPauseController)

namespace {
void setCanvas(const Ref<Canvas>& canvas, bool on) {
    if (Canvas* c = canvas.get()) c->setEnabled(on);
}
void setActive(const Ref<GameObject>& object, bool on) {
    if (GameObject* o = object.get()) o->setActive(on);
}
}  // namespace

// The menu starts closed whatever the scene's canvases were saved as: HUD on, menu off, and in its
// ordinary form.
void MenuPauseController::awake() {
    setCanvas(canvasHud, true);
    setCanvas(canvasMenuPause, false);
    setActive(pauseForm, true);
    setActive(deathForm, false);
    visible = false;
}

void MenuPauseController::show() { show(false); }

void MenuPauseController::show(bool isDead) {
    if (Time::timeScale() == 0.0f) {
        hide();
        return;
    }
    setCanvas(canvasHud, false);
    AudioListener::setPause(true);
    setCanvas(canvasMenuPause, true);
    if (isDead) {
        if (Button* resume = buttonResume.get()) resume->gameObject().setActive(false);
        // Like the resume button, the death form's look stays until the scene is left.
        setActive(pauseForm, false);
        setActive(deathForm, true);
    }
    visible = true;
    Time::setTimeScale(0.0f);
}

// Leaves the resume button as it is: once the death form has hidden it, it stays hidden.
void MenuPauseController::hide() {
    setCanvas(canvasHud, true);
    Time::setTimeScale(1.0f);
    AudioListener::setPause(false);
    setCanvas(canvasMenuPause, false);
    visible = false;
}

void MenuPauseController::OnButtoneResumeClicked() { hide(); }

// Both scene changes restore the clock and the sound first: they are engine state that outlives the scene.
void MenuPauseController::OnButtonRestartClicked() {
    Time::setTimeScale(1.0f);
    AudioListener::setPause(false);
    SceneManager::loadScene(SceneManager::activeSceneName());
}

void MenuPauseController::OnButtonMainMenuClicked() {
    Time::setTimeScale(1.0f);
    AudioListener::setPause(false);
    SceneManager::loadScene("MainMenu");
}
