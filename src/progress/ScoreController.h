// The flight's experience points: adds up the XP of each kill, shows the sum on the HUD and keeps
// the best flight XP in the settings store. One per flight scene, reached through sharedInstance().
#pragma once

#include "engine/Core.h"
#include "engine/Render.h"

class ScoreController : public engine::Component {
public:
    engine::Ref<engine::TextMesh> labelXPCount;   // HUD label (3D text seen by the HUD camera, as the speedometer), set by the scene data

    // --- run-time state (only this class changes it; public so the trace can watch it)
    int xpCount = 0;          // XP earned in this flight
    bool scoreSaved = false;  // set by saveScore

    static inline engine::Ref<ScoreController> instance;   // the most recently created controller

    static ScoreController* sharedInstance();

    void awake() override;

    void setXP(int newXP);   // adds a kill's XP, updates the label and the stored best
    void saveScore();        // once per controller: runs checkAchievements
    void checkAchievements();
};

KESTRAVA_COMPONENT(ScoreController,
    fields(labelXPCount),
    state(xpCount, scoreSaved),
    methods(setXP, saveScore, checkAchievements),
    statics(instance),
    staticMethods(sharedInstance))
