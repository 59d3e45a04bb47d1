// Terrain and obstacles: lethal to the player's jet and a stop for the player's missiles.
#pragma once

#include "engine/Core.h"

class SceneCollider : public engine::Component {
public:
    void onCollisionEnter(const engine::Collision& hit) override;
};

KESTRAVA_COMPONENT(SceneCollider)
