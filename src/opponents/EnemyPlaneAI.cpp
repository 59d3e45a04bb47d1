#include "opponents/EnemyPlaneAI.h"

#include <cmath>

#include "engine/Core.h"
#include "engine/Registration.h"
#include "engine/Render.h"
#include "flight/PlayerPlaneControl.h"

using namespace engine;

KESTRAVA_REGISTER(EnemyPlaneAI)

namespace {
constexpr float kGunPeriod = 2;            // seconds between twin-gun volleys
constexpr float kFirstMissile = 10;        // seconds to the first missile call
constexpr float kMissileStep = 10;         // the missile period is this times 0, 1 or 2
constexpr float kSeekRetryPeriod = 10;     // "enableSeekPlayer" repeats at this period until it runs
constexpr float kAvoidSpeedFactor = 0.5f;  // forward speed while climbing away from scenery
}  // namespace

void EnemyPlaneAI::start() {
    if (leftGunPosition && rightGunPosition) invokeRepeating("shoot", 0, kGunPeriod);
    if (seekerTemplate) {
        // A period of 0 gives the single call at 10 s.
        int k = Random::range(0, 3);
        invokeRepeating("shootMissile", kFirstMissile, kMissileStep * static_cast<float>(k));
    }
}

void EnemyPlaneAI::update() {
    if (enemyType == EnemyType::communicationTower) return;
    float dt = Time::deltaTime();
    if (avoidingScenery) {
        avoidScenery(dt);
        return;
    }
    Transform& t = transform();
    t.setPosition(t.position() + t.forward() * (speed * dt));

    Transform* player = PlayerPlaneControl::playerTransform.get();
    if (!player) return;
    playerTrans = player;
    Vec3 me = t.position();
    Vec3 them = player->position();
    float dx = them.x - me.x, dy = them.y - me.y;
    distanceFromPlayer = std::sqrt(dx * dx + dy * dy);

    if (distanceFromPlayer > maximumLookAtDistance && canSeekPlayer) {
        if (missilePrepared) shootMissile();
        if (them != me) t.setRotation(math::slerp(t.rotation(), math::lookRotation(them - me), dt));
    } else {
        // Break off: fly straight and resume the chase later. Every such frame adds one more call;
        // the first one to run cancels the rest.
        canSeekPlayer = false;
        invokeRepeating("enableSeekPlayer", timeBeforeSeekPlayer, kSeekRetryPeriod);
    }

    Vec3 p = t.position();
    if (p.y > maximumY || p.y < minimumY) {
        p.y = p.y > maximumY ? maximumY : minimumY;
        t.setPosition(p);
        Vec3 e = t.eulerAngles();
        t.setEulerAngles(Vec3{0, e.y, e.z});   // levelled at once
    }

    if (glm::length(them - t.position()) > maxDistanceFromOrigem) {
        canSeekPlayer = true;
        if (them != t.position()) t.lookAt(them);
    }
}

void EnemyPlaneAI::avoidScenery(float dt) {
    Transform& t = transform();
    t.setPosition(t.position() + t.forward() * (speed * dt * kAvoidSpeedFactor));
    Vec3 e = t.eulerAngles();
    e.x -= rotationAvoidSpeed;   // a smaller pitch raises the nose
    t.setRotation(math::slerp(t.rotation(), math::euler(e), dt));
}

bool EnemyPlaneAI::playerInFiringBand() const {
    return maximumLookAtDistance < distanceFromPlayer && distanceFromPlayer < minimumShotDistance;
}

void EnemyPlaneAI::shoot() {
    if (!playerInFiringBand() || !bullet) return;
    Quat rotation = transform().rotation();
    if (Transform* left = leftGunPosition.get()) instantiate(*bullet, left->position(), rotation);
    if (Transform* right = rightGunPosition.get()) instantiate(*bullet, right->position(), rotation);
}

void EnemyPlaneAI::shootMissile() {
    if (playerInFiringBand() || missilePrepared) {
        missilePrepared = false;
        if (seekerTemplate) instantiate(*seekerTemplate, transform().position(), transform().rotation());
    } else {
        // Held until the next frame that pursues the player, at whatever distance.
        missilePrepared = true;
    }
}

void EnemyPlaneAI::enableSeekPlayer() {
    canSeekPlayer = true;
    cancelInvoke("enableSeekPlayer");
}

void EnemyPlaneAI::isInRange() {
    inRange = true;
    if (GameObject* reticle = playerFighterReticle.get()) reticle->setActive(true);
}

void EnemyPlaneAI::isOutOfRange() {
    inRange = false;
    if (GameObject* reticle = playerFighterReticle.get()) reticle->setActive(false);
}

bool EnemyPlaneAI::isVisible() const {
    GameObject* shown = model.get();
    if (!shown) return false;
    MeshRenderer* renderer = shown->getComponent<MeshRenderer>();
    if (!renderer) renderer = shown->getComponentInChildren<MeshRenderer>();
    return renderer && renderer->isVisible;
}
