// Publishes the chased object's position, rotation and velocity for the chase camera. One target
// state for the whole program: the last target to publish wins.
#pragma once

#include "engine/Core.h"
#include "engine/Physics.h"

class ChaseTarget : public engine::Component {
public:
    static engine::Vec3 position;   // world position
    static engine::Quat rotation;   // world rotation
    static engine::Vec3 velocity;   // scene units per second; zero without a physics body

    // --- run-time state
    engine::Ref<engine::Transform> mTrans;   // own transform
    engine::Ref<engine::Rigidbody> mRb;      // own physics body, if any

    void start() override;
    bool OnLateUpdate();
};

KESTRAVA_COMPONENT(ChaseTarget, state(mTrans, mRb), methods(OnLateUpdate), statics(position, rotation, velocity))
