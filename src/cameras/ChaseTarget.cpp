#include "cameras/ChaseTarget.h"

#include "engine/Registration.h"

using namespace engine;

KESTRAVA_REGISTER(ChaseTarget)

Vec3 ChaseTarget::position{0, 0, 0};
Quat ChaseTarget::rotation = math::identity();
Vec3 ChaseTarget::velocity{0, 0, 0};

void ChaseTarget::start() {
    mTrans = Ref<Transform>(&transform());
    mRb = Ref<Rigidbody>(getComponent<Rigidbody>());
    OnLateUpdate();
}

bool ChaseTarget::OnLateUpdate() {
    // Run before its own set-up (a driver that just added it), it reads its own transform.
    if (Transform* t = mTrans ? mTrans.get() : &transform()) {
        position = t->position();
        rotation = t->rotation();
    }
    Rigidbody* body = started() ? mRb.get() : getComponent<Rigidbody>();
    velocity = body ? body->velocity() : Vec3{0, 0, 0};
    return true;
}
