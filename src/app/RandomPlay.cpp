// Random play: choosing each frame's lines, playing them, and watching the transforms.
#include "app/RandomPlay.h"

#include <cmath>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/platform/Device.h"
#include "engine/ui/Ui.h"

namespace kestrava {
namespace {

using engine::Json;

const char* const kKeys[] = {"Space", "Left", "Right", "Up", "Down", "Escape", "Return", "Tab", "Backspace", "LeftShift",
                             "A", "B", "C", "D", "E", "F", "G", "P", "Q", "R", "S", "W", "X", "Z", "0", "1", "2", "9"};
const char* const kPhases[] = {"began", "moved", "stationary", "ended", "canceled"};
const char* const kMouseButtons[] = {"left", "right", "middle"};

InputScript emptyScript() {
    InputScript script;
    std::string unused;
    script.parse("", "random-play", unused);
    return script;
}

bool finite(engine::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(engine::Quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

// A button on the screen: a canvas element that takes presses, or an object whose component is one.
bool isButton(engine::GameObject& o) {
    for (const auto& c : o.components()) {
        const std::string& type = c->typeInfo().name;
        if (type == "Button" || type == "EventTrigger" || type.find("Button") != std::string::npos) return true;
    }
    return false;
}

}  // namespace

RandomPlay::RandomPlay(std::uint64_t seed, engine::World& world, ScriptedInput::Emit emit, std::ostream* record)
    : seed_(seed), state_(seed), world_(world), player_(emptyScript(), world, std::move(emit)), record_(record) {}

std::uint64_t RandomPlay::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Anywhere on the screen, and now and then a little beyond its edges.
double RandomPlay::screenX() {
    double w = world_.device().screenWidth;
    return std::round((static_cast<double>(below(1500)) / 1000.0 - 0.25) * w);
}
double RandomPlay::screenY() {
    double h = world_.device().screenHeight;
    return std::round((static_cast<double>(below(1500)) / 1000.0 - 0.25) * h);
}

void RandomPlay::poll(engine::Input& input, long frame) {
    checkTransforms(frame);
    player_.poll(input, frame);   // lets go of last frame's taps
    ++figures_.frames;
    unsigned roll = static_cast<unsigned>(below(100));
    int count = roll < 45 ? 0 : roll < 80 ? 1 : roll < 95 ? 2 : 4;
    for (int i = 0; i < count; ++i) {
        std::string text = line(frame);
        if (text.empty()) continue;
        ++lineNumber_;
        ++figures_.lines;
        ScriptLine parsed;
        std::string error;
        if (!InputScript::readLine(text, lineNumber_, parsed, error))
            throw std::logic_error("random play made a line the script reader refuses: " + text + ": " + error);
        try {
            player_.play(input, parsed, frame);
        } catch (const ScriptError&) {
            ++figures_.refused;   // refused before it did anything, so the recording leaves it out
            continue;
        }
        if (record_) *record_ << text << '\n';
    }
    if (record_) record_->flush();   // a run that goes down keeps its lines
}

std::string RandomPlay::line(long frame) {
    Json j{{"frame", frame}};
    unsigned kind = static_cast<unsigned>(below(100));
    if (kind < 28) {
        j["key"] = kKeys[below(std::size(kKeys))];
        j["down"] = chance(55);
    } else if (kind < 46) {
        Json m = Json::object();
        if (chance(80)) {
            m["x"] = screenX();
            m["y"] = screenY();
        }
        if (m.empty() || chance(50)) {
            m["button"] = kMouseButtons[below(chance(80) ? 1 : std::size(kMouseButtons))];
            m["down"] = chance(50);
        }
        j["mouse"] = m;
    } else if (kind < 66) {
        j["touch"] = Json{{"id", below(chance(70) ? 2 : 6)}, {"phase", kPhases[below(std::size(kPhases))]}, {"x", screenX()}, {"y", screenY()}};
    } else if (kind < 76) {
        // Buttons mostly; sticks and triggers anywhere in their travel; now and then a pad plugged in or pulled out.
        const auto& names = engine::Input::gamepadButtonNames();
        const auto& axes = engine::Input::gamepadAxisNames();
        unsigned what = static_cast<unsigned>(below(100));
        Json pad;
        if (what < 60) {
            pad = Json{{"button", names[below(names.size())]}, {"down", chance(55)}};
        } else if (what < 94) {
            const std::string& axis = axes[below(axes.size())];
            double travel = static_cast<double>(below(21)) / 10.0 - 1.0;   // -1..1 in tenths
            pad = Json{{"axis", axis}, {"value", engine::Input::isGamepadTriggerName(axis) ? std::fabs(travel) : travel}};
        } else {
            pad = what < 97 ? Json{{"connect", "Random Pad"}} : Json{{"disconnect", true}};
        }
        if (chance(20)) pad["pad"] = below(3);
        j["gamepad"] = pad;
    } else if (kind < 91) {
        return tapLine(frame);
    } else {
        return sendLine(frame);
    }
    return j.dump();
}

std::string RandomPlay::tapLine(long frame) {
    std::vector<engine::GameObject*> buttons;
    for (engine::GameObject* o : world_.objects())
        if (o->activeInHierarchy() && isButton(*o)) buttons.push_back(o);
    while (!buttons.empty()) {
        std::size_t i = below(buttons.size());
        engine::Vec2 point;
        std::string why;
        if (ScriptedInput::tapPoint(*buttons[i], point, why)) {
            ++figures_.taps;
            return Json{{"frame", frame}, {"tap", buttons[i]->name}}.dump();
        }
        buttons.erase(buttons.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return "";
}

std::string RandomPlay::sendLine(long frame) {
    std::vector<engine::GameObject*> receivers;
    for (engine::GameObject* o : world_.objects())
        if (o->activeInHierarchy() && !o->name.empty() && o->name.find('/') == std::string::npos)
            for (const auto& c : o->components())
                if (!c->typeInfo().methods.empty()) {
                    receivers.push_back(o);
                    break;
                }
    if (receivers.empty()) return "";
    engine::GameObject* o = receivers[below(receivers.size())];
    std::vector<const engine::MethodInfo*> methods;
    for (const auto& c : o->components())
        for (const auto& m : c->typeInfo().methods) methods.push_back(&m);
    const engine::MethodInfo* m = methods[below(methods.size())];
    Json send{{"object", o->name}, {"message", m->name}};
    if (!m->call0 || (m->call1 && chance(30))) {
        static const Json kArguments[] = {0, 1, 3, -1, 0.5, true, false, "x", Json::array({1, 2, 3})};
        send["arg"] = kArguments[below(std::size(kArguments))];
    }
    ++figures_.sends;
    return Json{{"frame", frame}, {"send", send}}.dump();
}

void RandomPlay::checkTransforms(long frame) const {
    for (engine::GameObject* o : world_.objects()) {
        const engine::Transform& t = o->transform();
        const char* bad = !finite(t.position()) ? "position" : !finite(t.rotation()) ? "rotation" : !finite(t.localScale()) ? "localScale" : nullptr;
        if (bad)
            throw std::runtime_error("random play (seed " + std::to_string(seed_) + "): at the start of frame " + std::to_string(frame) +
                                     " '" + o->name + "' (id " + std::to_string(o->instanceId()) + ") has a NaN or infinity in Transform." + bad);
    }
}

std::string RandomPlay::summary() const {
    return "random play (seed " + std::to_string(seed_) + "): " + std::to_string(figures_.frames) + " frames, " +
           std::to_string(figures_.lines) + " lines (" + std::to_string(figures_.taps) + " taps, " + std::to_string(figures_.sends) +
           " sends), " + std::to_string(figures_.refused) + " refused";
}

}  // namespace kestrava
