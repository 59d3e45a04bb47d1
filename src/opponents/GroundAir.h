// A ground air-defence site: while the player's jet is inside its trigger volume the head turns to
// follow the jet and the site launches homing missiles from its launch points in turn, one every few
// seconds (a period drawn once per site, so neighbouring sites fall out of step). Outside the volume
// it sits still.
#pragma once

#include <string>
#include <vector>

#include "engine/Core.h"

class GroundAir : public engine::Component {
public:
    engine::Ref<engine::Transform> head;                           // the part that turns toward the target
    std::string targetName;                                        // object the head tracks (the player's jet)
    engine::TemplateRef seekerPlayer;                              // missile fired at the player
    std::vector<engine::Ref<engine::Transform>> listOfSpawnPoints; // launch points, used in turn
    bool activated = false;                                        // the player is inside the volume

    // --- run-time state
    engine::Ref<engine::Transform> target;   // the tracked object, found before the first frame
    int index = 0;                           // launch point of the next missile
    int launchPeriod = 0;                    // seconds between launch ticks, 3..7

    void start() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    void lookToTarget();
    void launchSeeker();
};

KESTRAVA_COMPONENT(GroundAir,
    fields(head, targetName, seekerPlayer, listOfSpawnPoints, activated),
    state(target, index, launchPeriod),
    methods(lookToTarget, launchSeeker))
