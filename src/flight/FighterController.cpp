#include "flight/FighterController.h"

#include "engine/Audio.h"
#include "engine/Core.h"
#include "engine/Registration.h"

using namespace engine;

KESTRAVA_REGISTER(FighterController)

// The engine sound idles at the pitch of half throttle until the throttle picks a level.
void FighterController::start() {
    if (AudioSource* engineSound = getComponent<AudioSource>()) engineSound->pitch = 0.6f;
}

void FighterController::update() {
    Vec3 position = transform().position() + transform().forward() * speed * Time::deltaTime();
    if (position.y > maximumY) position.y = maximumY;   // no floor: the ground is the combat's business
    transform().setPosition(position);
}
