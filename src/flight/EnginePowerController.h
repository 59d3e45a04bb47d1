// The throttle: a column of five 3D buttons in the HUD (100, 75, 50, 25 and 10 per cent). A new
// touch or click is cast as a ray from the HUD camera; the button it hits lights the column from
// that level down, sets the engine sound's pitch and a target speed for the selected fighter, and
// ramps FighterController.speed toward it by 0.1 every 0.15 s.
#pragma once

#include <vector>

#include "engine/Audio.h"
#include "engine/Core.h"
#include "engine/Physics.h"
#include "engine/Render.h"
#include "flight/FighterController.h"

class EnginePowerController : public engine::Component {
public:
    engine::Ref<engine::Transform> buttonPower100;
    engine::Ref<engine::Transform> buttonPower75;
    engine::Ref<engine::Transform> buttonPower50;
    engine::Ref<engine::Transform> buttonPower25;
    engine::Ref<engine::Transform> buttonPower10;
    engine::Ref<engine::Camera> cameraHUD;                 // renders the HUD; touch rays start here
    engine::Ref<FighterController> fighterController;      // the player's forward motion
    engine::Ref<engine::AudioSource> engineSound;
    std::vector<float> listOfFighterSpeedFactor;           // per fighter index

    // --- run-time state
    engine::Ray ray;                                       // the last touch ray
    engine::RaycastHit raycastHit;                         // the last hit
    int fighterIndex = 0;                                  // stored "currentFighter", read before the first frame
    float newSpeed = 0;                                    // the ramp's target
    bool speedUp = false;                                  // the ramp goes up

    void processTouchPoint(engine::Vec2 touchPoint);       // one touch or click, screen pixels
    void updateSpeed();                                    // one ramp step, run as "updateSpeed"

    void start() override;
    void update() override;
};

KESTRAVA_COMPONENT(EnginePowerController,
    fields(buttonPower100, buttonPower75, buttonPower50, buttonPower25, buttonPower10, cameraHUD,
           fighterController, engineSound, listOfFighterSpeedFactor),
    state(fighterIndex, newSpeed, speedUp),
    methods(updateSpeed))   // and ray (EnginePowerController.cpp)
