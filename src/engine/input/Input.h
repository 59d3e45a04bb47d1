// The input state of one frame: keys, mouse, touches, game controllers, and the named buttons and
// axes of data/input.json over them. An input source (SDL in a window, a script headless) writes it
// at the start of each frame; game code only reads it.
//
// Game controllers are told apart by an id their source gives (SDL's instance id in a window, the
// script's pad number headless) and use SDL's game-controller names for buttons and axes. A button
// reads held while any pad holds it; an axis reads the value of the pad that pushes it furthest, so a
// pad at rest never cancels one in use. Stick axes run -1..1 with +x right and +y up (SDL's y is
// down; the source turns it), triggers 0..1. Unplugging a pad lets go of everything it held.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

enum class KeyCode {
    None, Space, LeftArrow, RightArrow, UpArrow, DownArrow, Escape, Return, Backspace, Tab, F11, F12,
    LeftShift, RightShift, LeftControl,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0, 0};        // pixels from the bottom-left corner
    Vec2 deltaPosition{0, 0};
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // --- reading (game code)
    bool getKey(KeyCode k) const { return held_.count(k) > 0; }
    bool getKeyDown(KeyCode k) const { return pressed_.count(k) > 0; }
    bool getKeyUp(KeyCode k) const { return released_.count(k) > 0; }
    Vec2 mousePosition() const { return mouse_; }     // pixels from the bottom-left corner
    bool getMouseButton(int b) const { return b >= 0 && b < 3 && mouseHeld_[b]; }
    bool getMouseButtonDown(int b) const { return b >= 0 && b < 3 && mouseDown_[b]; }
    bool getMouseButtonUp(int b) const { return b >= 0 && b < 3 && mouseUp_[b]; }
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    // A controller button by SDL's name ("a", "start", ...), held on any pad; the trigger axes
    // "lefttrigger" and "righttrigger" read held when pulled past half way.
    bool gamepadButton(const std::string& sdlName) const;
    // A controller axis by SDL's name ("leftx", "lefty", "righttrigger", ...), raw (no dead zone).
    float gamepadAxis(const std::string& sdlName) const;
    struct Gamepad {
        int id = 0;
        std::string name;
        std::set<std::string> held;                  // SDL button names
        std::map<std::string, float> axes;           // SDL axis names; absent reads 0
    };
    const std::vector<Gamepad>& gamepads() const { return gamepads_; }   // in the order they came
    // A named virtual button ("ButtonA", "Start", ...) held this frame, by the mapping in data/input.json.
    bool getButton(const std::string& name) const;
    bool hasButton(const std::string& name) const { return mapping_.count(name) > 0; }
    // A named virtual axis ("MainAxisX", ...) in -1..1, by the mapping in data/input.json: the
    // furthest of its controller axes past the dead zone (scaled so the edge of the dead zone reads 0),
    // or -1/+1 while one of its negative/positive buttons is held.
    float getAxis(const std::string& name) const;
    bool hasAxis(const std::string& name) const { return axisMapping_.count(name) > 0; }

    // --- writing (input sources)
    // Clears this frame's edges; drops the touches that ended last frame; the rest turn Stationary
    // until a source moves or ends them.
    void beginFrame();
    void setKey(KeyCode k, bool down);
    void setMousePosition(Vec2 p) { mouse_ = p; }
    void setMouseButton(int b, bool down);
    void setTouch(const Touch& t);               // adds or updates by finger id, exactly as given
    // Finger events as a touch screen reports them: the delta is the movement since the frame began,
    // a touch keeps Began for its first frame, and one lifted in the frame it began reads Ended on
    // the next frame, so a quick tap is never missed.
    void beginTouch(int fingerId, Vec2 position);
    void moveTouch(int fingerId, Vec2 position);
    void endTouch(int fingerId, Vec2 position, bool canceled = false);
    // Game controllers. A pad that is written to before it is connected is connected unnamed.
    void connectGamepad(int pad, const std::string& name);
    void disconnectGamepad(int pad);             // what it held is let go, its axes read 0 again
    void setGamepadButton(int pad, const std::string& sdlName, bool down);
    void setGamepadAxis(int pad, const std::string& sdlName, float value);   // clamped to the axis's range
    void setGamepadButton(const std::string& sdlName, bool down) { setGamepadButton(0, sdlName, down); }
    // Keys and buttons up (with edges), touches canceled, every pad's buttons up and sticks at rest
    // (the pads stay connected).
    void releaseAll();

    // Named button mapping: name -> keys and gamepad buttons (or triggers).
    struct ButtonMapping { std::vector<KeyCode> keys; std::vector<std::string> gamepadButtons; };
    void setButtonMapping(std::map<std::string, ButtonMapping> mapping) { mapping_ = std::move(mapping); }
    // Named axis mapping: name -> controller axes and the buttons that push it to either end.
    struct AxisMapping {
        std::vector<std::string> gamepadAxes;
        std::vector<std::string> negative, positive;   // gamepad buttons
        float deadZone = kDefaultDeadZone;             // of the raw axis, 0..0.95
    };
    static constexpr float kDefaultDeadZone = 0.25f;
    void setAxisMapping(std::map<std::string, AxisMapping> mapping) { axisMapping_ = std::move(mapping); }
    // Reads data/input.json; returns false with the reason on bad data (the old mapping stays).
    bool loadButtonMapping(const std::string& path, std::string& error);

    // Key names, case-insensitive: "Space", "Left" (or "LeftArrow"), "Return" (or "Enter"), "F11",
    // "LeftShift", "A".."Z", "0".."9" (or "Alpha0".."Alpha9"), ...
    static bool parseKey(const std::string& name, KeyCode& out);
    static const char* keyName(KeyCode k);       // the first name parseKey takes; "None" for None
    // SDL's game-controller button names: "a", "b", "back", "leftshoulder", "dpup", ...
    static bool isGamepadButtonName(const std::string& name);
    static const std::vector<std::string>& gamepadButtonNames();
    // SDL's game-controller axis names: "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger".
    static bool isGamepadAxisName(const std::string& name);
    static bool isGamepadTriggerName(const std::string& name);
    static const std::vector<std::string>& gamepadAxisNames();

    static Input& current();

private:
    std::set<KeyCode> held_, pressed_, released_;
    Vec2 mouse_{0, 0};
    bool mouseHeld_[3] = {false, false, false};
    bool mouseDown_[3] = {false, false, false};
    bool mouseUp_[3] = {false, false, false};
    std::vector<Touch> touches_;
    std::vector<Gamepad> gamepads_;
    std::map<std::string, ButtonMapping> mapping_;
    std::map<std::string, AxisMapping> axisMapping_;
    std::map<int, TouchPhase> pendingEnds_;      // taps lifted in the frame they began
    mutable std::set<std::string> warnedButtons_;
    Gamepad& gamepad(int pad);                   // connects it unnamed when it is new
};

// Where a frame's input comes from: SDL events in a window, an input script headless.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Called at the start of every frame, after Input::beginFrame. frame counts from 0.
    virtual void poll(Input& input, long frame) = 0;
};

}  // namespace engine
