/*
 * Moves the bullet by writing its position each frame; whichever comes first, the delayed destroy
 * set at start or a collision that counts, removes it.
 */
#include "combat/BulletScript.h"

#include "engine/Core.h"
#include "engine/Physics.h"
#include "engine/Registration.h"

using namespace engine;

KESTRAVA_REGISTER(BulletScript)

void BulletScript::start() { world().destroy(&gameObject(), lifetime); }

void BulletScript::update() {
    Transform& t = transform();
    t.setPosition(t.position() + t.forward() * (speed * Time::deltaTime()));
}

void BulletScript::onCollisionEnter(const Collision& hit) {
    if (!hit.gameObject || hit.gameObject->compareTag("Player")) return;   // our own jet: fly on
    // Placed from the bullet's own transform, not from the contact point.
    if (smoke) instantiate(*smoke, transform().position(), transform().rotation());
    world().destroy(&gameObject());
}
