// The scripted pilots: what they look at, what they choose, and how a choice becomes keys.
//
// Sections: names · the frame · choosing · keys
#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "combat/ReticleController.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "flight/FighterController.h"
#include "flight/PlayerPlaneControl.h"
#include "opponents/EnemyPlaneAI.h"

namespace kestrava {
namespace {

using engine::KeyCode;
using engine::Vec3;
namespace math = engine::math;

// Pitch read back in [0, 360) as a signed angle: positive is nose down, as the game turns it.
float signedPitch(const engine::Transform& t) {
    float x = t.eulerAngles().x;
    return x > 180 ? x - 360 : x;
}

// Heading in degrees of a direction's horizontal part (0 along +z, 90 along +x).
float headingOf(const Vec3& v) { return std::atan2(v.x, v.z) * math::kRad2Deg; }

int signOf(float v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

}  // namespace

// ---------------------------------------------------------------- names

bool Autopilot::parseSkill(const std::string& name, Skill& out) {
    if (name == "novice") out = Skill::novice;
    else if (name == "skilled") out = Skill::skilled;
    else return false;
    return true;
}

const char* Autopilot::skillName(Skill skill) { return skill == Skill::novice ? "novice" : "skilled"; }

Autopilot::Autopilot(Skill skill, engine::World& world, std::unique_ptr<engine::InputSource> inner)
    : skill_(skill), world_(world), inner_(std::move(inner)) {}

// ---------------------------------------------------------------- the frame

void Autopilot::poll(engine::Input& input, long frame) {
    if (inner_) inner_->poll(input, frame);

    PlayerPlaneControl* player = PlayerPlaneControl::SharedInstance();
    const bool jetUp = player && player->gameObject().activeInHierarchy() &&
                       !(player->healthScript && player->healthScript->health <= 0);
    if (!jetUp) {
        releaseAll(input);
        // The end-of-flight menu stops the clock three seconds after the jet goes down: the flight
        // this pilot flew is over.
        if (flying_ && player && world_.time().timeScale == 0) world_.quit();
        return;
    }
    if (world_.time().timeScale == 0) {
        releaseAll(input);   // paused: hands off until the game runs again
        return;
    }
    if (!flying_) {
        flying_ = true;
        int scenery = world_.physics().layerIndex("Scenery");
        sceneryMask_ = scenery >= 0 ? (1 << scenery) : 0;
    }
    apply(input, decide(*player));
}

// ---------------------------------------------------------------- choosing

Autopilot::Stick Autopilot::decide(PlayerPlaneControl& player) {
    const engine::Transform& jet = player.transform();
    const Vec3 at = jet.position();
    const float heading = jet.eulerAngles().y;
    const float pitch = signedPitch(jet);
    if (!hasHoldHeight_) {
        holdHeight_ = std::max(at.y, kCruiseHeight);
        hasHoldHeight_ = true;
    }

    // The enemy aircraft around the jet, by where they are.
    const engine::GameObject* ahead = nullptr;
    const engine::GameObject* behind = nullptr;
    const engine::GameObject* nearest = nullptr;
    float aheadDistance = kEngageRange, behindDistance = kBreakRange, nearestDistance = kEngageRange * 2;
    for (engine::GameObject* o : world_.findGameObjectsWithTag("enemy")) {
        const EnemyPlaneAI* ai = o->getComponent<EnemyPlaneAI>();
        if (!ai || ai->enemyType == EnemyType::communicationTower) continue;
        const Vec3 to = o->transform().position() - at;
        const float distance = glm::length(to);
        const float off = std::fabs(math::deltaAngle(heading, headingOf(to)));
        if (off <= kAheadDegrees && distance < aheadDistance) { ahead = o; aheadDistance = distance; }
        if (off >= kBehindDegrees && distance < behindDistance) { behind = o; behindDistance = distance; }
        if (distance < nearestDistance) { nearest = o; nearestDistance = distance; }
    }

    Stick next;
    next.gun = true;
    const engine::GameObject* aim = ahead;
    bool breaking = false;
    if (skill_ == Skill::skilled) {
        if (behind) {
            aim = behind;
            breaking = true;
        } else if (!aim) {
            aim = nearest;
        }
        ReticleController* lock = ReticleController::SharedInstance();
        next.missile = lock && lock->GetTarget() != nullptr;
    }

    float desiredPitch = 0;   // level
    if (aim) {
        const Vec3 to = aim->transform().position() - at;
        const float error = math::deltaAngle(heading, headingOf(to));
        // A break is a hard turn toward the side the enemy sits on, held until it is no longer behind.
        if (breaking || std::fabs(error) > kAimDeadband) next.turn = signOf(error);
        if (skill_ == Skill::skilled && !breaking) {
            const float across = std::sqrt(to.x * to.x + to.z * to.z);
            desiredPitch = std::clamp(-std::atan2(to.y, across) * math::kRad2Deg, -kMaxAimPitch, kMaxAimPitch);
        }
    }
    if (skill_ == Skill::novice || !aim || breaking) {
        // Level flight at the held height: correct only once it has drifted off.
        const float drift = at.y - holdHeight_;
        if (std::fabs(drift) > kLevelBand) desiredPitch = std::clamp(drift * 0.5f, -8.0f, 8.0f);
        else if (std::fabs(pitch) <= kPitchDeadband) desiredPitch = pitch;
    }
    if (const FighterController* engine = player.getComponent<FighterController>())
        if (at.y > engine->maximumY - kCeilingMargin) desiredPitch = std::max(desiredPitch, 0.0f);
    if (at.y < kLowestHeight) desiredPitch = std::min(desiredPitch, -8.0f);
    desiredPitch = groundPitch(jet, desiredPitch);

    if (pitch > desiredPitch + kPitchDeadband) next.pitch = -1;        // nose up
    else if (pitch < desiredPitch - kPitchDeadband) next.pitch = 1;    // nose down
    return next;
}

// Terrain ahead or close below overrides everything else: climb over it. Probes fan upward from
// level along the heading, each as far as the jet flies in kGroundLookAhead seconds; the steepest one
// that still meets the ground sets how steeply to climb.
float Autopilot::groundPitch(const engine::Transform& jet, float desiredPitch) const {
    if (sceneryMask_ == 0) return desiredPitch;
    const FighterController* engine = jet.gameObject().getComponent<FighterController>();
    const float reach = (engine ? std::max(engine->speed, 10.0f) : 30.0f) * kGroundLookAhead;
    const Vec3 at = jet.position();
    const float heading = jet.eulerAngles().y * math::kDeg2Rad;
    engine::RaycastHit hit;
    float climb = 0;   // degrees of nose-up wanted
    // From the jet, and along a line as far under its belly as the low-flight check reaches and then
    // some: a spire top or a ridge passing just under the jet counts too.
    // The fan also spreads a little to either side, for a spire the jet is turning toward.
    for (float below : {0.0f, kBellyClearance}) {
        const Vec3 from = at - Vec3{0, below, 0};
        for (float side : {-15.0f, 0.0f, 15.0f}) {
            const float h = heading + side * math::kDeg2Rad;
            for (float elevation : {-6.0f, 0.0f, 10.0f, 20.0f}) {
                if (elevation <= climb - 12) continue;   // a lower probe cannot ask for more
                const float e = elevation * math::kDeg2Rad;
                const Vec3 along{std::sin(h) * std::cos(e), std::sin(e), std::cos(h) * std::cos(e)};
                if (engine::Physics::linecast(from, from + along * reach, hit, sceneryMask_)) climb = std::max(climb, elevation + 12);
            }
        }
    }
    if (engine::Physics::linecast(at, at - Vec3{0, kGroundClearance, 0}, hit, sceneryMask_)) climb = std::max(climb, 12.0f);
    return climb > 0 ? std::min(desiredPitch, -climb) : desiredPitch;
}

// ---------------------------------------------------------------- keys

void Autopilot::apply(engine::Input& input, Stick next) {
    // A reversal lets go for one frame first: the game walks a held demand back through 0 slowly,
    // while a released axis drops to 0 at once.
    if (next.turn != 0 && held_.turn != 0 && next.turn != held_.turn) next.turn = 0;
    if (next.pitch != 0 && held_.pitch != 0 && next.pitch != held_.pitch) next.pitch = 0;

    input.setKey(KeyCode::LeftArrow, next.turn < 0);
    input.setKey(KeyCode::RightArrow, next.turn > 0);
    input.setKey(KeyCode::DownArrow, next.pitch < 0);   // the stick pulled back: nose up
    input.setKey(KeyCode::UpArrow, next.pitch > 0);
    input.setKey(KeyCode::Space, next.gun);
    input.setKey(KeyCode::W, next.missile);
    held_ = next;
}

void Autopilot::releaseAll(engine::Input& input) {
    if (held_ == Stick{}) return;
    apply(input, Stick{});
}

}  // namespace kestrava
