// Sections: the input source · renderer and GUI hookup · window · attach and detach · queries
#include "engine/platform/Platform.h"

#include <SDL.h>

#include <cstring>
#include <functional>
#include <type_traits>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Browser.h"
#include "engine/platform/SdlEvents.h"
#include "engine/platform/WindowFullscreen.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Gui.h"

// The GL renderer and the ImGui backend live in their own folders; a build without them still
// opens a window (and draws nothing).
#if __has_include("engine/render/GlRenderer.h")
#include "engine/render/GlRenderer.h"
#define KESTRAVA_HAS_GL_RENDERER 1
#endif
#if __has_include("engine/ui/ImGuiBackend.h")
#include "engine/ui/ImGuiBackend.h"
#define KESTRAVA_HAS_IMGUI_BACKEND 1
#endif

namespace engine {

// ---------------------------------------------------------------- the input source

// Pumps SDL's events at the start of every frame. It only borrows the platform: whichever of the
// two goes first tells the other.
class SdlInputSource : public InputSource {
public:
    explicit SdlInputSource(Platform& platform) : platform_(&platform) {}
    ~SdlInputSource() override {
        if (platform_) {
            platform_->source_ = nullptr;
            platform_->world_ = nullptr;   // the world is going (or gave the input to someone else)
        }
    }
    void poll(Input& input, long) override {
        if (platform_) platform_->pollEvents(input);
    }
    Platform* platform_;
};

// ---------------------------------------------------------------- renderer and GUI hookup

namespace {

template <class R>
std::unique_ptr<RenderBackend> makeGlRenderer(SDL_Window* window, std::string& error) {
    if constexpr (requires(std::string& e) { R::create(e); }) {
        auto renderer = R::create(error);
        if (!renderer) return nullptr;
        if constexpr (requires(R& r) { r.swapBuffers = std::function<void()>(); })
            renderer->swapBuffers = [window] { SDL_GL_SwapWindow(window); };
        else
            log::warning("the GL renderer takes no swapBuffers callback; frames will not be shown");
        return renderer;
    } else {
        error = "the GL renderer has no create(error)";
        return nullptr;
    }
}

template <class B>
GuiBackend* installImGui(World& world, SDL_Window* window, void* context, SdlEvents& events) {
    if constexpr (std::is_constructible_v<B, void*, void*>) {
        auto backend = std::make_unique<B>(static_cast<void*>(window), context);
        B* raw = backend.get();
        world.gui().setBackend(std::move(backend));
        if constexpr (requires(B& b, const void* e) { b.processEvent(e); }) {
            // Only while it is still the world's GUI: someone may have swapped it since.
            events.forward = [&world, raw](const SDL_Event& e) {
                if (&world.gui().backend() == static_cast<GuiBackend*>(raw)) raw->processEvent(&e);
            };
        } else {
            log::warning("the ImGui backend takes no processEvent(event); the GUI will not see input");
        }
        return raw;
    } else {
        log::warning("the ImGui backend cannot be made from (window, context); no GUI in the window");
        return nullptr;
    }
}

std::string sdlError() {
    const char* e = SDL_GetError();
    return e && *e ? e : "unknown SDL error";
}

}  // namespace

// ---------------------------------------------------------------- window

namespace {

bool windowSizeIsPossible(const WindowOptions& options, std::string& error) {
    if (options.width >= 1 && options.height >= 1 && options.width <= 16384 && options.height <= 16384) return true;
    error = "window size " + std::to_string(options.width) + "x" + std::to_string(options.height) +
            " is out of range (1..16384 on each side)";
    return false;
}

}  // namespace

std::unique_ptr<Platform> Platform::create(const WindowOptions& options, std::string& error) {
    if (!windowSizeIsPossible(options, error)) return nullptr;
    std::unique_ptr<Platform> p = startSubsystems(error);
    if (!p || !p->open(options, error)) return nullptr;
    return p;
}

std::unique_ptr<Platform> Platform::startSubsystems(std::string& error) {
    std::unique_ptr<Platform> p(new Platform());
    Uint32 wanted = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER;
    if (SDL_InitSubSystem(wanted) != 0) {
        std::string why = sdlError();
        wanted = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
        if (SDL_InitSubSystem(wanted) != 0) {
            error = "SDL video cannot start: " + sdlError();
            return nullptr;
        }
        log::warning("gamepads are not available: " + why);
    }
    p->subsystems_ = wanted;
    return p;
}

bool Platform::open(const WindowOptions& options, std::string& error) {
    if (window_) {
        error = "the window is open already";
        return false;
    }
    if (!windowSizeIsPossible(options, error)) return false;
#ifdef KESTRAVA_HAS_GL_RENDERER
    GlRenderer::prepareFonts();   // alongside the window's opening
#endif
    std::string coreError;
#ifdef __EMSCRIPTEN__
    // A browser offers WebGL 2 (OpenGL ES 3.0) and nothing else.
    if (!openWindow(options, true, coreError)) {
        error = "no WebGL 2 context (" + coreError + ")";
        return false;
    }
#else
    if (!openWindow(options, false, coreError)) {
        std::string esError;
        if (!openWindow(options, true, esError)) {
            error = "no OpenGL 3.3 core context (" + coreError + ") and no OpenGL ES 3.0 context (" + esError + ")";
            return false;
        }
        log::info("OpenGL 3.3 core is not available (" + coreError + "); using OpenGL ES 3.0");
    }
#endif

    if (SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) != 0 && options.vsync)
        log::warning("vsync is not available: " + sdlError());
    fullscreen_ = std::make_unique<WindowFullscreen>(static_cast<SDL_Window*>(window_));
    if (options.fullscreen) setFullscreen(true);

    using GetString = const unsigned char* (*)(unsigned int);
    if (auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"))) {
        const unsigned char* version = getString(0x1F02);    // GL_VERSION
        const unsigned char* renderer = getString(0x1F01);   // GL_RENDERER
        if (version) glVersion_ = reinterpret_cast<const char*>(version);
        int w = 0, h = 0;
        drawableSize(w, h);
        log::info("window " + std::to_string(w) + "x" + std::to_string(h) + ", OpenGL " + glVersion_ +
                  (renderer ? std::string(" on ") + reinterpret_cast<const char*>(renderer) : std::string()));
    }
    return true;
}

bool Platform::openWindow(const WindowOptions& options, bool gles, std::string& error) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    if (!gles) SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    // Fullscreen comes after the window is open, the same way F11 does it.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                   (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          options.width, options.height, flags);
    if (!window) {
        error = "the window cannot be opened: " + sdlError();
        return false;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error = sdlError();
        SDL_DestroyWindow(window);
        return false;
    }
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        error = "the GL context cannot be made current: " + sdlError();
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        return false;
    }
    window_ = window;
    context_ = context;
    gles_ = gles;
    return true;
}

void Platform::closeWindow() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    context_ = nullptr;
    window_ = nullptr;
}

Platform::~Platform() {
    detach();
    events_.reset();   // closes the game controllers while SDL still runs
    fullscreen_.reset();
    closeWindow();
    if (subsystems_) SDL_QuitSubSystem(subsystems_);
}

// ---------------------------------------------------------------- attach and detach

bool Platform::attach(World& world, std::string& error) {
    detach();
    if (!window_) {
        error = "no window is open to attach to";
        return false;
    }
    auto* window = static_cast<SDL_Window*>(window_);
    world_ = &world;
    events_ = std::make_unique<SdlEvents>(world, window, fullscreen_.get());

    Device& device = world.device();
    if (!device.screenFromCommandLine) drawableSize(device.screenWidth, device.screenHeight);
    events_->openConnectedControllers(world.input());

    auto source = std::make_unique<SdlInputSource>(*this);
    source_ = source.get();
    world.setInputSource(std::move(source));

    bool ok = true;
#ifdef KESTRAVA_HAS_GL_RENDERER
    std::string why;
    if (auto renderer = makeGlRenderer<GlRenderer>(window, why)) {
        renderer_ = renderer.get();
        world.render().setBackend(std::move(renderer));
    } else {
        error = "the GL renderer cannot start: " + why;
        ok = false;
    }
#else
    (void)error;
    log::warning("this build has no GL renderer; the window stays blank");
#endif
#ifdef KESTRAVA_HAS_IMGUI_BACKEND
    gui_ = installImGui<ImGuiBackend>(world, window, context_, *events_);
#endif
    return ok;
}

void Platform::attach(World& world) {
    std::string error;
    if (!attach(world, error)) log::error(error);
}

void Platform::detach() {
    if (events_) events_->forward = nullptr;
    if (!world_) {
        renderer_ = nullptr;
        gui_ = nullptr;
        return;
    }
    World& world = *world_;
    // Renderer and GUI free their GL objects now, while the context is still there; the world gets
    // its headless ones back.
    if (renderer_ && &world.render().backend() == renderer_) world.render().setBackend(nullptr);
    if (gui_ && &world.gui().backend() == gui_) world.gui().setBackend(nullptr);
    renderer_ = nullptr;
    gui_ = nullptr;
    if (source_) {
        source_->platform_ = nullptr;
        if (world.inputSource() == source_) world.setInputSource(nullptr);
        source_ = nullptr;
    }
    world_ = nullptr;
}

void Platform::pollEvents(Input& input) {
    if (events_) {
        events_->pump(input);
        return;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (e.type == SDL_QUIT) quit_ = true;
}

// ---------------------------------------------------------------- queries

bool Platform::quitRequested() const { return quit_ || (events_ && events_->quitRequested()); }

bool Platform::fullscreen() const { return fullscreen_ && fullscreen_->isOn(); }

void Platform::setFullscreen(bool on) {
    std::string error;
    if (fullscreen_ && !fullscreen_->set(on, error)) log::warning("fullscreen cannot be switched: " + error);
}

void Platform::drawableSize(int& width, int& height) const {
    if (!window_) return;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
    if (w > 0 && h > 0) {
        width = w;
        height = h;
    }
}

RuntimePlatform Platform::hostPlatform() {
#ifdef __EMSCRIPTEN__
    // A browser says what it runs on in its user agent: a phone's is a mobile platform.
    return browser::platformFromUserAgent(browser::userAgent(), browser::maxTouchPoints());
#else
    const char* name = SDL_GetPlatform();
    if (!std::strcmp(name, "Windows")) return RuntimePlatform::WindowsPlayer;
    if (!std::strcmp(name, "Mac OS X")) return RuntimePlatform::OSXPlayer;
    if (!std::strcmp(name, "Android")) return RuntimePlatform::Android;
    if (!std::strcmp(name, "iOS")) return RuntimePlatform::IPhonePlayer;
    return RuntimePlatform::LinuxPlayer;
#endif
}

}  // namespace engine
