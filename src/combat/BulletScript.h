// The player's machine-gun bullet: flies straight along its nose, passes through the player's own
// jet, and on striking anything else leaves its impact effect and vanishes. The struck object's
// HealthScript reads the "PlayerBullet" tag for the damage.
#pragma once

#include "engine/Core.h"

class BulletScript : public engine::Component {
public:
    float speed = 0.5f;          // scene units per second (the template sets the real one)
    float lifetime = 2;          // seconds from the first frame until it removes itself
    engine::TemplateRef smoke;   // impact effect where it strikes; optional

    void start() override;
    void update() override;
    void onCollisionEnter(const engine::Collision& hit) override;
};

KESTRAVA_COMPONENT(BulletScript, fields(speed, lifetime, smoke))
