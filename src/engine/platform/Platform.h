// The window: SDL2 with an OpenGL 3.3 core context (OpenGL ES 3.0 where core is not offered), vsync,
// F11 fullscreen (WindowFullscreen: also where no window manager runs). attach() hooks a world to it: SDL events become the world's input and device facts,
// the GL renderer draws into the window and Dear ImGui gets the raw events.
//
// The world must be destroyed before its platform, or detached first: the renderer and the GUI
// need the GL context until they are gone.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/Device.h"

namespace engine {

class World;
class Input;
class SdlEvents;
class SdlInputSource;
class RenderBackend;
class GuiBackend;
class WindowFullscreen;

struct WindowOptions {
    int width = 1280, height = 720;     // window size in points (--window WxH)
    bool vsync = true;
    bool fullscreen = false;            // desktop fullscreen; F11 toggles it
    bool hidden = false;                // tests
    std::string title = "Kestrava";
};

class Platform {
public:
    // Null with the reason when SDL, the window or the GL context cannot be had.
    static std::unique_ptr<Platform> create(const WindowOptions& options, std::string& error);
    // The same in two steps, for a start that does other work on threads while the window opens.
    // SDL's subsystems start first, before the program starts any thread of its own: starting them may
    // fork a helper (D-Bus launching a session bus when there is none), and a child forked while
    // another thread holds a lock it needs (the allocator's) hangs before it can run the helper,
    // and the parent with it, waiting for the helper's answer.
    static std::unique_ptr<Platform> startSubsystems(std::string& error);
    // Opens the window and its GL context (once); false with the reason.
    bool open(const WindowOptions& options, std::string& error);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // Installs the SDL input source, the GL renderer and the ImGui backend on the world, and sets the
    // device's screen size and joystick names (the command line's other device facts are left alone).
    // False with the reason when the renderer cannot start; input still works then.
    bool attach(World& world, std::string& error);
    void attach(World& world);          // logs a renderer failure
    // Gives the world its null renderer, GUI and input back (the platform may then go first).
    void detach();

    // Reads the queued SDL events into input; the attached input source does this every frame.
    void pollEvents(Input& input);

    bool quitRequested() const;
    void* sdlWindow() const { return window_; }
    void* glContext() const { return context_; }
    bool isGles() const { return gles_; }
    const std::string& glVersion() const { return glVersion_; }   // "3.3 (Core Profile) Mesa 22.3.6"
    bool fullscreen() const;
    void setFullscreen(bool on);        // as F11 does; a refusal is logged
    // The drawable size in pixels (larger than the window on high-density displays).
    void drawableSize(int& width, int& height) const;

    // The platform this program was built for, from SDL_GetPlatform (Linux, Windows, Mac OS X, ...).
    static RuntimePlatform hostPlatform();

private:
    Platform() = default;
    bool openWindow(const WindowOptions& options, bool gles, std::string& error);
    void closeWindow();
    friend class SdlInputSource;

    void* window_ = nullptr;            // SDL_Window*
    void* context_ = nullptr;           // SDL_GLContext
    bool gles_ = false;
    std::string glVersion_;
    unsigned subsystems_ = 0;           // the SDL subsystems this platform started
    World* world_ = nullptr;             // the attached world, while our input source lives in it
    SdlInputSource* source_ = nullptr;
    RenderBackend* renderer_ = nullptr;  // what attach installed, to take back on detach
    GuiBackend* gui_ = nullptr;
    std::unique_ptr<WindowFullscreen> fullscreen_;
    std::unique_ptr<SdlEvents> events_;
    bool quit_ = false;
};

}  // namespace engine
