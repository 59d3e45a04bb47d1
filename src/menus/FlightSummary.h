// The end-of-flight panel's figures: the flight's XP and the best XP of any flight, and a note when
// this flight set a new best. It sits on an object that lives through the whole flight (the pause
// menu's), so that it can remember the best as it stood when the flight began: a flight that only
// equals the old best is not called a new one. The texts are written each time the panel comes into
// view.
#pragma once

#include "engine/Core.h"
#include "engine/Ui.h"

class FlightSummary : public engine::Component {
public:
    engine::Ref<engine::Text> labelXP;          // "XP: 120"
    engine::Ref<engine::Text> labelBestXP;      // "BEST XP: 300"
    engine::Ref<engine::GameObject> newBest;    // shown only when this flight beat the best it began with; optional

    // --- run-time state
    int bestAtStart = 0;                        // the stored best when the flight's scene was made
    bool shown = false;                         // the panel was in view last frame

    void awake() override;
    void update() override;

    void refresh();                             // writes the texts now
};

KESTRAVA_COMPONENT(FlightSummary, fields(labelXP, labelBestXP, newBest), state(bestAtStart, shown), methods(refresh))
