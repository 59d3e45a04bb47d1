#include "opponents/EnemyAIMonitor.h"

#include "engine/Core.h"
#include "engine/Physics.h"
#include "engine/Registration.h"
#include "opponents/EnemyPlaneAI.h"

using namespace engine;

KESTRAVA_REGISTER(EnemyAIMonitor)

namespace {
constexpr float kAvoidTime = 1;   // seconds of avoidance after each scenery contact
}

void EnemyAIMonitor::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("scenery")) return;
    if (EnemyPlaneAI* ai = enemyPlaneAI.get()) ai->avoidingScenery = true;
    isActive = true;
    // Each contact adds a call; the earliest one still pending ends the avoidance.
    invoke("backToTarget", kAvoidTime);
}

void EnemyAIMonitor::update() {
    if (!isActive || action != Action::goUp) return;
    if (EnemyPlaneAI* ai = enemyPlaneAI.get()) {
        Transform& t = ai->transform();
        t.setPosition(t.position() + Vec3{0, goUpSpeed * Time::deltaTime(), 0});
    }
}

void EnemyAIMonitor::backToTarget() {
    if (EnemyPlaneAI* ai = enemyPlaneAI.get()) ai->avoidingScenery = false;
    isActive = false;
}
