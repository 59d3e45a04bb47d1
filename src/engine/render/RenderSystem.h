// Rendering: each frame computes what each camera draws (also headless), then lets the backend
// (OpenGL in a window, nothing headless) draw cameras by depth, the screen-space canvases and the GUI.
//
// Cameras, mesh renderers and 3D texts join the system's lists when they are enabled on an active
// object and leave them when disabled, deactivated or destroyed, so a frame never searches the scene.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Particles.h"

namespace engine {

class World;
class GameObject;
class Camera;
class MeshRenderer;
class TextMesh;

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual bool drawsPixels() const { return false; }
    virtual void beginFrame(World&) {}
    virtual void drawCamera(World&, Camera&, const std::vector<MeshRenderer*>& visible) { (void)visible; }
    virtual void drawCanvases(World&) {}
    virtual void beginGui(World&) {}
    virtual void endGui(World&) {}
    virtual void present(World&) {}
    // Asks the backend to keep the pixels of the next presented frame for screenshot().
    virtual void captureNextFrame() {}
    // Writes the frame kept by captureNextFrame() as PNG; false with the reason when it cannot.
    virtual bool screenshot(const std::string& path, std::string& error) { (void)path; error = "no window"; return false; }
};

// Six inward-facing planes (normal · x + d >= 0 inside) of a camera's view volume, in world space.
struct Frustum {
    Vec4 planes[6];
    static Frustum of(const Camera& camera);
    // An oriented box: world centre and its three half-extent axes (already rotated and scaled).
    bool intersectsBox(const Vec3& center, const Vec3& axisX, const Vec3& axisY, const Vec3& axisZ) const;
};

class RenderSystem {
public:
    explicit RenderSystem(World& world);
    ~RenderSystem();

    void setBackend(std::unique_ptr<RenderBackend> backend);
    RenderBackend& backend() { return *backend_; }

    // Particles move on, visibility for every renderer, then the backend's drawing of the cameras and
    // canvases.
    void render();
    // The GUI pass around onGUI: the render backend's hooks and the GUI backend's begin and end.
    void beginGui();
    void endGuiAndPresent();

    // Enabled components on active objects, in the order they were enabled.
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<MeshRenderer*>& renderers() const { return renderers_; }
    const std::vector<TextMesh*>& textMeshes() const { return texts_; }
    // The cameras ordered by depth (ties in creation order), sorted afresh on each call.
    const std::vector<Camera*>& camerasByDepth();

    // Packs the meshes of these objects' renderers for the GL renderer ahead of their first upload
    // (a windowed start's building of its first scene does this on its thread); one a mesh, once.
    static void prepareMeshes(const std::vector<GameObject*>& objects);

    // Component bookkeeping (onEnable / onDisable).
    void add(Camera& c);
    void remove(Camera& c);
    void add(MeshRenderer& r);
    void remove(MeshRenderer& r);
    void add(TextMesh& t);
    void remove(TextMesh& t);

    // The world's particles; the render step advances them by the frame's game time before the
    // cameras draw, and a scene change clears them.
    Particles& particles() { return particles_; }

    // Counters for benchmarks and tests.
    int lastVisibleCount() const { return lastVisible_; }

private:
    struct Box {
        Vec3 center, axisX, axisY, axisZ;
        int layerBit = 0;    // 0: never drawn (no mesh or a layer outside 0..31)
    };
    World& world_;
    std::unique_ptr<RenderBackend> backend_;
    std::vector<Camera*> cameras_;
    std::vector<MeshRenderer*> renderers_;
    std::vector<TextMesh*> texts_;
    std::vector<Camera*> sortedCameras_;
    std::vector<Box> boxes_;
    std::vector<MeshRenderer*> scratch_;
    Particles particles_;
    int lastVisible_ = 0;
};

}  // namespace engine
