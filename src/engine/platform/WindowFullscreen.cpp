// Sections: switching · covering the display · the X11 window-manager check
#include "engine/platform/WindowFullscreen.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include "engine/core/Log.h"

// The window-manager check reads two root-window properties through Xlib; builds without it (the
// browser, phones) have a window manager anyway.
#if defined(KESTRAVA_HAS_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#define KESTRAVA_CHECKS_X11_WM 1
#endif

namespace engine {

namespace {
std::string sdlError() {
    const char* e = SDL_GetError();
    return e && *e ? e : "unknown SDL error";
}
}  // namespace

// ---------------------------------------------------------------- switching

bool WindowFullscreen::isOn() const {
    if (!window_) return false;
    return covering_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

bool WindowFullscreen::set(bool on, std::string& error) {
    if (!window_) {
        error = "there is no window";
        return false;
    }
    if (on == isOn()) return true;
    if (!on) {
        if (covering_) {
            uncover();
            return true;
        }
        if (SDL_SetWindowFullscreen(window_, 0) != 0) {
            error = sdlError();
            return false;
        }
        return true;
    }
    if (!windowManagerCanFullscreen(window_)) return cover(error);
    if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        error = sdlError();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- covering the display

bool WindowFullscreen::cover(std::string& error) {
    const int display = SDL_GetWindowDisplayIndex(window_);
    SDL_Rect bounds{};
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) {
        error = "the display's size is unknown: " + sdlError();
        return false;
    }
    SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
    SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
    windowedBordered_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_BORDERLESS) == 0;
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
    SDL_RaiseWindow(window_);
    covering_ = true;
    log::info("fullscreen: no window manager takes the window fullscreen; it covers the display (" +
              std::to_string(bounds.w) + "x" + std::to_string(bounds.h) + ") itself");
    return true;
}

void WindowFullscreen::uncover() {
    SDL_SetWindowSize(window_, windowedW_, windowedH_);
    SDL_SetWindowPosition(window_, windowedX_, windowedY_);
    SDL_SetWindowBordered(window_, windowedBordered_ ? SDL_TRUE : SDL_FALSE);
    covering_ = false;
}

// ---------------------------------------------------------------- the X11 window-manager check

#ifdef KESTRAVA_CHECKS_X11_WM
namespace {

// A window named by a stale property may be gone; asking about it must not end the program.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

// The property's first value when it holds at least one item of the type; 0 otherwise.
unsigned long firstItem(Display* display, Window window, Atom property, Atom type) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    unsigned long value = 0;
    if (XGetWindowProperty(display, window, property, 0, 1, False, type, &actualType, &format, &count, &after,
                           &data) == Success &&
        actualType == type && format == 32 && count >= 1 && data)
        value = reinterpret_cast<unsigned long*>(data)[0];
    if (data) XFree(data);
    return value;
}

bool listsAtom(Display* display, Window root, Atom property, Atom wanted) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, root, property, 0, 4096, False, XA_ATOM, &actualType, &format, &count, &after,
                           &data) == Success &&
        actualType == XA_ATOM && format == 32 && data) {
        const auto* atoms = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == wanted;
    }
    if (data) XFree(data);
    return found;
}

// EWMH: a running window manager names a window of its own in _NET_SUPPORTING_WM_CHECK on the root,
// and that window names itself the same way; the atoms it acts on are listed in _NET_SUPPORTED.
bool x11WindowManagerCanFullscreen(Display* display) {
    const Window root = DefaultRootWindow(display);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
    if (check == None || supported == None || fullscreen == None) return false;

    const Window wm = firstItem(display, root, check, XA_WINDOW);
    if (wm == 0) return false;
    XSync(display, False);
    auto previous = XSetErrorHandler(ignoreXErrors);
    const Window self = firstItem(display, wm, check, XA_WINDOW);
    XSync(display, False);
    XSetErrorHandler(previous);
    return self == wm && listsAtom(display, root, supported, fullscreen);
}

}  // namespace
#endif

bool WindowFullscreen::windowManagerCanFullscreen(SDL_Window* window) {
#ifdef KESTRAVA_CHECKS_X11_WM
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display)
        return x11WindowManagerCanFullscreen(info.info.x11.display);
#else
    (void)window;
#endif
    return true;
}

}  // namespace engine
