#include "cameras/ChaseCamera.h"

#include <algorithm>

#include "cameras/ChaseTarget.h"
#include "engine/Core.h"
#include "engine/Physics.h"
#include "engine/Registration.h"

using namespace engine;

KESTRAVA_REGISTER(ChaseCamera)

namespace {
constexpr int kPullInLayers = 1;          // scenery on layer 0 pulls the camera in
constexpr float kRumbleThreshold = 0.001f;
constexpr float kRumbleGoalPeriod = 0.01f;  // seconds of game time between new rumble goals
constexpr float kRumbleBlendRate = 20;      // per second
constexpr float kRumbleFadeTime = 0.2f;     // the last seconds of a rumble fade out
constexpr float kRumbleDegrees = 25;        // per second of the fade window: 5 degrees at most
}  // namespace

float ChaseCamera::rumble = 0;
float ChaseCamera::followFactor = 1;
Quat ChaseCamera::rumbleRotation = math::identity();

void ChaseCamera::start() {
    mBaseRot = math::euler(desiredPitch, 0, 0);
    mTrans = Ref<Transform>(&transform());
    // One whole second: every blend reaches its goal, so the camera starts in place.
    UpdateTransform(1);
}

void ChaseCamera::UpdateTransform(float delta) {
    mTargetRot = math::slerp(mTargetRot, ChaseTarget::rotation, followFactor);
    mCurrentVel = math::lerp(mCurrentVel, ChaseTarget::velocity, math::clamp01(followVelocitySpeed * delta));
    mCurrentPos = ChaseTarget::position - mCurrentVel * followVelocityLag;
    mCurrentRot = math::slerp(mCurrentRot, mTargetRot, math::clamp01(followRotationSpeed * delta));

    Vec3 wanted = mCurrentPos - math::rotate(math::multiply(mCurrentRot, mBaseRot), math::kForward) * desiredDistance;
    const Vec3 toWanted = wanted - mCurrentPos;
    if (glm::dot(toWanted, toWanted) > 0) {
        RaycastHit hit;
        if (Physics::raycast(mCurrentPos, toWanted, hit, desiredDistance, kPullInLayers)) wanted = hit.point;
    }

    Transform* t = mTrans.get();
    if (!t) return;
    t->setPosition(wanted);
    const Vec3 aim = (mCurrentPos - wanted) + math::rotate(mCurrentRot, mFarTarget);
    t->setRotation(math::lookRotation(aim, math::rotate(mCurrentRot, math::kUp)));
}

bool ChaseCamera::OnLateUpdate() {
    const float dt = Time::deltaTime();
    UpdateTransform(dt);
    if (rumble > kRumbleThreshold) {
        if (mRumbleUpdate < Time::time()) {
            mRumbleUpdate = Time::time() + kRumbleGoalPeriod;
            const float a = Random::range(0.0f, 1.0f), b = Random::range(0.0f, 1.0f);
            mTargetRumble = {2 * a - 1, 2 * b - 1};
        }
        const float k = math::clamp01(dt * kRumbleBlendRate);
        mCurrentRumble = mCurrentRumble + (mTargetRumble - mCurrentRumble) * k;
        const float amount = std::min(rumble, kRumbleFadeTime) * kRumbleDegrees;
        rumbleRotation = math::euler(mCurrentRumble.x * amount, mCurrentRumble.y * amount, 0);
        if (Transform* t = mTrans.get()) t->setRotation(math::multiply(t->rotation(), rumbleRotation));
        rumble -= dt;
    } else {
        rumbleRotation = math::identity();
    }
    return true;
}
