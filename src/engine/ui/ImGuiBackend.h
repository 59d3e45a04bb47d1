// The GUI in a window: Dear ImGui 1.86 on SDL2 and OpenGL 3. Elements are drawn at absolute positions
// in one full-screen, transparent window that lets the mouse through; a scroll view is a child window
// clipped to its visible area. Skins become ImGui colours and a DejaVu Sans font of their size.
//
// Which button is pressed, and every report to the gui hook, come from the recording backend this
// builds on, so a windowed run traces exactly as a headless one. Made with a null window and
// context, it runs ImGui without SDL or GL (tests): it lays out and builds draw lists, and draws
// no textures.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/ui/RecordingGuiBackend.h"

struct ImGuiContext;
struct ImFont;

namespace engine {

class ImGuiBackend : public RecordingGuiBackend {
public:
    ImGuiBackend(void* sdlWindow, void* glContext);
    ~ImGuiBackend() override;
    ImGuiBackend(const ImGuiBackend&) = delete;
    ImGuiBackend& operator=(const ImGuiBackend&) = delete;

    void processEvent(const void* sdlEvent);   // every SDL_Event the window gets

    void begin(World& world) override;
    void end(World& world) override;
    void drawTexture(const Rect& r, Texture* texture, ScaleMode mode, bool alphaBlend) override;
    bool button(const Rect& r, const std::string& text) override;
    void label(const Rect& r, const std::string& text) override;
    Vec2 beginScrollView(const Rect& position, Vec2 scroll, const Rect& content) override;
    void endScrollView() override;

    // Where a texture of that size lands in r, and which part of it shows (u0, v0, u1, v1; v down).
    static void fitTexture(const Rect& r, int textureWidth, int textureHeight, ScaleMode mode, Rect& drawn, Vec4& uv);

    // --- inspection (tests)
    int lastVertexCount() const { return lastVertices_; }   // vertices ImGui built in the last frame
    bool drawsToGl() const { return gl_; }
    int framesOpened() const { return framesOpened_; }      // ImGui frames begun: one per pass that drew anything

private:
    ImFont* fontFor(float size) const;
    void addFonts();                   // the font in each size, before the first frame
    bool openFrame();                  // ImGui's frame, opened by the first element of a GUI pass
    unsigned textureId(Texture& texture);

    ImGuiContext* context_ = nullptr;
    bool platform_ = false;            // the SDL platform backend is on
    bool gl_ = false;                  // the OpenGL 3 renderer backend is on
    bool frameOpen_ = false;
    World* frameWorld_ = nullptr;      // the world of the GUI pass under way
    int openChildren_ = 0;
    int childSerial_ = 0;
    int lastVertices_ = 0;
    int framesOpened_ = 0;
    std::vector<std::pair<float, ImFont*>> fonts_;   // by size, smallest first
    struct GlTexture {
        unsigned id = 0;
        const void* pixels = nullptr;
    };
    std::unordered_map<const Texture*, GlTexture> textures_;
};

}  // namespace engine
