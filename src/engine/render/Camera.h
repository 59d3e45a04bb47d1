// Cameras: perspective or orthographic, drawn by depth (lowest first), each with a culling mask.
// Screen coordinates are pixels from the bottom-left corner; viewport coordinates run 0..1; z is the
// depth along the camera's forward axis in world units. The field of view is vertical.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/Physics.h"

namespace engine {

enum class CameraClear { Skybox, SolidColor, Depth, Nothing };

class Camera : public Component {
public:
    float fieldOfView = 60;
    bool orthographic = false;
    float orthographicSize = 5;      // half the view height
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;
    int cullingMask = ~0;
    CameraClear clearFlags = CameraClear::Skybox;
    Vec4 backgroundColor{0.2f, 0.3f, 0.5f, 1};
    float aspectOverride = 0;        // 0: the screen's width / height
    Vec4 rect{0, 0, 1, 1};           // the part of the screen it draws: x, y, width, height, 0..1 from the bottom-left
    // Layers whose renderers stand still (a map's ground): an orthographic camera looking straight
    // down draws them from a picture of them taken from above, taken again when one of them is
    // added, removed, moved or changed, or when the camera needs a sharper one. Other cameras draw
    // them as they are.
    LayerMask staticLayers;

    float aspect() const;
    int pixelWidth() const;          // of its own rectangle
    int pixelHeight() const;

    Vec3 viewportToWorldPoint(const Vec3& v) const;
    Vec3 worldToViewportPoint(const Vec3& p) const;
    Vec3 worldToScreenPoint(const Vec3& p) const;
    Vec3 screenToWorldPoint(const Vec3& s) const;
    Vec3 screenToViewportPoint(const Vec3& s) const;
    Ray screenPointToRay(const Vec3& s) const;
    Ray viewportPointToRay(const Vec3& v) const;

    glm::mat4 viewMatrix() const;        // right-handed GL view of our left-handed world
    glm::mat4 projectionMatrix() const;

    void onEnable() override;            // joins the render system's list of cameras
    void onDisable() override;

    // The enabled camera of an active object tagged "MainCamera" (or named "Main Camera").
    static Camera* main();
    static std::vector<Camera*> allCameras();   // enabled and active, sorted by depth
};

KESTRAVA_ENUM(CameraClear, Skybox, SolidColor, Depth, Nothing)
KESTRAVA_COMPONENT(Camera,
    fields(fieldOfView, orthographic, orthographicSize, nearClipPlane, farClipPlane, depth, cullingMask,
           clearFlags, backgroundColor, aspectOverride, rect, staticLayers))   // and aspect (Camera.cpp)

}  // namespace engine
