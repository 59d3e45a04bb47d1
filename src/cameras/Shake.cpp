/*
 * Splits a shake between a timed sequence and update, which share shakeEnabled and
 * originalPosition. The sequence saves the position and raises the flag, waits, then restores the
 * position and lowers it. While the flag is up, update performs one jolt step per frame.
 */
#include "cameras/Shake.h"

#include "cameras/SmoothFollow3D.h"
#include "engine/Core.h"
#include "engine/Device.h"
#include "engine/Input.h"
#include "engine/Registration.h"
#include "flight/FighterController.h"

using namespace engine;

KESTRAVA_REGISTER(Shake)

Ref<Shake> Shake::instance;

Shake* Shake::sharedInstance() { return instance.get(); }

// The last Shake to awake becomes the shared one.
void Shake::awake() { instance = Ref<Shake>(this); }

Sequence Shake::shake() {
    return Sequence()
        .then([this] {
            originalPosition = transform().position();
            // A running follower would overwrite the jolts in its late step.
            if (SmoothFollow3D* follow = smoothFollow3D.get()) follow->setEnabled(false);
            if (FighterController* motion = fighterController.get()) motion->setEnabled(false);
            shakeEnabled = true;
        })
        .wait(shakingTime)
        .then([this] {
            // Restored before the follower resumes, because its height damping starts from the
            // camera's current position.
            transform().setPosition(originalPosition);
            shakeEnabled = false;
            // Both come back on whatever they were before: a shake in the cockpit view leaves the
            // chase follower running too until the next view toggle.
            if (FighterController* motion = fighterController.get()) motion->setEnabled(true);
            if (SmoothFollow3D* follow = smoothFollow3D.get()) follow->setEnabled(true);
        });
}

void Shake::startShake() { startSequence(shake()); }

void Shake::update() {
    if (Device::current().developmentBuild && Input::current().getKeyDown(KeyCode::K)) startShake();
    if (!shakeEnabled) return;

    const Vec3 amplitude{shakeOnX, shakeOnY, shakeOnZ};
    // With shakeOnX 0.5 and a saved x of 10, a cycle from neutral gives 10, 10.5, 10. Neutral sets
    // the saved position outright, so rounding errors cannot build up.
    switch (shakePhase) {
        case ShakePhase::positive:
            transform().setPosition(transform().position() + amplitude);
            shakePhase = ShakePhase::negative;
            break;
        case ShakePhase::negative:
            transform().setPosition(transform().position() - amplitude);
            shakePhase = ShakePhase::neutral;
            break;
        case ShakePhase::neutral:
            transform().setPosition(originalPosition);
            shakePhase = ShakePhase::positive;
            break;
    }
}
