// The first scene's only behaviour: after one second of game time it moves on to the main menu.
#pragma once

#include "engine/Core.h"

class Splash : public engine::Component {
public:
    void start() override;
    void loadMainMenu();   // scheduled by name from start
};

KESTRAVA_COMPONENT(Splash, methods(loadMainMenu))
