// A trigger volume carried ahead of an enemy: when it touches scenery it puts its aircraft into a
// one-second avoidance climb (slowed, nose rising, lifted along world y).
#pragma once

#include "engine/Core.h"
#include "opponents/EnemyPlaneAI.h"

class EnemyAIMonitor : public engine::Component {
public:
    enum class Action { goUp = 0, goLeft = 1, goRight = 2 };

    engine::Ref<EnemyPlaneAI> enemyPlaneAI;   // the aircraft this volume guards
    float goUpSpeed = 0;                      // climb during avoidance, scene units per second
    float goLeftRightSpeed = 0;               // kept for the data; not used

    // --- run-time state
    Action action = Action::goUp;             // always goUp
    bool isActive = false;                    // avoidance running

    void update() override;
    void onTriggerEnter(engine::Collider& other) override;
    void backToTarget();
};

KESTRAVA_ENUM(EnemyAIMonitor::Action, goUp, goLeft, goRight)
KESTRAVA_COMPONENT(EnemyAIMonitor,
    fields(enemyPlaneAI, goUpSpeed, goLeftRightSpeed),
    state(action, isActive),
    methods(backToTarget))
