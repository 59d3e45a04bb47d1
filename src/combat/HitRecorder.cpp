/*
 * Turns a contact with a tagged bullet, missile or enemy into a world direction toward its source,
 * then into a bearing from the nose, and tallies it by side; other contacts change nothing.
 */
#include "combat/HitRecorder.h"

#include <cmath>

#include "combat/HudRing.h"
#include "engine/Core.h"
#include "engine/Physics.h"
#include "engine/Registration.h"

using namespace engine;

KESTRAVA_REGISTER(HitRecorder)

void HitRecorder::onCollisionEnter(const Collision& hit) {
    if (!hit.gameObject) return;
    GameObject& other = *hit.gameObject;
    Vec3 from;
    if (other.compareTag("EnemyBullet") || other.compareTag("seekForPlayer")) {
        // A projectile comes from where it was flying from: against its own nose.
        from = -other.transform().forward();
    } else if (other.compareTag("enemy")) {
        from = other.transform().position() - transform().position();
    } else {
        return;
    }
    // Coinciding positions give no direction to normalize, so such a hit counts as coming from
    // ahead.
    if (glm::length(from) < 1e-6f) from = transform().forward();
    lastHitDirection = glm::normalize(from);
    lastHitBearing = hudring::bearingFrom(transform(), lastHitDirection);
    lastHitTime = Time::time();
    ++hits;
    if (other.compareTag("seekForPlayer")) ++missileHits;
    if (other.compareTag("enemy")) ++rams;
    const float off = std::fabs(lastHitBearing);
    // With the default angles, -45 is still front, while -90 and exactly 135 are side.
    if (off <= frontAngle) ++hitsFromFront;
    else if (off > rearAngle) ++hitsFromBehind;
    else ++hitsFromSide;
}
