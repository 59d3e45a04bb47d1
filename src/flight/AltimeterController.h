// The cockpit altimeter: its tape slides down as the jet climbs, 8.7 local units over the range
// from height 0 to fighterMaxAltitude, and on beyond both ends without limit.
#pragma once

#include "engine/Core.h"
#include "flight/FighterController.h"

class AltimeterController : public engine::Component {
public:
    engine::Ref<FighterController> fighterController;   // the player's aircraft
    float fighterMaxAltitude = 0;                       // height at the full travel of the tape; not 0
    float reference = 0;                                // the tape's local y at height 0

    // --- run-time state
    float altimeterMagnitude = 8.7f;                    // full travel of the tape, local units
    float altimeterVariation = 0;                       // local units per unit of height
    engine::Ref<engine::Transform> fighter;             // the aircraft's transform

    void start() override;
    void update() override;
};

KESTRAVA_COMPONENT(AltimeterController, fields(fighterController, fighterMaxAltitude, reference),
    state(altimeterMagnitude, altimeterVariation, fighter))
