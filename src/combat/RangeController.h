// The volume in front of the player's jet inside which enemies count as in range: it marks enemies
// entering and leaving it and shows or hides the reticle each one carries. When the volume goes out
// of play (the jet is shot down and deactivated) no exit events come, so it lets go of every enemy
// still inside itself and their reticles vanish with the jet.
#pragma once

#include <vector>

#include "engine/Core.h"

class RangeController : public engine::Component {
public:
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
    void onDisable() override;

private:
    std::vector<engine::Ref<engine::GameObject>> inside_;   // enemies marked in range by this volume
};

KESTRAVA_COMPONENT(RangeController)
