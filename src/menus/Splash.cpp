#include "menus/Splash.h"

#include "engine/Core.h"
#include "engine/Registration.h"

KESTRAVA_REGISTER(Splash)

namespace {
constexpr float kSplashSeconds = 1.0f;   // game time, so a paused clock holds the splash
}

void Splash::start() { invoke("loadMainMenu", kSplashSeconds); }

void Splash::loadMainMenu() { engine::SceneManager::loadScene("MainMenu"); }
