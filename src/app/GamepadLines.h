// The input script's "gamepad" lines: a controller's button, a stick or trigger, plugging a pad in and
// pulling it out. Each may name its pad ("pad": 0..15, default 0), so hot-plugging with several pads
// can be scripted.
//
//   {"frame": F, "gamepad": {"button": "a", "down": true}}
//   {"frame": F, "gamepad": {"axis": "leftx", "value": -1}}        sticks -1..1 (+y up), triggers 0..1
//   {"frame": F, "gamepad": {"connect": "Xbox Wireless Controller"}}
//   {"frame": F, "gamepad": {"disconnect": true, "pad": 1}}
//
// Connecting and disconnecting also change the joystick names of the Device (unless --joystick gave
// them), as plugging a pad in does in a window. A button or axis of a pad that was never connected
// connects it unnamed.
#pragma once

#include <string>

#include "engine/core/Json.h"

namespace engine {
class Input;
class Device;
}

namespace kestrava::gamepad_lines {

// False with the reason when the body is not one of the forms above.
bool check(const engine::Json& body, std::string& error);
// Plays a checked body into the frame's input and the device's joystick names.
void play(const engine::Json& body, engine::Input& input, engine::Device& device);

}  // namespace kestrava::gamepad_lines
