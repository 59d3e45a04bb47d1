// Sections: keys · controllers · sizes and coordinates · events
#include "engine/platform/SdlEvents.h"

#include <SDL.h>

#include <algorithm>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Device.h"
#include "engine/platform/WindowFullscreen.h"

namespace engine {

// The world is held by reference and the two pointers are borrowed, so all of them must outlive
// this object; the destructor closes only the controllers. Either pointer may be null, and the
// methods that use them check first.
SdlEvents::SdlEvents(World& world, SDL_Window* window, WindowFullscreen* fullscreen)
    : world_(world), window_(window), fullscreen_(fullscreen) {}

SdlEvents::~SdlEvents() {
    for (auto& [id, pad] : controllers_)
        if (pad) SDL_GameControllerClose(pad);
}

// ---------------------------------------------------------------- keys

KeyCode SdlEvents::keyFromSdl(std::int32_t sym) {
    // SDL gives letters their lowercase ASCII codes, so the offset from SDLK_a carries over as
    // long as KeyCode keeps A to Z consecutive and in order. SDLK_c is 99, less 97 gives 2, and
    // the result is A + 2.
    if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sym - SDLK_a));
    // The same offset rule for the top-row digits. Keypad digits have other SDL codes and end up
    // as None below.
    if (sym >= SDLK_0 && sym <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (sym - SDLK_0));
    switch (sym) {
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_AC_BACK: return KeyCode::Escape;       // a phone's back key
        case SDLK_RETURN: return KeyCode::Return;
        case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_F11: return KeyCode::F11;
        case SDLK_F12: return KeyCode::F12;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        default: return KeyCode::None;
    }
}

// ---------------------------------------------------------------- controllers

float SdlEvents::axisFromSdl(int sdlAxis, int value) {
    // SDL's range is lopsided: 32767 gives exactly 1, but -32768 gives about -1.00003, which the
    // clamp brings back to -1.
    const float v = std::clamp(float(value) / 32767.0f, -1.0f, 1.0f);
    switch (sdlAxis) {
        case SDL_CONTROLLER_AXIS_LEFTY:
        case SDL_CONTROLLER_AXIS_RIGHTY: return -v;   // SDL counts down, the engine up
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        // A trigger rests at 0 and has no negative half, so a reading below rest counts as 0.
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return std::max(v, 0.0f);
        default: return v;
    }
}

// Joysticks for which SDL has no controller mapping are skipped here, but their names still enter
// the device's list through the refresh at the end.
void SdlEvents::openConnectedControllers(Input& input) {
    for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i)
        if (SDL_IsGameController(i)) openController(i, input);
    refreshJoystickNames();
}

// A device index is only a position in SDL's current list and shifts as pads come and go. The
// instance id stays with the pad while it is connected and is what later button, axis and removal
// events carry, so the map and the input both use it.
void SdlEvents::openController(int deviceIndex, Input& input) {
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0 || controllers_.count(id)) return;   // already open: plugged in before start-up
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
        log::warning(std::string("gamepad ") + std::to_string(deviceIndex) + " cannot be opened: " + SDL_GetError());
        return;
    }
    // From here on the pad's events are accepted; the button and axis handlers drop events whose
    // id is not in this map.
    controllers_[id] = pad;
    const char* name = SDL_GameControllerName(pad);
    input.connectGamepad(id, name ? name : "unnamed");
    // A stick or trigger already off its rest reads so from the start, not from its first move.
    for (int axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; ++axis) {
        const char* axisName = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(axis));
        if (axisName)
            input.setGamepadAxis(id, axisName, axisFromSdl(axis, SDL_GameControllerGetAxis(pad, static_cast<SDL_GameControllerAxis>(axis))));
    }
    log::info(std::string("gamepad connected: ") + (name ? name : "unnamed"));
}

void SdlEvents::closeController(std::int32_t instanceId, Input& input) {
    // The id is unknown when the pad could not be opened or is closed already, and then there is
    // nothing to undo.
    auto it = controllers_.find(instanceId);
    if (it == controllers_.end()) return;
    SDL_GameControllerClose(it->second);
    controllers_.erase(it);
    // What the unplugged pad held is let go, unless another pad still holds it.
    input.disconnectGamepad(instanceId);
    log::info("gamepad disconnected");
}

void SdlEvents::onControllerButton(const SDL_ControllerButtonEvent& b, bool down, Input& input) {
    if (!controllers_.count(b.which)) return;   // a late event of a pad already closed
    // SDL returns null for a button it has no name for, and that event is dropped.
    const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(b.button));
    if (name) input.setGamepadButton(b.which, name, down);
}

void SdlEvents::onControllerAxis(const SDL_ControllerAxisEvent& a, Input& input) {
    if (!controllers_.count(a.which)) return;
    const char* name = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(a.axis));
    if (name) input.setGamepadAxis(a.which, name, axisFromSdl(a.axis, a.value));
}

// Rebuilds the whole list in SDL's index order. A joystick without a name keeps its place as an
// empty string, so those after it do not move up.
void SdlEvents::refreshJoystickNames() {
    Device& device = world_.device();
    if (device.joysticksFromCommandLine) return;
    device.joystickNames.clear();
    for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i) {
        const char* name = SDL_JoystickNameForIndex(i);
        device.joystickNames.push_back(name ? name : "");
    }
}

// ---------------------------------------------------------------- sizes and coordinates

void SdlEvents::refreshScreenSize(int fallbackWidth, int fallbackHeight) {
    Device& device = world_.device();
    if (device.screenFromCommandLine) return;
    int w = fallbackWidth, h = fallbackHeight;
    // With a window the drawable's pixel size replaces the fallback, which for a resize event is
    // in window points.
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    // A size with a zero side is ignored and the last usable one stays.
    if (w > 0 && h > 0) {
        device.screenWidth = w;
        device.screenHeight = h;
    }
}

// Scales window points to the device's screen size and flips y. With a 1280x720 window and a
// 2560x1440 screen both scales are 2, so the point (100, 50) becomes (200, 1440 - 100) = (200,
// 1340). A screen size fixed on the command line is scaled to in the same way.
Vec2 SdlEvents::windowToPixels(float x, float y) const {
    const Device& device = world_.device();
    float sx = 1, sy = 1;
    if (window_) {
        // On a high-density display the drawable has more pixels than the window has points.
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        if (ww > 0 && wh > 0) {
            sx = float(device.screenWidth) / float(ww);
            sy = float(device.screenHeight) / float(wh);
        }
    }
    return Vec2(x * sx, float(device.screenHeight) - y * sy);
}

Vec2 SdlEvents::normalizedToPixels(float x, float y) const {
    const Device& device = world_.device();
    // Finger positions are fractions of the window, so its size in points is not needed: (0.25,
    // 0.25) on an 800x600 screen gives (200, 450).
    return Vec2(x * float(device.screenWidth), (1.0f - y) * float(device.screenHeight));
}

// Returns the small number kept for an SDL finger. An unknown finger gets a new one if create is
// set, otherwise the result is -1 and the map stays as it was.
int SdlEvents::fingerIndex(std::int64_t sdlFinger, bool create) {
    auto it = fingers_.find(sdlFinger);
    if (it != fingers_.end()) return it->second;
    if (!create) return -1;
    // The lowest free number, as a touch screen numbers its fingers.
    std::set<int> used;
    // With 0 and 2 taken, the search below stops at 1.
    for (const auto& [f, i] : fingers_) used.insert(i);
    int index = 0;
    while (used.count(index)) ++index;
    fingers_[sdlFinger] = index;
    return index;
}

void SdlEvents::setPaused(bool paused) {
    // Several events can report the same change, such as the two background events, so the world
    // is told only when the state differs from the device's flag.
    if (world_.device().applicationPaused != paused) world_.setApplicationPaused(paused);
}

void SdlEvents::toggleFullscreen() {
    if (!window_ || !fullscreen_) return;
    std::string error;
    if (!fullscreen_->toggle(error)) log::warning("fullscreen cannot be switched: " + error);
}

// ---------------------------------------------------------------- events

void SdlEvents::pump(Input& input) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The function may be unset, and calling an empty std::function throws.
        if (forward) forward(e);
        handle(e, input);
    }
}

void SdlEvents::handle(const SDL_Event& e, Input& input) {
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING: onQuit(); break;

        case SDL_KEYDOWN:
        case SDL_KEYUP: onKey(e.key, e.type == SDL_KEYDOWN, input); break;

        case SDL_MOUSEMOTION: onMouseMotion(e.motion.x, e.motion.y, input); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: onMouseButton(e.button, e.type == SDL_MOUSEBUTTONDOWN, input); break;

        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: onFinger(e.tfinger, e.type, input); break;

        // Here which is a device index; in the removal event below it is an instance id.
        case SDL_CONTROLLERDEVICEADDED: openController(e.cdevice.which, input); break;
        case SDL_CONTROLLERDEVICEREMOVED: closeController(e.cdevice.which, input); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: onControllerButton(e.cbutton, e.type == SDL_CONTROLLERBUTTONDOWN, input); break;
        case SDL_CONTROLLERAXISMOTION: onControllerAxis(e.caxis, input); break;
        // These events also come for joysticks that are not game controllers, so the name list is
        // refreshed here and not in the controller cases.
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED: refreshJoystickNames(); break;

        case SDL_WINDOWEVENT: onWindow(e.window, input); break;

        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND: setPaused(true); break;
        case SDL_APP_DIDENTERFOREGROUND: setPaused(false); break;

        default: break;
    }
}

void SdlEvents::onQuit() {
    quit_ = true;
    world_.quit();
}

void SdlEvents::onKey(const SDL_KeyboardEvent& key, bool down, Input& input) {
    // Key repeat is ignored, otherwise holding F11 would flip the window back and forth. The key
    // still reaches the input as well.
    if (down && !key.repeat && key.keysym.sym == SDLK_F11) toggleFullscreen();
    input.setKey(keyFromSdl(key.keysym.sym), down);
}

void SdlEvents::onMouseMotion(int x, int y, Input& input) { input.setMousePosition(windowToPixels(float(x), float(y))); }

void SdlEvents::onMouseButton(const SDL_MouseButtonEvent& b, bool down, Input& input) {
    // SDL numbers the middle button 2 and the right one 3, while the input has right as 1 and
    // middle as 2, so the numbers cannot simply be shifted.
    const int button = b.button == SDL_BUTTON_LEFT     ? 0
                       : b.button == SDL_BUTTON_RIGHT  ? 1
                       : b.button == SDL_BUTTON_MIDDLE ? 2
                                                       : -1;
    // The position goes in before the button, so a click is placed where it happened even if no
    // motion event came first.
    input.setMousePosition(windowToPixels(float(b.x), float(b.y)));
    input.setMouseButton(button, down);
}

void SdlEvents::onFinger(const SDL_TouchFingerEvent& f, std::uint32_t type, Input& input) {
    const Vec2 at = normalizedToPixels(f.x, f.y);
    if (type == SDL_FINGERDOWN) {
        input.beginTouch(fingerIndex(f.fingerId, true), at);
    } else if (type == SDL_FINGERMOTION) {
        input.moveTouch(fingerIndex(f.fingerId, true), at);
    } else {
        // Looked up without creating, so that a lift cannot claim a number.
        const int id = fingerIndex(f.fingerId, false);
        if (id < 0) return;   // never seen going down
        input.endTouch(id, at);
        // Frees the number for the next finger that goes down.
        fingers_.erase(f.fingerId);
    }
}

void SdlEvents::onWindow(const SDL_WindowEvent& w, Input& input) {
    switch (w.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: refreshScreenSize(w.data1, w.data2); break;
        case SDL_WINDOWEVENT_MINIMIZED: setPaused(true); break;
        case SDL_WINDOWEVENT_RESTORED: setPaused(false); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: onFocusLost(input); break;
        default: break;
    }
}

// Nothing stays held while another window has the keyboard and the pads.
void SdlEvents::onFocusLost(Input& input) {
    // Numbering starts again from 0. When one of these fingers is lifted later, its number is no
    // longer found and the event is dropped, as releaseAll has already dealt with it.
    fingers_.clear();
    input.releaseAll();
}

}  // namespace engine
