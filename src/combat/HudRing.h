// Placing the HUD's threat cues on rings around the screen's centre, as the HUD camera sees them.
// Angles are degrees clockwise from the top of the screen (0 up, 90 right, 180 down); distances and
// sizes are fractions of the screen's height, so a cue keeps its place and size at every aspect ratio.
#pragma once

#include <string>
#include <vector>

#include "engine/Core.h"
#include "engine/Ui.h"

namespace engine {
class Camera;
class GameObject;
class Transform;
}

namespace hudring {

// The HUD camera: `cached` if set, else the camera of the object tagged "CameraHUD" (kept in `cached`).
engine::Camera* hudCamera(engine::Ref<engine::Camera>& cached);

// Puts `t` `offset` screen heights from the screen's centre toward `angle`, `depth` in front of the
// camera, turned so that its +y points along `angle` (its +z along the camera's view), scaled
// uniformly to `size` screen heights.
void place(engine::Transform& t, const engine::Camera& camera, float angle, float offset, float depth, float size);

// What the cues keep clear of: every element the last frame put on the screen (the HUD's buttons,
// counters, throttle and speedometer, the touch controls, the minimap's view; the screen layout the
// layout checks read), except the cues themselves (names under `ownPath`) and anything more than 60%
// of the screen wide or high. Gathered again every few frames, since the touch stick floats.
class KeepOut {
public:
    const std::vector<engine::Rect>& rects(const engine::Camera& camera, const std::string& ownPath);

private:
    std::vector<engine::Rect> rects_;
    long gatheredAt_ = -1000;
};

// What a cue covers around the point `r` from the centre where it sits: `halfAcross` either side along
// the ring, `inward` toward the centre and `outward` away from it; in screen heights, or with `perRing`
// in fractions of `r`, for a cue that is scaled with its ring.
struct Footprint {
    float halfAcross, inward, outward;
    bool perRing = false;
};

// The arcs' footprint (the hud_arc band, scaled to its ring: 40 degrees of it at 0.88 to 1 of its
// radius, its outer edge on the ring); a square cue's is its half size every way.
Footprint arcFootprint();
Footprint squareFootprint(float halfSize);

// How far from the centre (at most `offset`, at least `nearest` screen heights) a cue of `footprint`
// can sit toward `angle` without covering any of `keepOut`, nor any cue placed before it in this frame
// (`claim`): it slides in toward the centre where something is in the way. The footprint turns with
// the cue, so an arc flat across the bottom of the screen slides only as far as its own thickness needs.
float clearOffset(const engine::Camera& camera, const std::vector<engine::Rect>& keepOut, float angle, float offset,
                  const Footprint& footprint, float nearest);

// The screen rectangle, in pixels from the bottom-left, that holds a cue of `footprint` at `r` screen
// heights from the centre toward `angle`.
engine::Rect footprintRect(const engine::Camera& camera, float angle, float r, const Footprint& footprint);

// Marks a cue's rectangle as taken for the rest of this frame, so that the cues placed after it keep
// clear of it: two cues sliding in toward the same side (a hit and a missile from behind, past the
// stick of a 4:3 phone) never land on one another. The cues of the HUD place themselves one after
// another in the frame's late update; the first placed keeps its ring.
void claim(const engine::Rect& rect);

// The path of an object from the root, as the screen layout names it ("Threat Cues/Hit Arc 1").
std::string pathOf(const engine::GameObject& object);

// Shows or hides a cue and sets its colour (its MeshRenderer's or TextMesh's), alpha included.
void show(engine::GameObject* cue, bool shown, const engine::Vec4& color);

// Degrees clockwise from the jet's nose, in its own horizontal plane, of a world direction: where a
// cue for it sits on the ring (the top of the ring is ahead of the jet, the bottom behind it).
float bearingFrom(const engine::Transform& jet, const engine::Vec3& worldDirection);

}  // namespace hudring
