// The input state of one frame and the named-button mapping.
//
// Sections: frame edges · touches · game controllers · named buttons and axes · mapping file · key names
#include "engine/input/Input.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"

namespace engine {

// ---------------------------------------------------------------- frame edges

void Input::beginFrame() {
    // Has to run before the frame's events are fed in. It wipes the press and release edges of the
    // frame before, so a key set earlier would lose its edge. Held keys and held mouse buttons
    // stay as they are.
    pressed_.clear();
    released_.clear();
    for (int i = 0; i < 3; ++i) mouseDown_[i] = mouseUp_[i] = false;

    // A touch reads Ended or Canceled for exactly one frame, then it is gone.
    std::erase_if(touches_, [](const Touch& t) {
        // Goes before the loop below, which rewrites the phase of each touch it meets: an ended
        // touch left in the list would turn Stationary and stay there. A touch with a pending end
        // still reads Began here, so it survives this pass.
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    // Stationary is the starting guess for the frame; a later moveTouch raises it to Moved. A tap
    // that began and ended within frame 1 reads Began in frame 1, takes its stored end phase here
    // in frame 2, and is erased in frame 3.
    for (Touch& t : touches_) {
        auto pending = pendingEnds_.find(t.fingerId);
        t.phase = pending != pendingEnds_.end() ? pending->second : TouchPhase::Stationary;
        t.deltaPosition = Vec2(0, 0);
    }
    pendingEnds_.clear();
}

// Edges come from changes in held_, so a repeated down event for a key already held adds no second
// press, and an up event for a key not held adds no release. A key pressed and let go within one
// frame ends up in both pressed_ and released_ but not in held_.
void Input::setKey(KeyCode k, bool down) {
    if (k == KeyCode::None) return;
    if (down) {
        if (held_.insert(k).second) pressed_.insert(k);
    } else if (held_.erase(k) > 0) {
        released_.insert(k);
    }
}

// Buttons outside 0 to 2 are ignored, which keeps the index inside the arrays. The edge flags
// compare against the old held state, so mouseHeld_ is written last.
void Input::setMouseButton(int b, bool down) {
    if (b < 0 || b > 2) return;
    if (down && !mouseHeld_[b]) mouseDown_[b] = true;
    if (!down && mouseHeld_[b]) mouseUp_[b] = true;
    mouseHeld_[b] = down;
}

// Lets go of everything at once. Keys and mouse buttons go through their setters, so the game
// still sees release edges for whatever was held; pads are simply emptied, as they keep no edges
// here.
void Input::releaseAll() {
    // Iterates over a copy because setKey erases from held_, which would invalidate the iterator
    // of a loop over the set itself.
    for (KeyCode k : std::set<KeyCode>(held_)) setKey(k, false);
    for (int b = 0; b < 3; ++b) setMouseButton(b, false);
    for (Gamepad& pad : gamepads_) {
        pad.held.clear();
        pad.axes.clear();
    }
    for (Touch& t : touches_) {
        // A touch that has already finished keeps its own end phase. The others, including one
        // still in its Began frame, turn Canceled now and leave at the next beginFrame.
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
        t.phase = TouchPhase::Canceled;
        t.deltaPosition = Vec2(0, 0);
    }
    // The touches these ends were meant for now carry a final phase themselves, so nothing is left
    // to deliver.
    pendingEnds_.clear();
}

// ---------------------------------------------------------------- touches

void Input::setTouch(const Touch& t) {
    // Replaces the whole record in its old slot, which keeps at most one touch per finger id. The
    // loops in moveTouch and endTouch rely on that, since they stop at the first match.
    for (Touch& existing : touches_)
        if (existing.fingerId == t.fingerId) { existing = t; return; }
    touches_.push_back(t);
}

void Input::beginTouch(int fingerId, Vec2 position) {
    // If the finger tapped and came down again within one frame, the end of the first tap is still
    // waiting here. Left in place, it would end the new touch at the next beginFrame.
    pendingEnds_.erase(fingerId);
    setTouch(Touch{fingerId, position, Vec2(0, 0), TouchPhase::Began});
}

void Input::moveTouch(int fingerId, Vec2 position) {
    for (Touch& t : touches_) {
        if (t.fingerId != fingerId) continue;
        // A finished touch takes no more movement; it only waits to be erased.
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) return;
        // Adds up because several move events can arrive in one frame, and must come before
        // position is overwritten. Moving x from 10 to 14 and then to 19 gives 4 + 5 = 9 for the
        // frame.
        t.deltaPosition += position - t.position;
        t.position = position;
        // Began outlasts moves in the same frame, so the game can't miss the start of a touch; the
        // movement still shows in deltaPosition.
        if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
        return;
    }
    // A finger we never saw go down (it was on the screen before the window had focus).
    beginTouch(fingerId, position);
}

// An end for an unknown finger is ignored, unlike a move, which starts a touch. A second end for a
// touch that has already finished changes nothing.
void Input::endTouch(int fingerId, Vec2 position, bool canceled) {
    TouchPhase end = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
    for (Touch& t : touches_) {
        if (t.fingerId != fingerId) continue;
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) return;
        t.deltaPosition += position - t.position;
        t.position = position;
        // Ending at once would overwrite Began before the game had seen it, so the end is parked
        // by finger id and beginFrame applies it one frame later.
        if (t.phase == TouchPhase::Began) pendingEnds_[fingerId] = end;
        else t.phase = end;
        return;
    }
}

// ---------------------------------------------------------------- game controllers

Input::Gamepad& Input::gamepad(int pad) {
    // Finds the pad or adds it, so button and axis events work even if they arrive before
    // connectGamepad. The reference points into a vector: use it at once, because adding or
    // removing a pad can invalidate it.
    for (Gamepad& g : gamepads_)
        if (g.id == pad) return g;
    gamepads_.push_back(Gamepad{pad, "", {}, {}});
    return gamepads_.back();
}

void Input::connectGamepad(int pad, const std::string& name) {
    Gamepad& g = gamepad(pad);
    // An empty name leaves the known one in place. Reconnecting a pad already in the list also
    // keeps its held buttons and axis values.
    if (!name.empty()) g.name = name;
}

void Input::disconnectGamepad(int pad) {
    // Held buttons and axis values go with the entry, so nothing stays pressed after the pad is
    // unplugged.
    std::erase_if(gamepads_, [pad](const Gamepad& g) { return g.id == pad; });
}

void Input::setGamepadButton(int pad, const std::string& sdlName, bool down) {
    Gamepad& g = gamepad(pad);
    if (down) g.held.insert(sdlName);
    else g.held.erase(sdlName);
}

void Input::setGamepadAxis(int pad, const std::string& sdlName, float value) {
    // Triggers rest at 0 and run to 1, while sticks run from -1 to 1. A trigger value of -1 is
    // therefore stored as 0, which gamepadAxis reads as rest.
    const float low = isGamepadTriggerName(sdlName) ? 0.0f : -1.0f;
    // A NaN from a broken driver reads as rest rather than spreading into the game.
    gamepad(pad).axes[sdlName] = value == value ? std::clamp(value, low, 1.0f) : 0.0f;
}

bool Input::gamepadButton(const std::string& sdlName) const {
    // Triggers arrive as axis values and not as button events, so they count as pressed past half
    // way: 0.5 is still up, 0.51 is down.
    if (isGamepadTriggerName(sdlName)) return gamepadAxis(sdlName) > 0.5f;
    for (const Gamepad& g : gamepads_)
        if (g.held.count(sdlName)) return true;
    return false;
}

float Input::gamepadAxis(const std::string& sdlName) const {
    float furthest = 0;
    for (const Gamepad& g : gamepads_) {
        auto it = g.axes.find(sdlName);
        if (it != g.axes.end() && std::abs(it->second) > std::abs(furthest)) furthest = it->second;
    }
    return furthest;
}

// ---------------------------------------------------------------- named buttons and axes

namespace {
void warnOnce(std::set<std::string>& warned, const std::string& what, const std::string& name) {
    // The kind is part of the stored key, so a button and an axis with the same name each get
    // their own warning. Game code may ask every frame, and the set keeps the log down to one line
    // per name.
    if (warned.insert(what + name).second)
        log::warning("Input: no " + what + " named \"" + name + "\" in the input mapping (data/input.json)");
}
}  // namespace

// True while any mapped key or pad button is held. An unmapped name reads as not pressed and is
// logged once, so a gap in the mapping doesn't stop the game.
bool Input::getButton(const std::string& name) const {
    auto it = mapping_.find(name);
    if (it == mapping_.end()) {
        warnOnce(warnedButtons_, "button", name);
        return false;
    }
    for (KeyCode k : it->second.keys)
        if (getKey(k)) return true;
    for (const std::string& pad : it->second.gamepadButtons)
        if (gamepadButton(pad)) return true;
    return false;
}

float Input::getAxis(const std::string& name) const {
    auto it = axisMapping_.find(name);
    if (it == axisMapping_.end()) {
        warnOnce(warnedButtons_, "axis", name);
        return 0;
    }
    const AxisMapping& m = it->second;
    auto anyHeld = [this](const std::vector<std::string>& buttons) {
        return std::any_of(buttons.begin(), buttons.end(), [this](const std::string& b) { return gamepadButton(b); });
    };
    const bool toNegative = anyHeld(m.negative), toPositive = anyHeld(m.positive);
    // Held buttons win over the sticks and give a full -1 or 1. With both directions held they
    // cancel out, and the sticks below decide.
    if (toNegative != toPositive) return toPositive ? 1.0f : -1.0f;
    float furthest = 0;
    for (const std::string& axis : m.gamepadAxes) {
        const float raw = gamepadAxis(axis);
        // Past the dead zone the value starts again from 0, so a slight push steers slightly.
        const float past = std::abs(raw) <= m.deadZone ? 0.0f : (std::abs(raw) - m.deadZone) / (1.0f - m.deadZone);
        // With a dead zone of 0.25, a raw -0.4 gives (0.4 - 0.25) / 0.75 = 0.2, stored as -0.2,
        // and a raw 1 still reaches 1. Since past has no sign, it is compared with the size of
        // furthest and gets its sign back only here.
        if (past > std::abs(furthest)) furthest = raw < 0 ? -past : past;
    }
    return furthest;
}

// Doubles as the list of button names the mapping file may use, so a name missing here is reported
// as unknown when the file loads.
const std::vector<std::string>& Input::gamepadButtonNames() {
    // SDL_GameControllerGetStringForButton's names, in SDL's button order.
    static const std::vector<std::string> names = {
        "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder",
        "rightshoulder", "dpup", "dpdown", "dpleft", "dpright", "misc1", "paddle1", "paddle2",
        "paddle3", "paddle4", "touchpad",
    };
    return names;
}

bool Input::isGamepadButtonName(const std::string& name) {
    const auto& names = gamepadButtonNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

const std::vector<std::string>& Input::gamepadAxisNames() {
    // SDL_GameControllerGetStringForAxis's names, in SDL's axis order.
    static const std::vector<std::string> names = {"leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};
    return names;
}

bool Input::isGamepadAxisName(const std::string& name) {
    const auto& names = gamepadAxisNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// These two names are accepted both as axes and as buttons: setGamepadAxis gives them a range from
// 0, and gamepadButton applies a threshold to them.
bool Input::isGamepadTriggerName(const std::string& name) { return name == "lefttrigger" || name == "righttrigger"; }

// ---------------------------------------------------------------- mapping file

namespace {

std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    // The line break goes in front of each line but the first, so the text has none at its end.
    for (const auto& l : lines) out += (out.empty() ? "" : "\n") + l;
    return out;
}

// Reads one list of names at `where`; each name goes through `accept`, which returns false for an unknown one.
template <class Accept>
void readNames(const Json& list, const std::string& where, const char* what, std::vector<std::string>& errors,
               Accept accept) {
    if (!list.is_array()) { errors.push_back(where + ": expected a list of " + what + " names"); return; }
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string at = where + "/" + std::to_string(i);
        // A bad entry is reported and skipped instead of ending the read, so one load lists all
        // the mistakes in the file. The index in the path counts from 0.
        if (!list[i].is_string()) { errors.push_back(at + ": expected a " + std::string(what) + " name"); continue; }
        if (!accept(list[i].get<std::string>())) errors.push_back(at + ": unknown " + what + " \"" + excerpt(list[i].get<std::string>()) + "\"");
    }
}

// One named button: {"keys": [...], "gamepad": [...]}; the pad list takes buttons and triggers.
Input::ButtonMapping readButton(const Json& b, const std::string& where, std::vector<std::string>& errors) {
    Input::ButtonMapping m;
    if (!b.is_object()) { errors.push_back(where + ": expected {\"keys\": [...], \"gamepad\": [...]}"); return m; }
    for (auto f = b.begin(); f != b.end(); ++f) {
        if (f.key() == "keys") {
            readNames(*f, where + "/keys", "key", errors, [&](const std::string& n) {
                KeyCode k;
                // An unknown key returns false before k is used, because parseKey writes it only
                // on success.
                if (!Input::parseKey(n, k)) return false;
                m.keys.push_back(k);
                return true;
            });
        } else if (f.key() == "gamepad") {
            readNames(*f, where + "/gamepad", "gamepad button", errors, [&](const std::string& n) {
                if (!Input::isGamepadButtonName(n) && !Input::isGamepadTriggerName(n)) return false;
                m.gamepadButtons.push_back(n);
                return true;
            });
        } else if (f.key() != "comment") {
            errors.push_back(where + "/" + jsonPointerEscape(f.key()) + ": unknown key (allowed: keys, gamepad, comment)");
        }
    }
    return m;
}

// One named axis: {"gamepad": [axes], "negative": [buttons], "positive": [buttons], "deadZone": 0.25}.
Input::AxisMapping readAxis(const Json& a, const std::string& where, std::vector<std::string>& errors) {
    Input::AxisMapping m;
    if (!a.is_object()) { errors.push_back(where + ": expected {\"gamepad\": [...], \"negative\": [...], \"positive\": [...]}"); return m; }
    // Builds the reader for one direction, so negative and positive share the same name check. The
    // inner lambda writes straight into the vector it was given, which lives in m and outlasts the
    // readNames call.
    auto buttons = [&](std::vector<std::string>& out) {
        return [&out](const std::string& n) {
            if (!Input::isGamepadButtonName(n) && !Input::isGamepadTriggerName(n)) return false;
            out.push_back(n);
            return true;
        };
    };
    for (auto f = a.begin(); f != a.end(); ++f) {
        const std::string at = where + "/" + jsonPointerEscape(f.key());
        if (f.key() == "gamepad") {
            readNames(*f, at, "gamepad axis", errors, [&](const std::string& n) {
                if (!Input::isGamepadAxisName(n)) return false;
                m.gamepadAxes.push_back(n);
                return true;
            });
        } else if (f.key() == "negative") {
            readNames(*f, at, "gamepad button", errors, buttons(m.negative));
        } else if (f.key() == "positive") {
            readNames(*f, at, "gamepad button", errors, buttons(m.positive));
        } else if (f.key() == "deadZone") {
            // The upper limit keeps the divisor 1 - deadZone in getAxis at about 0.05 or more,
            // well away from dividing by zero.
            if (!f->is_number() || f->get<double>() < 0 || f->get<double>() > 0.95)
                errors.push_back(at + ": expected a number from 0 to 0.95 (the share of the axis that reads as rest)");
            else
                m.deadZone = f->get<float>();
        } else if (f.key() != "comment") {
            errors.push_back(at + ": unknown key (allowed: gamepad, negative, positive, deadZone, comment)");
        }
    }
    return m;
}

}  // namespace

// Reads everything into local maps and swaps them in only when there are no errors. On failure it
// returns false, puts one problem per line in error, and leaves the mapping in use as it was.
bool Input::loadButtonMapping(const std::string& path, std::string& error) {
    Json file;
    try {
        file = SceneLoader::readJsonFile(path, path);
    } catch (const DataError& e) {
        error = e.what();
        return false;
    }
    std::vector<std::string> errors;
    std::map<std::string, ButtonMapping> buttons;
    std::map<std::string, AxisMapping> axes;
    if (!file.is_object()) {
        errors.push_back(path + ": expected an object {\"buttons\": {...}, \"axes\": {...}}");
    } else {
        for (auto it = file.begin(); it != file.end(); ++it)
            if (it.key() != "buttons" && it.key() != "axes" && it.key() != "comment")
                errors.push_back(path + ": /" + jsonPointerEscape(it.key()) + ": unknown key (allowed: buttons, axes, comment)");
        if (!file.contains("buttons") || !file["buttons"].is_object())
            errors.push_back(path + ": /buttons: expected an object of named buttons");
        else
            for (auto b = file["buttons"].begin(); b != file["buttons"].end(); ++b)
                buttons[b.key()] = readButton(*b, path + ": /buttons/" + jsonPointerEscape(b.key()), errors);
        // Axes are optional, unlike buttons. A file without them loads, and replaces any earlier
        // axes with an empty map.
        if (file.contains("axes")) {
            if (!file["axes"].is_object())
                errors.push_back(path + ": /axes: expected an object of named axes");
            else
                for (auto a = file["axes"].begin(); a != file["axes"].end(); ++a)
                    axes[a.key()] = readAxis(*a, path + ": /axes/" + jsonPointerEscape(a.key()), errors);
        }
    }
    if (!errors.empty()) {
        error = joinLines(errors);
        return false;
    }
    mapping_ = std::move(buttons);
    axisMapping_ = std::move(axes);
    // A new mapping may lack other names, so each missing one may be logged once more.
    warnedButtons_.clear();
    return true;
}

// ---------------------------------------------------------------- key names

namespace {

// A key may have several rows: parseKey accepts each spelling, while keyName takes the first
// match, so the order of the rows matters. "Enter" parses to Return and is written back as
// "Return".
struct KeyName { const char* name; KeyCode key; };

// The first entry of a key is the name keyName gives back.
const KeyName kKeyNames[] = {
    {"Space", KeyCode::Space},
    {"Left", KeyCode::LeftArrow},        {"LeftArrow", KeyCode::LeftArrow},
    {"Right", KeyCode::RightArrow},      {"RightArrow", KeyCode::RightArrow},
    {"Up", KeyCode::UpArrow},            {"UpArrow", KeyCode::UpArrow},
    {"Down", KeyCode::DownArrow},        {"DownArrow", KeyCode::DownArrow},
    {"Escape", KeyCode::Escape},
    {"Return", KeyCode::Return},         {"Enter", KeyCode::Return},
    {"Backspace", KeyCode::Backspace},
    {"Tab", KeyCode::Tab},
    {"F11", KeyCode::F11},
    {"F12", KeyCode::F12},
    {"LeftShift", KeyCode::LeftShift},
    {"RightShift", KeyCode::RightShift},
    {"LeftControl", KeyCode::LeftControl},
    {"A", KeyCode::A}, {"B", KeyCode::B}, {"C", KeyCode::C}, {"D", KeyCode::D}, {"E", KeyCode::E},
    {"F", KeyCode::F}, {"G", KeyCode::G}, {"H", KeyCode::H}, {"I", KeyCode::I}, {"J", KeyCode::J},
    {"K", KeyCode::K}, {"L", KeyCode::L}, {"M", KeyCode::M}, {"N", KeyCode::N}, {"O", KeyCode::O},
    {"P", KeyCode::P}, {"Q", KeyCode::Q}, {"R", KeyCode::R}, {"S", KeyCode::S}, {"T", KeyCode::T},
    {"U", KeyCode::U}, {"V", KeyCode::V}, {"W", KeyCode::W}, {"X", KeyCode::X}, {"Y", KeyCode::Y},
    {"Z", KeyCode::Z},
    {"0", KeyCode::Alpha0}, {"Alpha0", KeyCode::Alpha0}, {"1", KeyCode::Alpha1}, {"Alpha1", KeyCode::Alpha1},
    {"2", KeyCode::Alpha2}, {"Alpha2", KeyCode::Alpha2}, {"3", KeyCode::Alpha3}, {"Alpha3", KeyCode::Alpha3},
    {"4", KeyCode::Alpha4}, {"Alpha4", KeyCode::Alpha4}, {"5", KeyCode::Alpha5}, {"Alpha5", KeyCode::Alpha5},
    {"6", KeyCode::Alpha6}, {"Alpha6", KeyCode::Alpha6}, {"7", KeyCode::Alpha7}, {"Alpha7", KeyCode::Alpha7},
    {"8", KeyCode::Alpha8}, {"Alpha8", KeyCode::Alpha8}, {"9", KeyCode::Alpha9}, {"Alpha9", KeyCode::Alpha9},
};

// The cast matters because std::tolower is undefined for negative values, which a plain char can
// hold for bytes outside ASCII.
bool sameIgnoringCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    // The loop stops at the end of the shorter text, so both must end here. "F1" against "F11"
    // matches for two characters and is then refused, as b still has a "1" left.
    return i == a.size() && !b[i];
}

}  // namespace

bool Input::parseKey(const std::string& name, KeyCode& out) {
    for (const auto& k : kKeyNames)
        if (sameIgnoringCase(name, k.name)) { out = k.key; return true; }
    // On failure out keeps its old value. "None" has no row, so a mapping file can't name it,
    // although keyName returns it for keys missing from the table.
    return false;
}

const char* Input::keyName(KeyCode k) {
    for (const auto& n : kKeyNames)
        if (n.key == k) return n.name;
    return "None";
}

// Resolves the world on each call and keeps no pointer, so it follows a change of the current
// world.
Input& Input::current() { return World::current().input(); }

}  // namespace engine
