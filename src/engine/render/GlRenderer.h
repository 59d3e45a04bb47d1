// The OpenGL renderer of the windowed game. It assumes a current OpenGL 3.3 core (or OpenGL ES 3.0)
// context, made by the platform layer, which also sets swapBuffers.
//
// Per frame: every camera by depth (its clear, opaque meshes nearest first, the sky gradient behind
// them, then transparent and additive meshes and 3D texts farthest first), then the screen-space
// canvases, then the GUI pass (Dear ImGui draws between beginGui and endGui), then present.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderSystem.h"

namespace engine {

struct Texture;

class GlRenderer : public RenderBackend {
public:
    // Compiles the shaders and makes the font atlases; nullptr with the reason when the context
    // cannot run them.
    static std::unique_ptr<GlRenderer> create(std::string& error);
    // Starts rasterising the game's faces for a renderer made later, while the window opens
    // (PreparedFontAtlases.h).
    static void prepareFonts();
    ~GlRenderer() override;

    std::function<void()> swapBuffers;   // set by the platform; present() calls it

    bool drawsPixels() const override { return true; }
    void beginFrame(World& world) override;
    void drawCamera(World& world, Camera& camera, const std::vector<MeshRenderer*>& visible) override;
    void drawCanvases(World& world) override;
    void beginGui(World& world) override;
    void endGui(World& world) override;
    void present(World& world) override;
    void captureNextFrame() override;
    bool screenshot(const std::string& path, std::string& error) override;

    // Draw calls issued in the last frame (benchmarks).
    int lastDrawCalls() const;
    // Frames a camera has started from its still picture so far (tests).
    int framesFromStillPicture() const;
    // Whether the mesh shader variant (GlVariant bits) compiles and links here (tests).
    bool compilesVariant(unsigned variant);

    // The GL texture name of a texture asset, uploaded on first use (0 when it has no pixels); for
    // the GUI backend, which draws textures through Dear ImGui.
    unsigned glTexture(Texture& texture);

    struct Impl;

private:
    GlRenderer();
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
