// Dear ImGui drawing for the GUI pass.
//
// Sections: set-up · frame · elements · textures
#include "engine/ui/ImGuiBackend.h"

#include "engine/render/GlApi.h"
#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cfloat>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Device.h"
#include "engine/render/FontAtlas.h"

namespace engine {
namespace {

constexpr float kFontSizes[] = {12, 14, 16, 18, 20, 24, 28, 32, 40, 48, 64};
const GuiSkin kDefaultSkin{};

ImU32 colour(const Vec4& c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.x, c.y, c.z, c.w)); }
ImVec2 topLeft(const Rect& r) { return ImVec2(r.x, r.y); }
ImVec2 bottomRight(const Rect& r) { return ImVec2(r.x + r.width, r.y + r.height); }

// Debian's libimgui draws with desktop OpenGL only; the browser build's ImGui is built for WebGL 2.
#ifdef __EMSCRIPTEN__
constexpr bool kDrawsOnGles = true;
#else
constexpr bool kDrawsOnGles = false;
#endif

// The GLSL dialect for the context the renderer made.
const char* glslVersion() {
    if (!gl::isDesktop()) return "#version 300 es";
    int v = gl::version();
    if (v >= 33) return "#version 330 core";
    if (v >= 32) return "#version 150";
    return "#version 130";
}

}  // namespace

// ---------------------------------------------------------------- set-up

ImGuiBackend::ImGuiBackend(void* sdlWindow, void* glContext) {
    IMGUI_CHECKVERSION();
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;

    if (sdlWindow && glContext) {
        platform_ = ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(sdlWindow), glContext);
        if (!platform_) log::warning("GUI: ImGui cannot attach to the SDL window");
        if (!gl::isDesktop() && !kDrawsOnGles) {
            log::warning("GUI: ImGui's OpenGL backend needs desktop OpenGL; the GUI is not drawn on OpenGL ES");
        } else {
            gl_ = ImGui_ImplOpenGL3_Init(glslVersion());
            if (!gl_) log::warning("GUI: ImGui's OpenGL backend cannot start; the GUI is not drawn");
        }
    }
    ImGui::SetCurrentContext(previous ? previous : context_);
}

// The fonts wait for the first frame: the splash, the menus and the flight draw no immediate-mode GUI,
// and the atlas keeps a copy of the face's file for every size (eleven reads, 5 ms of the window's
// start and 8 MB of memory).
void ImGuiBackend::addFonts() {
    ImGuiIO& io = ImGui::GetIO();
    const std::string font = fontPath(false);
    if (std::filesystem::exists(font)) {
        for (float size : kFontSizes)
            if (ImFont* f = io.Fonts->AddFontFromFileTTF(font.c_str(), size)) fonts_.emplace_back(size, f);
    }
    if (fonts_.empty()) {
        log::warning("GUI: " + font + " is missing; using ImGui's own font");
        fonts_.emplace_back(13.0f, io.Fonts->AddFontDefault());
    }
    if (!gl_) {
        // Without a renderer the atlas is still built, so frames lay out as in a window.
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
}

ImGuiBackend::~ImGuiBackend() {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context_);
    if (gl_) {
        for (auto& [texture, gl] : textures_) glDeleteTextures(1, &gl.id);
        ImGui_ImplOpenGL3_Shutdown();
    }
    if (platform_) ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(context_);
    ImGui::SetCurrentContext(previous == context_ ? nullptr : previous);
}

void ImGuiBackend::processEvent(const void* sdlEvent) {
    if (!platform_ || !sdlEvent) return;
    ImGui::SetCurrentContext(context_);
    ImGui_ImplSDL2_ProcessEvent(static_cast<const SDL_Event*>(sdlEvent));
}

ImFont* ImGuiBackend::fontFor(float size) const {
    for (const auto& [loaded, font] : fonts_)
        if (loaded >= size) return font;
    return fonts_.back().second;
}

// ---------------------------------------------------------------- frame

void ImGuiBackend::begin(World& world) {
    RecordingGuiBackend::begin(world);
    frameWorld_ = &world;
    frameOpen_ = false;
    openChildren_ = 0;
    childSerial_ = 0;
}

// The ImGui frame opens at the first element drawn, so a scene that draws no GUI (the splash, the
// menu, the flight) never builds ImGui's font atlas (11 sizes of DejaVu Sans, 36 MB with its texture)
// nor compiles its shaders.
bool ImGuiBackend::openFrame() {
    if (frameOpen_) return true;
    if (!frameWorld_) return false;
    World& world = *frameWorld_;
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    if (fonts_.empty()) addFonts();
    if (gl_) {
        ImGui_ImplOpenGL3_NewFrame();
        // The atlas is on the GPU now: the CPU copies of its pixels can go, and so can the copies of
        // the font file ImGui keeps for every size (8 MB), which only building the atlas reads.
        if (io.Fonts->TexPixelsAlpha8 || io.Fonts->TexPixelsRGBA32) {
            io.Fonts->ClearTexData();
            io.Fonts->ClearInputData();
        }
    }
    if (platform_) {
        ImGui_ImplSDL2_NewFrame();
    } else {
        io.DisplaySize = ImVec2(float(world.device().screenWidth), float(world.device().screenHeight));
        Vec2 m = mouse();
        io.MousePos = ImVec2(m.x, m.y);
    }
    float dt = world.time().unscaledDeltaTime;
    io.DeltaTime = dt > 0 ? dt : 1.0f / 60;
    ImGui::NewFrame();

    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::Begin("##kestrava-gui", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoInputs |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoMove);
    ImGui::PopStyleVar(2);
    frameOpen_ = true;
    ++framesOpened_;
    return true;
}

void ImGuiBackend::end(World& world) {
    if (frameOpen_) {
        ImGui::SetCurrentContext(context_);
        while (openChildren_ > 0) {   // scroll views left open by the game
            ImGui::EndChild();
            openChildren_ -= 1;
        }
        ImGui::End();
        ImGui::Render();
        ImDrawData* data = ImGui::GetDrawData();
        lastVertices_ = data ? data->TotalVtxCount : 0;
        if (gl_ && data) ImGui_ImplOpenGL3_RenderDrawData(data);
        frameOpen_ = false;
    } else {
        // No frame this time: drop the input that frame would have consumed, so typed characters and
        // wheel turns do not pile up over a flight for the next GUI screen.
        ImGui::SetCurrentContext(context_);
        ImGuiIO& io = ImGui::GetIO();
        io.InputQueueCharacters.resize(0);
        io.MouseWheel = io.MouseWheelH = 0;
        lastVertices_ = 0;
    }
    frameWorld_ = nullptr;
    RecordingGuiBackend::end(world);
}

// ---------------------------------------------------------------- elements

void ImGuiBackend::label(const Rect& r, const std::string& text) {
    RecordingGuiBackend::label(r, text);
    if (!openFrame()) return;
    const GuiSkin& skin = skin_ ? *skin_ : kDefaultSkin;
    Rect s = toScreen(r);
    ImGui::GetWindowDrawList()->AddText(fontFor(skin.fontSize), skin.fontSize, topLeft(s), colour(skin.textColor), text.c_str(),
                                        nullptr, s.width > 0 ? s.width : 0.0f);
}

bool ImGuiBackend::button(const Rect& r, const std::string& text) {
    bool pressed = RecordingGuiBackend::button(r, text);
    if (!openFrame()) return pressed;
    const GuiSkin& skin = skin_ ? *skin_ : kDefaultSkin;
    Rect s = toScreen(r);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(topLeft(s), bottomRight(s), colour(mouseOver(s) ? skin.buttonHoverColor : skin.buttonColor), 4.0f);
    ImFont* font = fontFor(skin.fontSize);
    ImVec2 size = font->CalcTextSizeA(skin.fontSize, FLT_MAX, 0.0f, text.c_str());
    ImVec2 at(s.x + (s.width - size.x) * 0.5f, s.y + (s.height - size.y) * 0.5f);
    ImVec4 clip(s.x, s.y, s.x + s.width, s.y + s.height);
    dl->AddText(font, skin.fontSize, at, colour(skin.textColor), text.c_str(), nullptr, 0.0f, &clip);
    return pressed;
}

void ImGuiBackend::fitTexture(const Rect& r, int tw, int th, ScaleMode mode, Rect& drawn, Vec4& uv) {
    drawn = r;
    uv = {0, 0, 1, 1};
    if (tw <= 0 || th <= 0 || r.width <= 0 || r.height <= 0 || mode == ScaleMode::StretchToFill) return;
    float textureAspect = float(tw) / float(th), rectAspect = r.width / r.height;
    if (mode == ScaleMode::ScaleToFit) {
        if (textureAspect > rectAspect) {
            drawn.height = r.width / textureAspect;
            drawn.y = r.y + (r.height - drawn.height) * 0.5f;
        } else {
            drawn.width = r.height * textureAspect;
            drawn.x = r.x + (r.width - drawn.width) * 0.5f;
        }
    } else {   // ScaleAndCrop: fill the rect, cut the overhang evenly
        if (textureAspect > rectAspect) {
            float shown = rectAspect / textureAspect;
            uv.x = (1 - shown) * 0.5f;
            uv.z = 1 - uv.x;
        } else {
            float shown = textureAspect / rectAspect;
            uv.y = (1 - shown) * 0.5f;
            uv.w = 1 - uv.y;
        }
    }
}

void ImGuiBackend::drawTexture(const Rect& r, Texture* texture, ScaleMode mode, bool alphaBlend) {
    RecordingGuiBackend::drawTexture(r, texture, mode, alphaBlend);
    if (!texture || !gl_ || !openFrame()) return;
    unsigned id = textureId(*texture);
    if (!id) return;
    Rect drawn;
    Vec4 uv;
    fitTexture(toScreen(r), texture->width, texture->height, mode, drawn, uv);
    ImGui::GetWindowDrawList()->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(id)), topLeft(drawn),
                                         bottomRight(drawn), ImVec2(uv.x, uv.y), ImVec2(uv.z, uv.w));
}

Vec2 ImGuiBackend::beginScrollView(const Rect& position, Vec2 scroll, const Rect& content) {
    Rect s = toScreen(position);
    Vec2 kept = RecordingGuiBackend::beginScrollView(position, scroll, content);
    if (!openFrame()) return kept;
    ImGuiIO& io = ImGui::GetIO();
    if (platform_ && io.MouseWheel != 0 && mouseOver(s)) {
        // The wheel scrolls the view the mouse is over (the game keeps what we return).
        float most = std::max(0.0f, content.height - position.height);
        const GuiSkin& skin = skin_ ? *skin_ : kDefaultSkin;
        kept.y = std::clamp(kept.y - io.MouseWheel * skin.fontSize * 3, 0.0f, most);
        views_.back().scroll = kept;
    }
    const GuiSkin& skin = skin_ ? *skin_ : kDefaultSkin;
    ImGui::SetCursorScreenPos(topLeft(s));
    ImGui::SetNextWindowContentSize(ImVec2(content.width, content.height));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(skin.scrollBackground.x, skin.scrollBackground.y, skin.scrollBackground.z,
                                                   skin.scrollBackground.w));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGuiID id = ImGui::GetID(reinterpret_cast<const void*>(static_cast<std::intptr_t>(++childSerial_)));
    ImGui::BeginChild(id, ImVec2(s.width, s.height), false,
                      ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                          ImGuiWindowFlags_NoSavedSettings);
    ImGui::SetScrollX(kept.x);
    ImGui::SetScrollY(kept.y);
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    openChildren_ += 1;
    return kept;
}

void ImGuiBackend::endScrollView() {
    RecordingGuiBackend::endScrollView();
    if (!frameOpen_ || openChildren_ == 0) return;
    ImGui::EndChild();
    openChildren_ -= 1;
}

// ---------------------------------------------------------------- textures

// Our own GL copy of the picture, rows as stored (top first), so ImGui's (0, 0) is the top-left.
unsigned ImGuiBackend::textureId(Texture& texture) {
    GlTexture& t = textures_[&texture];
    if (t.id && t.pixels == texture.rgba.data()) return t.id;
    if (texture.width <= 0 || texture.height <= 0 ||
        texture.rgba.size() < static_cast<std::size_t>(texture.width) * texture.height * 4)
        return 0;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    if (!t.id) glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width, texture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texture.rgba.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    t.pixels = texture.rgba.data();
    return t.id;
}

}  // namespace engine
