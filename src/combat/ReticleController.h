// The missile lock, one per flight scene. It picks a candidate among the visible in-range enemies,
// shows it as being targeted, locks it one second later, and drops it when it leaves the range or
// the view, is destroyed, when the player has no missiles left or has been shot down, or on
// next-target. The player's
// missile asks it for the locked target when it starts.
//
// Nearest mode measures from `reference`; nothing in the data sets it, so the controller uses the
// player's jet (PlayerPlaneControl::playerTransform) whenever it is empty.
#pragma once

#include <string>

#include "engine/Core.h"
#include "engine/Render.h"
#include "opponents/EnemyPlaneAI.h"

class PlayerPlaneControl;

class ReticleController : public engine::Component {
public:
    enum class TargetMode { any = 0, nearest = 1 };

    engine::AssetRef<engine::Material> reticuleInRange;     // in range, and after a lock is dropped
    engine::AssetRef<engine::Material> reticuleTargeting;   // while the lock is being acquired
    engine::AssetRef<engine::Material> reticuleLocked;      // locked
    std::string tagTarget;                                  // tag of the candidates ("enemy")
    float targetingSpeed = 0;                               // kept for the data; not used
    float maxTargetDistance = 1000;                         // nearest mode: candidates nearer than this
    float minTargetDistance = 10;                           // nearest mode: ... and farther than this
    TargetMode targetMode = TargetMode::any;
    engine::TemplateRef soundTargeting;                     // sound when targeting starts
    engine::TemplateRef soundTargetLock;                    // sound at lock

    // --- run-time state
    engine::Ref<engine::Transform> reference;               // nearest mode: where distances are measured from
    bool targetLocked = false;                              // the lock is complete
    engine::Ref<EnemyPlaneAI> enemyPlaneAI;                 // the candidate's or target's enemy component
    int targetIndex = 0;                                    // any mode: next position in the candidate list
    engine::Ref<engine::GameObject> target;                 // the enemy being targeted or locked
    engine::Ref<engine::GameObject> soundTargetLockObject;  // the live copy of the lock sound

    static engine::Ref<ReticleController> instance;
    static ReticleController* SharedInstance();

    engine::GameObject* GetTarget() const;   // the target while locked, otherwise none
    void NextTarget();
    void Deactivate();                       // hides the current enemy's reticle (the player died)
    void LockTarget();

    void awake() override;
    void start() override;
    void lateUpdate() override;

private:
    void UnlockTarget();
    void reset();
    static bool playerIsDown(const PlayerPlaneControl& player);
    void searchNearest();
    void searchAny();
    void choose(engine::GameObject& candidate);
    void setReticleMaterial(const engine::AssetRef<engine::Material>& material) const;
};

KESTRAVA_ENUM(ReticleController::TargetMode, any, nearest)
KESTRAVA_COMPONENT(ReticleController,
    fields(reticuleInRange, reticuleTargeting, reticuleLocked, tagTarget, targetingSpeed, maxTargetDistance,
           minTargetDistance, targetMode, soundTargeting, soundTargetLock),
    state(reference, targetLocked, enemyPlaneAI, targetIndex, target, soundTargetLockObject),
    methods(GetTarget, NextTarget, Deactivate, LockTarget),
    statics(instance),
    staticMethods(SharedInstance))
