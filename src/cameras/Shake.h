// A timed jolt of its own object (the main camera): for shakingTime seconds of game time the chase
// camera and the aircraft's forward motion are suspended while the object jumps by fixed amounts in
// a three-frame cycle (displaced, back, back). Started by startShake(); in development builds the K
// key starts one too.
#pragma once

#include "cameras/SmoothFollow3D.h"
#include "engine/Core.h"
#include "flight/FighterController.h"

class Shake : public engine::Component {
public:
    enum class ShakePhase { positive = 0, negative = 1, neutral = 2 };

    float shakeOnZ = 0;                              // jolt along world z, scene units
    float shakeOnY = 0;                              // jolt along world y
    float shakeOnX = 0;                              // jolt along world x
    float shakingTime = 0;                           // length of a shake, seconds of game time
    engine::Ref<SmoothFollow3D> smoothFollow3D;      // suspended during a shake
    engine::Ref<FighterController> fighterController;  // suspended during a shake

    // --- run-time state
    ShakePhase shakePhase = ShakePhase::neutral;     // the jolt step the next frame performs
    engine::Vec3 originalPosition{0, 0, 0};          // own world position when the shake began
    bool shakeEnabled = false;                       // true while a shake runs

    static engine::Ref<Shake> instance;
    static Shake* sharedInstance();

    // One shake as a timed sequence; startShake() runs it.
    engine::Sequence shake();
    void startShake();

    void awake() override;
    void update() override;
};

KESTRAVA_ENUM(Shake::ShakePhase, positive, negative, neutral)
KESTRAVA_COMPONENT(Shake,
    fields(shakeOnZ, shakeOnY, shakeOnX, shakingTime, smoothFollow3D, fighterController),
    state(shakePhase, originalPosition, shakeEnabled),
    methods(startShake),
    statics(instance),
    staticMethods(sharedInstance))
