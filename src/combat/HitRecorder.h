// Rides on the player's jet and remembers where the hits on it came from: the last one for the HUD's
// hit-direction cue, and a tally by side (front, flanks, behind) that balancing runs read. A hit is
// any contact that the jet's HealthScript takes damage from: an enemy bullet, a missile fired at the
// player, or an enemy flying into it.
#pragma once

#include "engine/Core.h"

class HitRecorder : public engine::Component {
public:
    float frontAngle = 45;    // degrees either side of the nose that count as a hit from the front
    float rearAngle = 135;    // beyond this many degrees from the nose a hit comes from behind

    // --- run-time state
    int hits = 0;                          // every hit so far
    int hitsFromFront = 0;
    int hitsFromSide = 0;
    int hitsFromBehind = 0;
    int missileHits = 0;                   // of them, missiles fired at the player
    int rams = 0;                          // ... and enemies that flew into the jet
    engine::Vec3 lastHitDirection{0, 0, 1};   // world direction from the jet toward where the last hit came from
    float lastHitBearing = 0;              // that direction seen from the jet: degrees right of its nose in its own
                                           // horizontal plane, (-180, 180]; 0 straight above or below
    float lastHitTime = -1;                // game time of the last hit; -1 before the first

    void onCollisionEnter(const engine::Collision& hit) override;
};

KESTRAVA_COMPONENT(HitRecorder, fields(frontAngle, rearAngle),
    state(hits, hitsFromFront, hitsFromSide, hitsFromBehind, missileHits, rams, lastHitDirection, lastHitBearing, lastHitTime))
