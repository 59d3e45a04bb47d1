// Asks for an interstitial when its scene begins (scenes that want one carry it).
#pragma once

#include "engine/Core.h"

class AdManager : public engine::Component {
public:
    void start() override;
};

KESTRAVA_COMPONENT(AdManager)
