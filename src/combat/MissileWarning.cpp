/*
 * Recounts the homing missiles from scratch each late update and compares the result with the
 * stored warning flag. A change of that flag starts or stops the tone and sets the time from which
 * the flashing is counted. Label and arc share one lit state, so they blink together, and the arc
 * is placed anew in each lit frame.
 */
#include "combat/MissileWarning.h"

#include <cmath>

#include "combat/HudRing.h"
#include "combat/Seeker.h"
#include "engine/Audio.h"
#include "engine/Core.h"
#include "engine/Registration.h"
#include "engine/Render.h"
#include "engine/Ui.h"
#include "flight/PlayerPlaneControl.h"

using namespace engine;

KESTRAVA_REGISTER(MissileWarning)

void MissileWarning::lateUpdate() {
    // Missiles homing on the jet: fired at the player and locked onto its object while it is up.
    Transform* jet = PlayerPlaneControl::playerTransform.get();
    GameObject* jetObject = jet ? &jet->gameObject() : nullptr;
    missilesHoming = 0;
    nearest.reset();
    if (jetObject && jetObject->activeInHierarchy()) {
        float best = 1e30f;
        for (GameObject* o : world().findGameObjectsWithTag("seekForPlayer")) {
            const Seeker* s = o->getComponent<Seeker>();
            if (!s || s->seekForEnemy || s->targetPlane.get() != jetObject) continue;
            ++missilesHoming;
            const float d = glm::length(o->transform().position() - jet->position());
            if (d < best) { best = d; nearest = o; }
        }
    }

    const float now = Time::time();
    const bool on = missilesHoming > 0;
    // Acting only on a change keeps the tone from being started again every frame.
    if (on != warning) {
        warning = on;
        warningSince = now;
        if (AudioSource* sound = tone.get()) {
            if (on) sound->play();
            else sound->stop();
        }
    }
    Camera* camera = hudring::hudCamera(cameraHUD);
    // Flashing: lit for the first two thirds of every period from the moment the warning came on.
    const bool lit = on && camera && (flashPeriod <= 0 || std::fmod(now - warningSince, flashPeriod) < flashPeriod * 2 / 3);
    hudring::show(label.get(), lit, color);
    hudring::show(marker.get(), lit, color);
    GameObject* arc = marker.get();
    GameObject* missile = nearest.get();
    // lit implies at least one homing missile, which is counted only with a jet present, so jet
    // and camera can be dereferenced here.
    if (lit && arc && missile) {
        const float angle = hudring::bearingFrom(*jet, missile->transform().position() - jet->position());
        const float ring = hudring::clearOffset(*camera, keepOut_.rects(*camera, hudring::pathOf(gameObject())), angle, radius, hudring::arcFootprint(), 0.12f);
        hudring::place(arc->transform(), *camera, angle, 0, depth, ring);
        hudring::claim(hudring::footprintRect(*camera, angle, ring, hudring::arcFootprint()));
    }
}

// Clearing the flag makes a missile still homing after re-enabling count as a change, so the tone
// starts again.
void MissileWarning::onDisable() {
    if (warning)
        if (AudioSource* sound = tone.get()) sound->stop();
    warning = false;
}
