// A physics-aware chase camera: follows the published chase target from behind and above, lagging
// its velocity and turning after its rotation at set rates, pulls in when scenery is in the way,
// aims far ahead of the target and banks with it, and can rumble for a while.
#pragma once

#include "engine/Core.h"

class ChaseCamera : public engine::Component {
public:
    float desiredPitch = 13;            // degrees the line from the target up to the camera is tilted
    float desiredDistance = 7;          // length of that line, scene units; also the longest pull-in ray
    float followRotationSpeed = 10;     // per second: how fast the rotation follows the held target rotation
    float followVelocitySpeed = 7;      // per second: how fast the velocity estimate follows the target's
    float followVelocityLag = 0.05f;    // seconds of velocity by which the followed point trails the target

    // --- run-time state
    engine::Ref<engine::Transform> mTrans;
    engine::Quat mTargetRot = engine::math::makeQuat(0, 0, 0, 0);    // held target rotation
    engine::Vec3 mCurrentPos{0, 0, 0};                               // the followed point
    engine::Quat mCurrentRot = engine::math::makeQuat(0, 0, 0, 0);   // smoothed rotation the camera follows
    engine::Vec3 mCurrentVel{0, 0, 0};                               // smoothed velocity
    engine::Quat mBaseRot = engine::math::makeQuat(0, 0, 0, 0);      // the pitch of the line
    engine::Vec2 mCurrentRumble{0, 0};                               // rumble offset, each in [-1, 1]
    engine::Vec2 mTargetRumble{0, 0};                                // rumble offset being approached
    float mRumbleUpdate = 0;                                         // game time of the next rumble goal
    engine::Vec3 mFarTarget{0, 0, 50};                               // aim point ahead, in the followed frame

    static float rumble;                    // seconds of rumble left; the camera counts it down
    static float followFactor;              // per step, from the held toward the published rotation
    static engine::Quat rumbleRotation;     // the rumble turn of the latest late step

    void start() override;
    bool OnLateUpdate();
    void UpdateTransform(float delta);
};

KESTRAVA_COMPONENT(ChaseCamera,
    fields(desiredPitch, desiredDistance, followRotationSpeed, followVelocitySpeed, followVelocityLag),
    state(mTrans, mTargetRot, mCurrentPos, mCurrentRot, mCurrentVel, mBaseRot, mCurrentRumble, mTargetRumble,
          mRumbleUpdate, mFarTarget),
    methods(OnLateUpdate, UpdateTransform),
    statics(rumble, followFactor, rumbleRotation))
