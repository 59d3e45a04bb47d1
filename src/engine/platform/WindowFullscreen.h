// Desktop fullscreen for one SDL window: F11 and the window options switch it.
//
// Where a window manager runs, SDL asks it to take the window fullscreen. A bare X server (a kiosk,
// a virtual display) has no window manager to ask: SDL then reports the display's size while the
// window keeps its own, so the frame is drawn cropped, clicks land beside the buttons and switching
// back changes nothing. There the window covers its display itself (no border, the display's place
// and size) and gets its own place, size and border back when switched off.
#pragma once

#include <string>

struct SDL_Window;

namespace engine {

class WindowFullscreen {
public:
    explicit WindowFullscreen(SDL_Window* window) : window_(window) {}

    bool isOn() const;
    // False with the reason when the window system refuses; the window is left as it was.
    bool set(bool on, std::string& error);
    bool toggle(std::string& error) { return set(!isOn(), error); }
    // True while the window covers its display itself (no window manager took it fullscreen).
    bool coversDisplayItself() const { return covering_; }

    // Whether a window manager that takes windows fullscreen looks after this window. On X11 that is
    // a running EWMH window manager listing _NET_WM_STATE_FULLSCREEN; other window systems (Wayland,
    // Windows, macOS, phones, browsers) always have one.
    static bool windowManagerCanFullscreen(SDL_Window* window);

private:
    bool cover(std::string& error);
    void uncover();

    SDL_Window* window_;
    bool covering_ = false;
    int windowedX_ = 0, windowedY_ = 0, windowedW_ = 0, windowedH_ = 0;   // where to go back to
    bool windowedBordered_ = true;
};

}  // namespace engine
