// Writes the build's version on a 3D label ("V2.34") before its first frame.
#pragma once

#include "engine/Core.h"
#include "engine/Render.h"

class LabelVersion : public engine::Component {
public:
    engine::Ref<engine::TextMesh> labelVersion;   // set by the scene data

    void start() override;
};

KESTRAVA_COMPONENT(LabelVersion, fields(labelVersion))
