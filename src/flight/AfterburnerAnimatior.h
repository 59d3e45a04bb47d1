// The afterburner's flicker: two flame objects swap every frame.
#pragma once

#include "engine/Core.h"

class AfterburnerAnimatior : public engine::Component {
public:
    engine::Ref<engine::GameObject> inercore01;   // first flame
    engine::Ref<engine::GameObject> inercore02;   // second flame

    void update() override;
};

KESTRAVA_COMPONENT(AfterburnerAnimatior, fields(inercore01, inercore02))
