#include "combat/HealthScript.h"

#include "cameras/Shake.h"
#include "engine/Core.h"
#include "engine/Physics.h"
#include "engine/Prefs.h"
#include "engine/Registration.h"
#include "opponents/EnemyPlaneAI.h"
#include "opponents/SpawnPointController.h"
#include "progress/ScoreController.h"
#include "progress/StoredKeys.h"

using namespace engine;

KESTRAVA_REGISTER(HealthScript)

namespace {
// What each kind of enemy is worth: its stored counter and its XP. The tower counts only towards
// "destroy20Enemies".
struct KillValue {
    const char* counter;   // nullptr: no per-type counter
    int xp;                // 0 with no counter: setXP is not called
};

KillValue killValueOf(EnemyType type) {
    switch (type) {
        case EnemyType::helicopter: return {StoredKeys::kHelicopterCount, 5};
        case EnemyType::F117: return {StoredKeys::kF117Count, 20};
        case EnemyType::F17: return {StoredKeys::kF17Count, 15};
        case EnemyType::S37: return {StoredKeys::kS37Count, 10};
        case EnemyType::communicationTower: break;
    }
    return {nullptr, 0};
}
}  // namespace

void HealthScript::killedWithMachineGun() { StoredKeys::increment(world().prefs(), StoredKeys::kKilledWithMachineGun); }

void HealthScript::Createsmoke() { Createsmoke(false); }

void HealthScript::Createsmoke(bool isSeeker) {
    if (isSeeker) {
        if (explosionFXTemplate) instantiate(*explosionFXTemplate, transform().position(), math::identity());
        else log::warning("HealthScript on '" + gameObject().name + "': a missile hit needs explosionFXTemplate");
        return;
    }
    if (smoke) instantiate(*smoke, transform().position(), transform().rotation());
}

void HealthScript::onCollisionEnter(const Collision& hit) {
    if (!hit.gameObject) return;
    // Both tables are tried; an object tagged neither "enemy" nor "Player" takes no damage.
    if (gameObject().compareTag("enemy")) hitAsEnemy(*hit.gameObject);
    if (gameObject().compareTag("Player")) hitAsPlayer(*hit.gameObject);
}

void HealthScript::hitAsEnemy(GameObject& other) {
    if (other.compareTag("seeker")) {
        health = -1;
    } else if (other.compareTag("PlayerBullet")) {
        health -= 10;
        // Every killing bullet counts, also one that lands before the wreck is removed.
        if (health <= 0) killedWithMachineGun();
        Createsmoke(false);
    } else if (other.compareTag("Player")) {
        // Rammed: the enemy simply vanishes, with no explosion, score or wave bookkeeping.
        world().destroy(&gameObject());
    }
}

void HealthScript::hitAsPlayer(GameObject& other) {
    if (other.compareTag("enemy")) {
        health = -1;
    } else if (other.compareTag("EnemyBullet")) {
        health -= 1;
        Createsmoke(false);
    } else if (other.compareTag("seekForPlayer")) {
        health -= 15;
        Createsmoke(true);
        startShake();
    }
}

void HealthScript::update() {
    if (health > 0) return;
    if (EnemyPlaneAI* ai = getComponent<EnemyPlaneAI>()) {
        bookKill(static_cast<int>(ai->enemyType));
        world().destroy(&gameObject());
    } else {
        // The player's jet (or anything without enemy behaviour) stays in the scene, inactive; the
        // HUD sees the health and ends the flight. A crash jolts the camera like a missile hit does.
        if (gameObject().compareTag("Player")) startShake();
        gameObject().setActive(false);
    }
    explode();
}

void HealthScript::bookKill(int enemyType) {
    Prefs& prefs = world().prefs();
    KillValue value = killValueOf(static_cast<EnemyType>(enemyType));
    if (value.counter) {
        StoredKeys::increment(prefs, value.counter);
        if (ScoreController* score = ScoreController::sharedInstance()) score->setXP(value.xp);
    }
    StoredKeys::increment(prefs, StoredKeys::kDestroy20Enemies);
    if (SpawnPointController* waves = SpawnPointController::sharedInstance()) waves->removeEnemy();
}

void HealthScript::explode() {
    if (explosionFXTemplate) instantiate(*explosionFXTemplate, transform().position(), transform().rotation());
    else log::warning("HealthScript on '" + gameObject().name + "': no explosionFXTemplate to show its end");
}

// The game's choice for the camera shake: every missile hit on the player and the end of the
// player's jet. A shake already running is left alone, so a fatal missile hit shakes once.
void HealthScript::startShake() {
    Shake* shake = Shake::sharedInstance();
    if (shake && !shake->shakeEnabled) shake->startShake();
}
