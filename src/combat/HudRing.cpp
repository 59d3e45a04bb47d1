/*
 * Works out where a cue sits on a ring around the screen's centre and keeps it off other things
 * shown there. A caller gets an angle from bearingFrom, passes it with KeepOut's rectangles to
 * clearOffset for a free radius, poses the cue with place and then reports its rectangle through
 * claim. The claims sit in one static record shared by the callers and emptied when the frame or
 * world changes, so the order of placing decides which cue gives way.
 */
#include "combat/HudRing.h"

#include <cmath>
#include <vector>

#include "engine/Core.h"
#include "engine/Render.h"
#include "engine/ScreenLayout.h"
#include "engine/Ui.h"

using namespace engine;

namespace hudring {

Camera* hudCamera(Ref<Camera>& cached) {
    if (Camera* camera = cached.get()) return camera;
    // While no such camera is found, the lookup runs again on each call.
    if (GameObject* hud = GameObject::findWithTag("CameraHUD")) cached = Ref<Camera>(hud->getComponent<Camera>());
    return cached.get();
}

// The arc cues pass offset 0 and their ring as size: the object stays at the screen's centre and
// its scale sets the radius.
void place(Transform& t, const Camera& camera, float angle, float offset, float depth, float size) {
    const float aspect = camera.aspect() > 0 ? camera.aspect() : 1.0f;
    const float a = angle * math::kDeg2Rad;
    // Viewport coordinates span 0 to 1 on both axes, so the sideways part is divided by the
    // aspect: offset 0.24 at 90 degrees and aspect 2 gives x 0.62.
    const Vec3 at = camera.viewportToWorldPoint(Vec3{0.5f + offset * std::sin(a) / aspect, 0.5f + offset * std::cos(a), depth});
    // The view's height in world units at this depth, which turns size from screen heights into a
    // scale.
    const float height = glm::length(camera.viewportToWorldPoint(Vec3{0.5f, 1, depth}) - camera.viewportToWorldPoint(Vec3{0.5f, 0, depth}));
    t.setPosition(at);
    // A positive turn about the view axis takes +y toward -x (to the left), hence the minus.
    t.setRotation(camera.transform().rotation() * math::euler(0, 0, -angle));
    t.setLocalScale(Vec3{1, 1, 1} * (size * height));
}

std::string pathOf(const GameObject& object) {
    std::string path = object.name;
    for (const Transform* up = object.transform().parent(); up; up = up->parent()) path = up->gameObject().name + "/" + path;
    return path;
}

const std::vector<Rect>& KeepOut::rects(const Camera& camera, const std::string& ownPath) {
    constexpr long kEveryFrames = 10;
    World& world = World::current();
    const long frame = world.time().frameCount;
    // Gathered at frame 50, the list is reused through 59 and rebuilt at 60. A frame number below
    // the stored one, as after a restarted count, also forces a rebuild.
    if (frame >= gatheredAt_ && frame - gatheredAt_ < kEveryFrames) return rects_;
    gatheredAt_ = frame;
    rects_.clear();
    const float w = static_cast<float>(camera.pixelWidth()), h = static_cast<float>(camera.pixelHeight());
    // The slash limits the prefix test to real children: "Cues 2" must not pass for a part of
    // "Cues".
    const std::string own = ownPath + "/";
    for (const ScreenElement& e : screenLayout(world)) {
        if (e.name == ownPath || e.name.compare(0, own.size(), own) == 0) continue;
        if (e.rect.width <= 0 || e.rect.height <= 0 || e.rect.width > 0.6f * w || e.rect.height > 0.6f * h) continue;
        rects_.push_back(e.rect);
    }
    return rects_;
}

namespace {
bool overlaps(const Rect& a, const Rect& b) {
    // Strict comparisons, so rectangles that merely share an edge do not overlap.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
}  // namespace

Footprint arcFootprint() {
    // sin 20 degrees across; from the ring in to 0.88 of it at the band's ends (0.88 cos 20 degrees).
    return Footprint{0.342f, 0.173f, 0, true};
}

Footprint squareFootprint(float halfSize) { return Footprint{halfSize, halfSize, halfSize}; }

Rect footprintRect(const Camera& camera, float angle, float r, const Footprint& footprint) {
    const float w = static_cast<float>(camera.pixelWidth()), h = static_cast<float>(camera.pixelHeight());
    const float a = angle * math::kDeg2Rad;
    const float s = std::sin(a), c = std::cos(a);
    const float k = footprint.perRing ? r : 1.0f;
    // The footprint's box, turned to the angle, and the screen rectangle that holds it.
    const float along = k * (footprint.inward + footprint.outward) / 2, shift = k * (footprint.outward - footprint.inward) / 2;
    // For an arc at r 0.24, along is about 0.021 and the half width about 0.082: at angle 0 the
    // box is 0.164 h wide and 0.042 h high, and at 90 degrees the two swap.
    const float halfW = (std::fabs(s) * along + std::fabs(c) * k * footprint.halfAcross) * h;
    const float halfH = (std::fabs(c) * along + std::fabs(s) * k * footprint.halfAcross) * h;
    return Rect{w / 2 + (r + shift) * h * s - halfW, h / 2 + (r + shift) * h * c - halfH, 2 * halfW, 2 * halfH};
}

namespace {
// The rectangles claimed in the current frame of the current world.
struct Claims {
    const World* world = nullptr;
    long frame = -1;
    std::vector<Rect> rects;
};
Claims& claims() {
    static Claims c;
    World& world = World::current();
    // The world is compared as well, since another world can be at the same frame number.
    if (c.world != &world || c.frame != world.time().frameCount) {
        c.world = &world;
        c.frame = world.time().frameCount;
        c.rects.clear();
    }
    return c;
}
}  // namespace

void claim(const Rect& rect) { claims().rects.push_back(rect); }

float clearOffset(const Camera& camera, const std::vector<Rect>& keepOut, float angle, float offset, const Footprint& footprint, float nearest) {
    const std::vector<Rect>& taken = claims().rects;
    if (camera.pixelWidth() <= 0 || camera.pixelHeight() <= 0 || (keepOut.empty() && taken.empty())) return offset;
    auto clearOf = [](const Rect& cue, const std::vector<Rect>& others) {
        for (const Rect& other : others)
            if (overlaps(cue, other)) return false;
        return true;
    };
    // Tries the wanted ring first, then steps inward by half a percent of the screen height. If no
    // step is free the result is nearest, even if something is still covered there.
    for (float r = offset; r > nearest; r -= 0.005f) {
        const Rect cue = footprintRect(camera, angle, r, footprint);
        if (clearOf(cue, keepOut) && clearOf(cue, taken)) return r;
    }
    return nearest;
}

void show(GameObject* cue, bool shown, const Vec4& color) {
    if (!cue) return;
    if (cue->activeSelf() != shown) cue->setActive(shown);
    if (!shown) return;
    if (MeshRenderer* r = cue->getComponent<MeshRenderer>()) r->tint = color;
    if (TextMesh* text = cue->getComponent<TextMesh>()) text->color = color;
}

float bearingFrom(const Transform& jet, const Vec3& worldDirection) {
    const Vec3 local = math::rotate(math::inverse(jet.rotation()), worldDirection);
    // Straight up or down has no heading in the jet's plane; without this, atan2 would turn
    // rounding noise into a jumping angle.
    if (std::fabs(local.x) < 1e-6f && std::fabs(local.z) < 1e-6f) return 0;
    // Measured from +z toward +x: local (1, 0, 0) gives 90 and (-1, 0, 0) gives -90.
    return std::atan2(local.x, local.z) * math::kRad2Deg;
}

}  // namespace hudring
