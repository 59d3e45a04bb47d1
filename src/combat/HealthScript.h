// Hit points of the player's aircraft and of every enemy. Damage is decided by the tag of what
// touches the object, never by the projectile; at zero an enemy's kill is booked and it explodes,
// the player's aircraft is deactivated.
#pragma once

#include "engine/Core.h"

class HealthScript : public engine::Component {
public:
    int health = 100;                          // hit points; the player's armour in per cent
    engine::TemplateRef shockwave;             // kept for the data; not used
    engine::TemplateRef smoke;                 // small hit effect; optional
    engine::TemplateRef soundExplosionTemplate;  // kept for the data; not used
    engine::TemplateRef explosionFXTemplate;   // explosion at death and on a missile hit on the player
    engine::TemplateRef explosionTinyFXTemplate; // kept for the data; not used

    void killedWithMachineGun();
    void Createsmoke();
    void Createsmoke(bool isSeeker);

    void update() override;
    void onCollisionEnter(const engine::Collision& hit) override;

private:
    void hitAsEnemy(engine::GameObject& other);
    void hitAsPlayer(engine::GameObject& other);
    void bookKill(int enemyType);
    void explode();
    static void startShake();
};

KESTRAVA_COMPONENT(HealthScript,
    fields(health, shockwave, smoke, soundExplosionTemplate, explosionFXTemplate, explosionTinyFXTemplate),
    methods(killedWithMachineGun),
    custom(reg.method("Createsmoke", static_cast<void (Self::*)(bool)>(&Self::Createsmoke)),
           reg.method("Createsmoke", static_cast<void (Self::*)()>(&Self::Createsmoke))))
