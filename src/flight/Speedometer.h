// The HUD speed readout: "Speed: N km/h" on a 3D text, N scaled per fighter so that full throttle
// reads about listOfMaxSpeed * factor * 0.9.
#pragma once

#include <vector>

#include "engine/Core.h"
#include "engine/Render.h"
#include "flight/FighterController.h"

class Speedometer : public engine::Component {
public:
    engine::Ref<FighterController> fighterController;   // whose speed is shown
    engine::Ref<engine::TextMesh> textMesh;             // where the figure is written
    std::vector<float> listOfMaxSpeed;                  // display scale per fighter index

    // --- run-time state
    int fighterIndex = 0;                               // stored "currentFighter", read before the first frame

    void start() override;
    void update() override;
};

KESTRAVA_COMPONENT(Speedometer, fields(fighterController, textMesh, listOfMaxSpeed), state(fighterIndex))
