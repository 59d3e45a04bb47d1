// Places its object once at the left edge of an orthographic camera's view: half the view's width
// to the left of a pivot, which is the view's centre when the pivot sits on the camera's axis.
#pragma once

#include "engine/Core.h"
#include "engine/Render.h"

class MinimapPosition : public engine::Component {
public:
    engine::Ref<engine::Camera> currentCamera;       // the orthographic camera whose view width counts
    engine::Ref<engine::Transform> minimapPivot;     // its local x is the starting point

    void start() override;
};

KESTRAVA_COMPONENT(MinimapPosition, fields(currentCamera, minimapPivot))
