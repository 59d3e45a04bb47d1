/*
 * Checks the body of a scripted gamepad line and later turns it into calls on the input and the
 * device. check judges one body and explains the first thing wrong with it; play reads the same
 * body again without testing it, so a body must pass check before it reaches play. Both branch in
 * the order button, axis, connect, disconnect, and a new action has to be added to both.
 * Connecting and disconnecting also rebuild the device's joystick names from the input's pads.
 */
#include "app/GamepadLines.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/platform/Device.h"

namespace kestrava::gamepad_lines {

namespace {

// The message text in check spells this limit out as 0..15, so the two have to change together.
constexpr int kMaxPad = 15;

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

int padOf(const engine::Json& body) { return body.contains("pad") ? body["pad"].get<int>() : 0; }

// The connected pads' names, in the order they came; a pad written to without a connect line has none.
void refreshJoystickNames(const engine::Input& input, engine::Device& device) {
    // Names given on the command line stay as they are, whatever pads the script plugs in or pulls
    // out.
    if (device.joysticksFromCommandLine) return;
    device.joystickNames.clear();
    for (const engine::Input::Gamepad& pad : input.gamepads())
        if (!pad.name.empty()) device.joystickNames.push_back(pad.name);
}

}  // namespace

bool check(const engine::Json& body, std::string& error) {
    const char* forms = "expected {\"button\": NAME, \"down\": BOOL}, {\"axis\": NAME, \"value\": NUMBER}, "
                        "{\"connect\": NAME} or {\"disconnect\": true}, each with an optional \"pad\": 0..15";
    if (!body.is_object()) {
        error = forms;
        return false;
    }
    int actions = 0;
    for (const char* k : {"button", "axis", "connect", "disconnect"}) actions += body.contains(k) ? 1 : 0;
    for (auto it = body.begin(); it != body.end(); ++it) {
        const std::string& k = it.key();
        const bool known = k == "button" || k == "down" || k == "axis" || k == "value" || k == "connect" ||
                           k == "disconnect" || k == "pad";
        if (!known) {
            error = "unknown gamepad key \"" + k + "\" (button, down, axis, value, connect, disconnect, pad)";
            return false;
        }
    }
    // Unknown keys were refused first, so {"buton": "a"} is told which key is wrong instead of
    // getting this general message. No action and two actions both end here.
    if (actions != 1) {
        error = forms;
        return false;
    }
    // Compared as long long so that 4294967296 is refused as too large; read as an int it could
    // wrap to 0 and pass.
    if (body.contains("pad") && (!body["pad"].is_number_integer() || body["pad"].get<long long>() < 0 ||
                                 body["pad"].get<long long>() > kMaxPad)) {
        error = "\"pad\" is a pad number from 0 to " + std::to_string(kMaxPad);
        return false;
    }
    // Each companion key must come with its action and not without it, which lets the branches
    // below, and play, read "down" and "value" without looking for them.
    if (body.contains("down") != body.contains("button") || body.contains("value") != body.contains("axis")) {
        error = forms;
        return false;
    }
    if (body.contains("button")) {
        if (!body["button"].is_string() || !body["down"].is_boolean()) {
            error = "expected {\"button\": NAME, \"down\": true or false}";
            return false;
        }
        if (!engine::Input::isGamepadButtonName(body["button"].get<std::string>())) {
            error = "unknown gamepad button \"" + body["button"].get<std::string>() + "\" (" +
                    joined(engine::Input::gamepadButtonNames()) + ")";
            return false;
        }
    } else if (body.contains("axis")) {
        if (!body["axis"].is_string() || !engine::Input::isGamepadAxisName(body["axis"].get<std::string>())) {
            error = "unknown gamepad axis " + body["axis"].dump() + " (" + joined(engine::Input::gamepadAxisNames()) + ")";
            return false;
        }
        const bool trigger = engine::Input::isGamepadTriggerName(body["axis"].get<std::string>());
        const engine::Json& v = body["value"];
        // A trigger starts at 0 and a stick at -1, so -0.5 passes for a stick and is refused for a
        // trigger.
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() > 1 || v.get<double>() < (trigger ? 0 : -1)) {
            error = std::string("\"value\" of ") + body["axis"].get<std::string>() + " is a number from " +
                    (trigger ? "0" : "-1") + " to 1";
            return false;
        }
    } else if (body.contains("connect")) {
        if (!body["connect"].is_string() || body["connect"].get<std::string>().empty()) {
            error = "\"connect\" gives the pad's name";
            return false;
        }
    } else if (body["disconnect"] != true) {
        // Both false and 1 end up here, since the value has to be the JSON boolean true.
        error = "expected {\"disconnect\": true}";
        return false;
    }
    return true;
}

void play(const engine::Json& body, engine::Input& input, engine::Device& device) {
    const int pad = padOf(body);
    if (body.contains("button")) {
        input.setGamepadButton(pad, body["button"].get<std::string>(), body["down"].get<bool>());
    } else if (body.contains("axis")) {
        input.setGamepadAxis(pad, body["axis"].get<std::string>(), body["value"].get<float>());
    } else if (body.contains("connect")) {
        input.connectGamepad(pad, body["connect"].get<std::string>());
        refreshJoystickNames(input, device);
    } else {
        // Only a disconnect is left, because check let exactly one action through.
        input.disconnectGamepad(pad);
        refreshJoystickNames(input, device);
    }
}

}  // namespace kestrava::gamepad_lines
