/*
 * Slides its object vertically against the fighter's height, with the ratio and the fighter's
 * transform fixed once in start().
 */
#include "flight/AltimeterController.h"

#include "engine/Core.h"
#include "engine/Registration.h"
#include "flight/FighterController.h"

using namespace engine;

KESTRAVA_REGISTER(AltimeterController)

void AltimeterController::start() {
    if (FighterController* fc = fighterController.get()) fighter = Ref<Transform>(&fc->transform());
    if (fighterMaxAltitude != 0) {
        altimeterVariation = altimeterMagnitude / fighterMaxAltitude;
    } else {
        // A zero range would divide by zero; the tape then stands still at the reference.
        altimeterVariation = 0;
        log::warning("AltimeterController on '" + gameObject().name + "': fighterMaxAltitude is 0; the tape will not move");
    }
}

void AltimeterController::update() {
    Transform* f = fighter.get();
    // Without a fighter the tape stays where it is.
    if (!f) return;
    // Climbing lowers the tape: at a ratio of 0.002, a height of 500 puts it 1 below reference.
    transform().setLocalPosition(Vec3{0.23f, reference - altimeterVariation * f->position().y, 1.0f});
}
