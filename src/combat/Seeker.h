// The homing missile, for both sides. The player's missile (seekForEnemy, tag "seeker") takes the
// locked target at launch and turns toward it smoothly; a missile fired at the player (tag
// "seekForPlayer") snaps onto the player's jet every frame while it is alive and active. Either kind
// gives up for good once its yaw has turned more than 90 degrees either way from the launch yaw, and
// then flies straight. The struck object's HealthScript reads the tag for the damage.
#pragma once

#include "engine/Core.h"

class Seeker : public engine::Component {
public:
    float speed = 0.05f;         // scene units per second (the template sets the real one)
    int lifetime = 2000;         // whole seconds until it removes itself
    float lookingSpeed = 10;     // turn-rate factor when homing on an enemy
    engine::TemplateRef smoke;   // effect left by SelfDestroy; optional
    bool seekForEnemy = true;    // false on missiles fired at the player

    // --- run-time state
    engine::Ref<engine::GameObject> targetPlane;   // what it homes on now; none flies straight
    float startRotatioY = 0;                        // yaw at launch, degrees in [0, 360)
    engine::Ref<engine::GameObject> target;         // the player's locked target read at launch

    void start() override;
    void update() override;
    void onCollisionEnter(const engine::Collision& hit) override;

    void enableLockOnTarget();
    void SelfDestroy();
};

KESTRAVA_COMPONENT(Seeker,
    fields(speed, lifetime, lookingSpeed, smoke, seekForEnemy),
    state(targetPlane, startRotatioY, target),
    methods(enableLockOnTarget, SelfDestroy))
