// Turns SDL's events into the frame's input, the device's facts and the application's pause:
// keys, mouse (pixels from the bottom-left), fingers, game controllers with hot-plugging (buttons,
// sticks and triggers), joystick names, window size, F11 fullscreen, quit, and going to the
// background and back.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/input/Input.h"

union SDL_Event;
struct SDL_Window;
struct SDL_KeyboardEvent;
struct SDL_MouseButtonEvent;
struct SDL_TouchFingerEvent;
struct SDL_ControllerAxisEvent;
struct SDL_ControllerButtonEvent;
struct SDL_WindowEvent;
struct _SDL_GameController;

namespace engine {

class World;
class WindowFullscreen;

class SdlEvents {
public:
    // Without a window (tests) sizes come from the device and from resize events, and F11 does
    // nothing; without a fullscreen switch F11 does nothing either.
    SdlEvents(World& world, SDL_Window* window, WindowFullscreen* fullscreen = nullptr);
    ~SdlEvents();                               // closes the game controllers it opened
    SdlEvents(const SdlEvents&) = delete;
    SdlEvents& operator=(const SdlEvents&) = delete;

    // Reads every queued SDL event into input (each one is shown to `forward` first).
    void pump(Input& input);
    void handle(const SDL_Event& event, Input& input);
    std::function<void(const SDL_Event&)> forward;   // the GUI's view of the raw events

    // Opens the controllers that were plugged in before we started listening; later ones arrive as events.
    void openConnectedControllers(Input& input);
    void refreshJoystickNames();
    int openControllerCount() const { return static_cast<int>(controllers_.size()); }
    bool quitRequested() const { return quit_; }

    static KeyCode keyFromSdl(std::int32_t sdlKeycode);
    // A controller axis reading (-32768..32767) as the engine reads it: -1..1 with +y up, triggers 0..1.
    static float axisFromSdl(int sdlAxis, int value);

private:
    // One function per family of events; handle() only picks the family.
    void onQuit();
    void onKey(const SDL_KeyboardEvent& key, bool down, Input& input);
    void onMouseMotion(int x, int y, Input& input);
    void onMouseButton(const SDL_MouseButtonEvent& button, bool down, Input& input);
    void onFinger(const SDL_TouchFingerEvent& finger, std::uint32_t type, Input& input);
    void onControllerButton(const SDL_ControllerButtonEvent& button, bool down, Input& input);
    void onControllerAxis(const SDL_ControllerAxisEvent& axis, Input& input);
    void onWindow(const SDL_WindowEvent& window, Input& input);
    void onFocusLost(Input& input);

    void openController(int deviceIndex, Input& input);
    void closeController(std::int32_t instanceId, Input& input);
    void refreshScreenSize(int fallbackWidth, int fallbackHeight);
    Vec2 windowToPixels(float x, float y) const;       // SDL's top-left window coordinates
    Vec2 normalizedToPixels(float x, float y) const;   // SDL's 0..1 finger coordinates
    int fingerIndex(std::int64_t sdlFinger, bool create);
    void setPaused(bool paused);
    void toggleFullscreen();

    World& world_;
    SDL_Window* window_;
    WindowFullscreen* fullscreen_;
    std::map<std::int32_t, _SDL_GameController*> controllers_;   // by SDL instance id
    std::map<std::int64_t, int> fingers_;                        // SDL finger -> our small id
    bool quit_ = false;
};

}  // namespace engine
