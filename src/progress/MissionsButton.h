// The main menu's way to the missions screen: a 3D button hit-tested, like the menu's own buttons,
// by a physics ray from the HUD camera through the point pressed; a press on it loads the missions
// scene.
#pragma once

#include <string>

#include "engine/Core.h"
#include "engine/Render.h"

class MissionsButton : public engine::Component {
public:
    engine::Ref<engine::Camera> hudCamera;   // the camera presses are cast through
    engine::SceneName sceneName{"Missions"}; // loaded when the button is pressed

    void update() override;
    void onPress();                          // loads sceneName (also for scripts)

private:
    bool hits(engine::Vec2 screenPoint) const;
};

KESTRAVA_COMPONENT(MissionsButton, fields(hudCamera, sceneName), methods(onPress))
