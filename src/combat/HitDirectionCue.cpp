/*
 * Polls a hit recorder once per late update and turns a rise in its hit count into a lit arc.
 * takeHit picks the arc by world direction and stamps it with the game time; lateUpdate then ages
 * the arcs, hides the expired ones and places the rest from the jet's current attitude. The
 * direction and time arrays run parallel to markers, so an index means the same arc in all three.
 */
#include "combat/HitDirectionCue.h"

#include <algorithm>
#include <cmath>

#include "combat/HitRecorder.h"
#include "combat/HudRing.h"
#include "engine/Core.h"
#include "engine/Registration.h"
#include "engine/Render.h"
#include "engine/Ui.h"

using namespace engine;

KESTRAVA_REGISTER(HitDirectionCue)

namespace {
constexpr float kNearestRing = 0.12f;    // screen heights: the arcs never close in further on the centre
}  // namespace

// Runs again from lateUpdate if the number of markers changes. Taking over the recorder's count
// keeps earlier hits from lighting an arc.
void HitDirectionCue::start() {
    markerDirection.assign(markers.size(), Vec3{0, 0, 1});
    markerTime.assign(markers.size(), -1.0f);
    for (const Ref<GameObject>& m : markers) hudring::show(m.get(), false, color);
    if (HitRecorder* r = recorder.get()) seenHits = r->hits;
}

void HitDirectionCue::takeHit(const Vec3& direction, float now) {
    // The lit arc nearest the new direction if it is near enough, else the arc lit longest ago.
    std::size_t pick = markers.size();
    // Starting at mergeAngle joins the threshold and the search in one test: at 30, lit arcs 40
    // and 20 degrees away leave the second one picked.
    float nearest = mergeAngle;
    for (std::size_t i = 0; i < markers.size(); ++i) {
        if (markerTime[i] < 0) continue;
        // Rounding can carry the dot product just past 1, where acos gives NaN and the arc would
        // never match.
        const float apart = std::acos(std::clamp(glm::dot(markerDirection[i], direction), -1.0f, 1.0f)) * math::kRad2Deg;
        if (apart <= nearest) { nearest = apart; pick = i; }
    }
    if (pick == markers.size()) {
        float oldest = 1e30f;
        for (std::size_t i = 0; i < markers.size(); ++i) {
            // Unlit arcs sort before any lit one, so a lit arc is taken over only when none is
            // free.
            const float t = markerTime[i] < 0 ? -1e30f : markerTime[i];
            if (t < oldest) { oldest = t; pick = i; }
        }
    }
    if (pick == markers.size()) return;
    markerDirection[pick] = direction;
    markerTime[pick] = now;
}

void HitDirectionCue::lateUpdate() {
    if (markerTime.size() != markers.size()) start();
    const float now = Time::time();
    HitRecorder* r = recorder.get();
    if (r && r->hits != seenHits) {
        // Several hits in one frame come from one burst: the last one's direction stands for them.
        if (r->hits > seenHits) takeHit(r->lastHitDirection, now);
        // A count that has dropped is taken over too, without lighting an arc, so the next rise is
        // noticed.
        seenHits = r->hits;
    }

    Camera* camera = hudring::hudCamera(cameraHUD);
    litMarkers = 0;
    const std::vector<Rect>* keepOut = nullptr;
    for (std::size_t i = 0; i < markers.size(); ++i) {
        GameObject* marker = markers[i].get();
        const float age = now - markerTime[i];
        if (markerTime[i] >= 0 && age >= showTime) markerTime[i] = -1;
        if (markerTime[i] < 0 || !r || !camera) {
            hudring::show(marker, false, color);
            continue;
        }
        ++litMarkers;
        Vec4 c = color;
        // With showTime 1.6 and fadeTime 0.8, an age of 1.2 gives 0.5, half the colour's alpha; up
        // to 0.8 the clamp holds it at full.
        if (fadeTime > 0) c.w *= std::clamp((showTime - age) / fadeTime, 0.0f, 1.0f);
        hudring::show(marker, true, c);
        if (!marker) continue;
        if (!keepOut) keepOut = &keepOut_.rects(*camera, hudring::pathOf(gameObject()));
        const float angle = hudring::bearingFrom(r->transform(), markerDirection[i]);
        const float ring = hudring::clearOffset(*camera, *keepOut, angle, radius, hudring::arcFootprint(), kNearestRing);
        hudring::place(marker->transform(), *camera, angle, 0, depth, ring);
        // Claimed only after its own ring is found, or the arc would dodge itself; the arcs later
        // in this loop keep clear of it.
        hudring::claim(hudring::footprintRect(*camera, angle, ring, hudring::arcFootprint()));
    }
}
