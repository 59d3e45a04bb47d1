// The missions screen, drawn with the immediate-mode GUI: a full-screen picture, a "Back" button in
// the lower left corner and a scrolling list of the eight missions, each with a check mark once its
// stored counter says it is done. Laid out for a 320-pixel-high screen and scaled by the real height.
#pragma once

#include <array>
#include <string>

#include "engine/Core.h"
#include "engine/Render.h"
#include "engine/Ui.h"

class MissionMenu : public engine::Component {
public:
    engine::AssetRef<engine::GuiSkin> guiSkin;           // screens taller than 320 pixels
    engine::AssetRef<engine::GuiSkin> guiSkin_480x320;   // screens 320 pixels high or less
    engine::AssetRef<engine::Texture> checkMark;
    bool displayLoading = false;                         // kept for the scene data; not read
    engine::AssetRef<engine::Texture> menuTexture;       // the full-screen background

    // --- layout in pixels from the top-left; the sizes are scaled at creation
    float buttonsOffsetX = 15;
    float buttonsOffsetY = 25;
    float buttonWidth = 120;          // "Back"
    float buttonHeight = 60;
    float buttonBackX = 0;
    float buttonBackY = 0;
    float scrollViewOffsetX = 15;
    float scrollViewOffsetY = 15;     // downward shift of the list from the screen's centre
    float scrollViewX = 0;
    float scrollViewY = 0;
    float scrollViewWidth = 400;
    float scrollViewHeight = 150;
    float defaultScreenHeight = 320;
    const engine::GuiSkin* defaultSkin = nullptr;   // chosen at creation
    float scale = 1;                                // screen height / defaultScreenHeight
    engine::Vec2 scrollPosition{0, 0};

    // One row of the list: done when the stored value equals `goal` (the distance missions) or,
    // for the counters, once it reaches `goal`.
    struct Mission {
        const char* text;
        const char* key;
        bool exact;
        int goal;
    };
    static const std::array<Mission, 8> kMissions;
    static bool isDone(const Mission& mission, int storedValue);

    MissionMenu();
    void awake() override;
    void onGUI() override;
    void missionScrollBox();
};

KESTRAVA_COMPONENT(MissionMenu,
    fields(guiSkin, guiSkin_480x320, checkMark, displayLoading, menuTexture, scrollPosition),
    state(buttonsOffsetX, buttonsOffsetY, buttonWidth, buttonHeight, buttonBackX, buttonBackY, scrollViewOffsetX,
          scrollViewOffsetY, scrollViewX, scrollViewY, scrollViewWidth, scrollViewHeight, defaultScreenHeight, scale),
    methods(missionScrollBox))
