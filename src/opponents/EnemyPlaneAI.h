// Flies an enemy: always forward at its own speed, turning toward the player's jet while far enough
// away, breaking off to fly straight for a while once close, held inside a height band, snapped back
// to face the player when it strays too far; fires its twin guns while the player is inside a
// distance band and launches homing missiles on a timer. The communication tower carries the same
// component and never moves.
//
// "Distance" here is measured in the x-y plane only (the z difference is ignored), as the game's
// pursuit and firing band have always worked.
#pragma once

#include "engine/Core.h"
#include "engine/Physics.h"
#include "opponents/EnemyType.h"

class EnemyPlaneAI : public engine::Component {
public:
    EnemyType enemyType = EnemyType::helicopter;   // decides the kill score; towers never move
    engine::TemplateRef bullet;                    // the enemy bullet
    engine::TemplateRef seekerTemplate;            // missile fired at the player; none: no missiles
    engine::Ref<engine::Transform> minimapIcon;    // kept for the data; not used
    engine::Ref<engine::Transform> leftGunPosition;    // muzzles: the guns fire only if both are set
    engine::Ref<engine::Transform> rightGunPosition;
    float minimumShotDistance = 0;     // upper bound of the firing band
    float maximumLookAtDistance = 0;   // lower bound of the firing band, and the break-off distance
    float maxDistanceFromOrigem = 0;   // leash radius, measured from the player's jet
    float maximumY = 0;                // height band, world y
    float minimumY = 0;
    float timeBeforeSeekPlayer = 0;    // seconds of straight flight after a break-off
    engine::Ref<engine::GameObject> model;                 // the visible model; the lock tests its renderer
    float speed = 0;                   // scene units per second
    engine::Ref<engine::GameObject> playerFighterReticle;  // the lock reticle over this enemy
    float rotationAvoidSpeed = 5;      // degrees of nose-up per second while avoiding scenery
    float yVelocity = 0;               // kept for the data; not used
    engine::Ref<engine::GameObject> origem;                // kept for the data; not used

    // --- run-time state
    engine::Ref<engine::Transform> playerTrans;   // the player's transform, refreshed every frame
    bool inRange = false;              // inside the player's range volume
    bool avoidingScenery = false;      // set and cleared by the scenery monitor
    float distanceFromPlayer = 0;      // last measured x-y distance to the player
    bool missilePrepared = false;      // a missile waits for the next pursuit frame
    bool canSeekPlayer = true;         // pursuit allowed
    engine::Ray ray;                   // kept for the data; not used
    engine::RaycastHit raycastHit;     // kept for the data; not used

    void start() override;
    void update() override;

    void shoot();
    void shootMissile();
    void enableSeekPlayer();
    void isInRange();
    void isOutOfRange();
    bool isVisible() const;   // the model's renderer was drawn by a camera in the last render

private:
    void avoidScenery(float dt);
    bool playerInFiringBand() const;
};

KESTRAVA_COMPONENT(EnemyPlaneAI,
    fields(enemyType, bullet, seekerTemplate, minimapIcon, leftGunPosition, rightGunPosition, minimumShotDistance,
           maximumLookAtDistance, maxDistanceFromOrigem, maximumY, minimumY, timeBeforeSeekPlayer, model, speed,
           playerFighterReticle, rotationAvoidSpeed, yVelocity, origem),
    state(playerTrans, inRange, avoidingScenery, distanceFromPlayer, missilePrepared, canSeekPlayer),
    methods(shoot, shootMissile, enableSeekPlayer, isInRange, isOutOfRange, isVisible))
