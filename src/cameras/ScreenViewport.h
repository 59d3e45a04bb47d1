// Lays its camera's rectangle out in pixels, as a canvas lays out its elements: anchored to a point
// of the screen's safe area (the part an advert banner leaves free), a fixed number of pixels away
// from it, at a fixed size. Sizes and offsets are pixels of a 720-pixel-high screen, scaled with the
// screen's height, so a minimap or a gauge keeps its shape and its gap to the edges on every screen
// from 4:3 to 21:9, and moves clear of a banner while one shows. A size of 0 on an axis spans the
// safe area on that axis.
#pragma once

#include "engine/Core.h"
#include "engine/Render.h"

class ScreenViewport : public engine::Component {
public:
    engine::Vec2 anchor{0, 0};     // the point of the safe area it hangs from, 0..1 from the bottom-left
    engine::Vec2 pivot{0, 0};      // the point of the camera's rectangle that sits there, 0..1
    engine::Vec2 offset{0, 0};     // pixels from the anchor to the pivot (right, up)
    engine::Vec2 size{0, 0};       // pixels; 0: the safe area's width or height
    bool safeArea = true;          // false: lay out on the whole screen

    void awake() override;
    void update() override;

    // Where the rectangle goes now, in pixels from the bottom-left.
    engine::Vec4 pixelRect() const;

private:
    void place();
};

KESTRAVA_COMPONENT(ScreenViewport, fields(anchor, pivot, offset, size, safeArea))
