// An enemy aircraft's bullet. While the player holds a steady course it turns onto the player every
// frame, so a pilot who stops steering gets hit; while the player steers it flies straight. It flies
// through its own side (enemies and their bullets) and vanishes on anything else. The struck
// object's HealthScript reads the "EnemyBullet" tag for the damage.
#pragma once

#include "engine/Core.h"

class EnemyBullet : public engine::Component {
public:
    float lifetime = 1;   // seconds until it removes itself
    float speed = 0;      // scene units per second (set by the template)

    void start() override;
    void update() override;
    void onCollisionEnter(const engine::Collision& hit) override;
};

KESTRAVA_COMPONENT(EnemyBullet, fields(lifetime, speed))
