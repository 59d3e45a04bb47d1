// A display for the tests that open real windows.
//
// The first call starts a private Xvfb for this test process (1280x720, 24-bit; Xvfb picks a free
// display number itself) and points DISPLAY at it, for this process and the programs it starts; the
// server goes when the process ends, or dies with it. ctest runs every test in a process of its own,
// so window tests side by side never share a display, and nothing depends on the machine's own.
// Without Xvfb an existing DISPLAY is used; SDL_VIDEODRIVER, when set, is left to choose.
//
//   std::string why;
//   if (!testdisplay::ensure(why)) GTEST_SKIP() << why;
#pragma once

#include <string>

namespace testdisplay {

// True when windows can be opened; otherwise false with why (no Xvfb and no DISPLAY, or Xvfb would not start).
bool ensure(std::string& why);

}  // namespace testdisplay
