// Pins its object to one spot of the HUD camera's view, at a set distance in front of it, so HUD
// pieces keep their place on any screen size or shape.
//
// The spot may also sit a fixed number of pixels from its point of the view (offset, in pixels of a
// 720-pixel-high screen, scaled with the screen's height like the canvases), so that a readout keeps
// the same gap to a screen corner on a 4:3 tablet and a 21:9 phone; and it may count within the
// screen's safe area instead of the whole view, so that it moves below an advert banner while one
// shows. With neither, the spot is the view point itself.
#pragma once

#include "engine/Core.h"
#include "engine/Render.h"

class AutoScreenPosition : public engine::Component {
public:
    engine::Vec3 position{0, 0, 0};   // x, y: 0..1 of the HUD view from the bottom-left; z: distance in front
    engine::Vec2 offset{0, 0};        // pixels of a 720-pixel-high screen added to that point (right, up)
    bool safeArea = false;            // x and y count within the screen's safe area (clear of a banner)

    // --- run-time state
    engine::Ref<engine::Camera> cameraHUD;   // the camera of the object tagged "CameraHUD"

    void awake() override;
    void update() override;

private:
    void place();
};

KESTRAVA_COMPONENT(AutoScreenPosition, fields(position, offset, safeArea), state(cameraHUD))
