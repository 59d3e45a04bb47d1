/*
 * Re-aims the nose before each move and then flies along it, so once the player steers, the bullet
 * keeps its last heading.
 */
#include "combat/EnemyBullet.h"

#include "engine/Core.h"
#include "engine/Physics.h"
#include "engine/Registration.h"
#include "flight/PlayerPlaneControl.h"

using namespace engine;

KESTRAVA_REGISTER(EnemyBullet)

void EnemyBullet::start() { world().destroy(&gameObject(), lifetime); }

void EnemyBullet::update() {
    Transform& t = transform();
    PlayerPlaneControl* player = PlayerPlaneControl::SharedInstance();
    Transform* target = PlayerPlaneControl::playerTransform.get();
    // Both demands exactly 0 means the player is not steering at all this frame.
    if (player && target && player->movementLeftRight == 0 && player->movementUpDown == 0) {
        // Equal positions leave no direction to look along, so the old heading stays.
        if (target->position() != t.position()) t.lookAt(target->position());
    }
    t.setPosition(t.position() + t.forward() * (speed * Time::deltaTime()));
}

void EnemyBullet::onCollisionEnter(const Collision& hit) {
    // A hit that carries no object skips the tag tests and still removes the bullet.
    if (hit.gameObject && (hit.gameObject->compareTag("enemy") || hit.gameObject->compareTag("EnemyBullet"))) return;
    world().destroy(&gameObject());
}
