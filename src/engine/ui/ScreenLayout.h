// What the last frame put on the screen, element by element, with each element's rectangle in
// pixels from the bottom-left: the layout checks of the HUD and the menus read this (the trace's
// "layout" events), so a screen of any size can be checked for overlaps without looking at it.
//
// Elements, in the order they are drawn:
//   "view"    a camera that draws only part of the screen (a minimap, a gauge): its rectangle
//   "mesh"    a renderer drawn by an overlay camera (one that keeps the picture below it: clears
//             depth only, or nothing): its bounds as that camera projects them, cut to its view
//   "text3d"  a 3D text drawn by an overlay camera: the box of its glyphs, projected the same way
//   "image"   a canvas image that shows (alpha above 0)
//   "text"    a canvas text that shows: the box of its glyphs, not its element's rectangle
//   "gui"     an immediate-mode GUI element of the last GUI pass (its visible part)
// then the overlay canvases (from Canvas::kOverlayOrder up: the advert placeholders), drawn last.
// Rectangles are whole, not cut to the screen or the camera's view, so that a check sees what runs off
// the screen; an element wholly off it is left out. The scene's own world (terrain, aircraft) is drawn
// by cameras that clear the screen and is not listed. Names are object paths from the root ("CanvasHUD/ButtonPause/Label"); a GUI element is
// named by its kind and text ("button:Back").
#pragma once

#include <string>
#include <vector>

#include "engine/core/Json.h"
#include "engine/ui/Ui.h"

namespace engine {

class World;

struct ScreenElement {
    std::string name;
    std::string kind;
    Rect rect;                 // pixels from the bottom-left
};

std::vector<ScreenElement> screenLayout(World& world);

// The layout as JSON: [{"name", "kind", "rect": [x, y, w, h]}, ...], rectangles widened to whole
// pixels, so that a change below a pixel does not count as a new layout.
Json screenLayoutJson(const std::vector<ScreenElement>& elements);

}  // namespace engine
