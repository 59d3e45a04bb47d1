#include "combat/ReticleController.h"

#include "combat/HealthScript.h"
#include "engine/Core.h"
#include "engine/Registration.h"
#include "engine/Render.h"
#include "flight/PlayerPlaneControl.h"
#include "opponents/EnemyPlaneAI.h"

using namespace engine;

KESTRAVA_REGISTER(ReticleController)

namespace {
constexpr float kLockDelay = 1;        // seconds from choosing a candidate to the lock
constexpr float kSoundLifetime = 2;    // seconds a targeting or lock sound object lives
}  // namespace

Ref<ReticleController> ReticleController::instance;

ReticleController* ReticleController::SharedInstance() { return instance.get(); }

void ReticleController::awake() { instance = Ref<ReticleController>(this); }

void ReticleController::start() { UnlockTarget(); }

GameObject* ReticleController::GetTarget() const { return targetLocked ? target.get() : nullptr; }

void ReticleController::NextTarget() {
    targetIndex += 1;
    target.reset();
    UnlockTarget();
}

void ReticleController::Deactivate() {
    if (EnemyPlaneAI* ai = enemyPlaneAI.get())
        if (GameObject* reticle = ai->playerFighterReticle.get()) reticle->setActive(false);
}

void ReticleController::LockTarget() {
    targetLocked = true;
    setReticleMaterial(reticuleLocked);
    if (soundTargetLock) {
        GameObject* sound = instantiate(*soundTargetLock, Vec3{0, 0, 0}, math::identity());
        soundTargetLockObject = sound;
        world().destroy(sound, kSoundLifetime);
    }
}

void ReticleController::UnlockTarget() {
    cancelInvoke("LockTarget");
    targetLocked = false;
    // The lock tone is cut off the moment the lock is lost.
    if (GameObject* sound = soundTargetLockObject.get()) world().destroy(sound);
    setReticleMaterial(reticuleInRange);
}

void ReticleController::reset() {
    if (enemyPlaneAI) UnlockTarget();
    target.reset();
    enemyPlaneAI.reset();
}

void ReticleController::lateUpdate() {
    PlayerPlaneControl* player = PlayerPlaneControl::SharedInstance();
    if (!player || player->missileCount < 1 || playerIsDown(*player)) {
        reset();
        return;
    }
    if (!reference) reference = PlayerPlaneControl::playerTransform;

    if (!target) {
        UnlockTarget();
        if (targetMode == TargetMode::nearest) searchNearest();
        else searchAny();
    }

    // Keep the target while it stays in range and in view; otherwise drop it.
    EnemyPlaneAI* ai = enemyPlaneAI.get();
    if (target && ai && ai->inRange && ai->isVisible()) return;
    reset();
}

// A jet that has been shot down locks nothing: no new candidates, no targeting or lock tones while the
// flight winds down to its end-of-flight menu.
bool ReticleController::playerIsDown(const PlayerPlaneControl& player) {
    if (!player.gameObject().activeInHierarchy()) return true;
    const HealthScript* health = player.healthScript.get();
    return health && health->health <= 0;
}

void ReticleController::searchNearest() {
    Transform* from = reference.get();
    if (!from) return;
    float best = 99999;
    for (GameObject* candidate : world().findGameObjectsWithTag(tagTarget)) {
        EnemyPlaneAI* ai = candidate->getComponent<EnemyPlaneAI>();
        if (!ai || !ai->inRange || !ai->isVisible()) continue;
        float d = glm::length(candidate->transform().position() - from->position());
        if (d > minTargetDistance && d < best && d < maxTargetDistance) {
            enemyPlaneAI = ai;
            target = candidate;
            cancelInvoke("LockTarget");
            invoke("LockTarget", kLockDelay);
            best = d;
        }
    }
}

void ReticleController::searchAny() {
    std::vector<GameObject*> candidates = world().findGameObjectsWithTag(tagTarget);
    if (targetIndex >= static_cast<int>(candidates.size())) targetIndex = 0;
    if (candidates.empty()) return;
    GameObject* candidate = candidates[static_cast<std::size_t>(targetIndex)];
    EnemyPlaneAI* ai = candidate->getComponent<EnemyPlaneAI>();
    enemyPlaneAI = ai;
    if (!ai || !ai->inRange || !ai->isVisible()) {
        // One candidate per frame: the search walks the list until it finds one in range and in view.
        targetIndex = (targetIndex + 1) % static_cast<int>(candidates.size());
        return;
    }
    choose(*candidate);
}

void ReticleController::choose(GameObject& candidate) {
    if (soundTargeting) world().destroy(instantiate(*soundTargeting, Vec3{0, 0, 0}, math::identity()), kSoundLifetime);
    setReticleMaterial(reticuleTargeting);
    target = &candidate;
    cancelInvoke("LockTarget");
    invoke("LockTarget", kLockDelay);
}

void ReticleController::setReticleMaterial(const AssetRef<Material>& material) const {
    EnemyPlaneAI* ai = enemyPlaneAI.get();
    if (!ai) return;
    GameObject* reticle = ai->playerFighterReticle.get();
    if (!reticle) return;
    if (MeshRenderer* renderer = reticle->getComponent<MeshRenderer>()) renderer->setMaterial(material);
}
