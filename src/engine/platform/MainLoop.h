// The windowed frame loop. On the desktop it is a plain loop; in the browser the page's animation
// frames drive it, because a page that never returns to the browser never draws.
//
// frame() runs once per frame and returns false to stop; done() runs once after the last frame and
// returns the program's exit code (the page tells the player how the game ended).
// On the desktop runMainLoop returns after done(). In the browser it never returns: the call hands
// control to the browser, so whatever frame() and done() use must live in what they capture, never
// on the caller's stack.
#pragma once

#include <functional>

namespace engine {

void runMainLoop(std::function<bool()> frame, std::function<int()> done);

}  // namespace engine
