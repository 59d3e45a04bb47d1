// Camera conversions between world, viewport (0..1 from the bottom-left) and screen (pixels from the
// bottom-left), with z the depth along the camera's forward axis in world units; and the matrices the
// GL renderer draws with.
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Node.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/platform/Device.h"
#include "engine/render/RenderSystem.h"

namespace engine {

KESTRAVA_REGISTER(Camera, custom(reg.property("aspect", [](Camera& c) { return Node::of(Json(c.aspect())); }, nullptr, false)))
namespace {

// A point on the camera's own plane has no screen position; dividing by a tiny depth keeps the
// result finite (far off screen) instead of spreading infinities and NaNs into game code.
constexpr float kMinDepth = 1e-7f;

float safeDepth(float z) {
    if (std::fabs(z) >= kMinDepth) return z;
    return z < 0 ? -kMinDepth : kMinDepth;
}

}  // namespace

float Camera::aspect() const {
    if (aspectOverride > 0) return aspectOverride;
    int w = pixelWidth(), h = pixelHeight();
    if (w <= 0 || h <= 0) return 1;   // a minimised window
    return float(w) / float(h);
}

// A camera drawing only part of the screen (a minimap) converts within its own rectangle.
int Camera::pixelWidth() const { return static_cast<int>(std::lround(float(world().device().screenWidth) * rect.z)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(float(world().device().screenHeight) * rect.w)); }

Vec3 Camera::viewportToWorldPoint(const Vec3& v) const {
    float h = orthographic ? orthographicSize : v.z * std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
    Vec3 local{(2 * v.x - 1) * h * aspect(), (2 * v.y - 1) * h, v.z};
    return transform().position() + math::rotate(transform().rotation(), local);
}

Vec3 Camera::worldToViewportPoint(const Vec3& p) const {
    Vec3 c = math::rotate(math::inverse(transform().rotation()), p - transform().position());
    float a = aspect();
    if (orthographic) {
        float h = orthographicSize != 0 ? orthographicSize : kMinDepth;
        return {0.5f + 0.5f * c.x / (h * a), 0.5f + 0.5f * c.y / h, c.z};
    }
    // Behind the camera (c.z < 0) the signs flip, so x and y come out mirrored, as game code expects.
    float t = std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
    float z = safeDepth(c.z);
    return {0.5f + 0.5f * c.x / (z * t * a), 0.5f + 0.5f * c.y / (z * t), c.z};
}

Vec3 Camera::worldToScreenPoint(const Vec3& p) const {
    Vec3 v = worldToViewportPoint(p);
    const Device& d = world().device();
    return {rect.x * float(d.screenWidth) + v.x * float(pixelWidth()), rect.y * float(d.screenHeight) + v.y * float(pixelHeight()), v.z};
}

Vec3 Camera::screenToViewportPoint(const Vec3& s) const {
    int w = pixelWidth(), h = pixelHeight();
    const Device& d = world().device();
    float x = s.x - rect.x * float(d.screenWidth), y = s.y - rect.y * float(d.screenHeight);
    return {w > 0 ? x / float(w) : 0.0f, h > 0 ? y / float(h) : 0.0f, s.z};
}

Vec3 Camera::screenToWorldPoint(const Vec3& s) const { return viewportToWorldPoint(screenToViewportPoint(s)); }

Ray Camera::viewportPointToRay(const Vec3& v) const {
    Ray ray;
    ray.origin = viewportToWorldPoint({v.x, v.y, nearClipPlane});
    if (orthographic) {
        ray.direction = transform().forward();
    } else {
        Vec3 d = ray.origin - transform().position();
        float len = glm::length(d);
        ray.direction = len > 0 ? d / len : transform().forward();
    }
    return ray;
}

Ray Camera::screenPointToRay(const Vec3& s) const { return viewportPointToRay(screenToViewportPoint(s)); }

glm::mat4 Camera::viewMatrix() const {
    // World to camera-local (our left-handed frame, +z forward), then z flipped so that forward is
    // GL's -z. x and y are untouched, so the picture is not mirrored.
    Quat inv = math::inverse(transform().rotation());
    glm::mat4 rot(1.0f);
    Vec3 cx = math::rotate(inv, {1, 0, 0}), cy = math::rotate(inv, {0, 1, 0}), cz = math::rotate(inv, {0, 0, 1});
    rot[0] = glm::vec4(cx.x, cx.y, -cx.z, 0);
    rot[1] = glm::vec4(cy.x, cy.y, -cy.z, 0);
    rot[2] = glm::vec4(cz.x, cz.y, -cz.z, 0);
    return rot * glm::translate(glm::mat4(1.0f), -transform().position());
}

glm::mat4 Camera::projectionMatrix() const {
    float a = aspect();
    float n = std::max(nearClipPlane, 1e-4f);
    float f = std::max(farClipPlane, n * 1.001f);
    if (orthographic) {
        float h = orthographicSize;
        return glm::ortho(-h * a, h * a, -h, h, n, f);
    }
    float fov = std::clamp(fieldOfView, 0.01f, 179.0f);
    return glm::perspective(fov * math::kDeg2Rad, a, n, f);
}

void Camera::onEnable() { world().render().add(*this); }
void Camera::onDisable() { world().render().remove(*this); }

Camera* Camera::main() {
    World* w = World::currentOrNull();
    if (!w) return nullptr;
    const auto& cams = w->render().cameras();
    Camera* best = nullptr;
    for (Camera* c : cams) {
        if (!c->gameObject().compareTag("MainCamera")) continue;
        if (!best || c->instanceId() < best->instanceId()) best = c;
    }
    if (best) return best;
    for (Camera* c : cams) {
        if (c->gameObject().name != "Main Camera") continue;
        if (!best || c->instanceId() < best->instanceId()) best = c;
    }
    return best;
}

std::vector<Camera*> Camera::allCameras() {
    World* w = World::currentOrNull();
    if (!w) return {};
    return w->render().camerasByDepth();
}

}  // namespace engine
