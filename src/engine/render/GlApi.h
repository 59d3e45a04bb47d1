// The OpenGL entry points for the renderer and the GUI: libepoxy on the desktop (OpenGL 3.3 core or
// OpenGL ES 3.0, whichever the window got), WebGL 2 (OpenGL ES 3.0) in the browser.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace engine::gl {

// True for desktop OpenGL, false for OpenGL ES (and WebGL).
inline bool isDesktop() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    return epoxy_is_desktop_gl();
#endif
}

// The context's version times ten (33 for 3.3); WebGL 2 is OpenGL ES 3.0.
inline int version() {
#ifdef __EMSCRIPTEN__
    return 30;
#else
    return epoxy_gl_version();
#endif
}

}  // namespace engine::gl
