#include "combat/HitRecorder.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"

using namespace engine;

KESTRAVA_REGISTER(HitRecorder)

float HitRecorder::bearingFrom(const Transform& jet, const Vec3& worldDirection) {
    const Vec3 local = math::rotate(math::inverse(jet.rotation()), worldDirection);
    if (std::fabs(local.x) < 1e-6f && std::fabs(local.z) < 1e-6f) return 0;
    return std::atan2(local.x, local.z) * math::kRad2Deg;
}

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
    if (glm::length(from) < 1e-6f) from = transform().forward();
    lastHitDirection = glm::normalize(from);
    lastHitBearing = bearingFrom(transform(), lastHitDirection);
    lastHitTime = Time::time();
    ++hits;
    if (other.compareTag("seekForPlayer")) ++missileHits;
    if (other.compareTag("enemy")) ++rams;
    const float off = std::fabs(lastHitBearing);
    if (off <= frontAngle) ++hitsFromFront;
    else if (off > rearAngle) ++hitsFromBehind;
    else ++hitsFromSide;
}
