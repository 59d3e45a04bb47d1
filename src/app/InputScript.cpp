// Input scripts: reading and checking the lines, then playing them frame by frame.
//
// Sections: reading · playing · taps · messages, calls, sets and copies
#include "app/InputScript.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "app/GamepadLines.h"
#include "engine/core/DataName.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Device.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"

namespace kestrava {
namespace {

using engine::Json;
using engine::excerpt;

// A screen position, a world position or an angle: a finite number that fits a float.
bool isNumber(const Json& j) {
    // A magnitude above about 3.4e38 fails, so 1e39 is refused here instead of overflowing when
    // act or vec3Of reads the value as a float.
    return j.is_number() && std::fabs(j.get<double>()) <= static_cast<double>(std::numeric_limits<float>::max());
}

bool isVec3(const Json& j) {
    if (!j.is_array() || j.size() != 3) return false;
    for (const auto& v : j)
        if (!isNumber(v)) return false;
    return true;
}

// A whole number from 0 to max.
bool isCount(const Json& j, std::uint64_t max) {
    // Unsigned values are compared as they are, since one above the long long range would turn
    // negative if read as signed. A value written 3.0 is stored as floating point and fails both
    // tests.
    if (j.is_number_unsigned()) return j.get<std::uint64_t>() <= max;
    return j.is_number_integer() && j.get<long long>() >= 0 && static_cast<std::uint64_t>(j.get<long long>()) <= max;
}

// Every key of `object` must be one of `allowed`; the first stranger is named.
bool onlyKeys(const Json& object, std::initializer_list<const char*> allowed, std::string& stranger) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool ok = false;
        for (const char* a : allowed) ok = ok || it.key() == a;
        if (!ok) {
            stranger = it.key();
            return false;
        }
    }
    return true;
}

int mouseButton(const std::string& name) {
    if (name == "left") return 0;
    if (name == "right") return 1;
    if (name == "middle") return 2;
    return -1;
}

bool touchPhase(const std::string& name, engine::TouchPhase& out) {
    static const std::pair<const char*, engine::TouchPhase> kPhases[] = {
        {"began", engine::TouchPhase::Began}, {"moved", engine::TouchPhase::Moved},
        {"stationary", engine::TouchPhase::Stationary}, {"ended", engine::TouchPhase::Ended},
        {"canceled", engine::TouchPhase::Canceled},
    };
    for (const auto& [n, p] : kPhases)
        if (name == n) { out = p; return true; }
    return false;
}

// Anything but an array gives the zero vector, which is how spawn gets its default for a missing
// position or euler. An array must have passed isVec3, because its three elements are read without
// a test.
engine::Vec3 vec3Of(const Json& j) {
    return j.is_array() ? engine::Vec3{j[0].get<float>(), j[1].get<float>(), j[2].get<float>()} : engine::Vec3{0, 0, 0};
}

// The object a script line names: the first active one, else the first at all.
engine::GameObject* findObject(engine::World& world, const std::string& name) {
    // A name with a slash is looked up as a path only; when that finds nothing, the two lookups by
    // plain name are not tried.
    if (name.find('/') != std::string::npos) return world.findPath(name);
    if (engine::GameObject* o = world.find(name)) return o;
    return world.findAny(name);
}

// A name from the script, quoted in a message.
std::string inQuotes(const std::string& name) { return "'" + excerpt(name) + "'"; }

// ---------------------------------------------------------------- one parser per kind of line
//
// Each reads the value of its kind's key (body) and, for key and call lines, the line's own "down" or
// "arg"; false with the reason.

bool refuse(std::string& error, std::string what) {
    error = std::move(what);
    return false;
}

// The parsed key goes into line.key, so playing does not parse the name again. "down" is read from
// the whole line j because body is just the key's name.
bool parseKeyLine(const Json& j, const Json& body, ScriptLine& line, std::string& error) {
    if (!body.is_string() || !engine::Input::parseKey(body.get<std::string>(), line.key))
        return refuse(error, "unknown key name " + excerpt(body.dump()) + " (Space, Left, Right, Up, Down, Escape, Return, A..Z, 0..9, ...)");
    if (!j.contains("down") || !j["down"].is_boolean()) return refuse(error, "a key line needs \"down\": true or false");
    line.down = j["down"].get<bool>();
    return true;
}

// Stores nothing in the line: act reads the position and button from the body again, without
// testing types, so whatever is let through here must be readable there.
bool parseMouseLine(const Json&, const Json& body, ScriptLine&, std::string& error) {
    std::string stranger;
    if (!body.is_object()) return refuse(error, "expected {\"x\", \"y\", \"button\", \"down\"}");
    if (!onlyKeys(body, {"x", "y", "button", "down"}, stranger))
        return refuse(error, "unknown mouse key \"" + excerpt(stranger) + "\" (x, y, button, down)");
    if (body.contains("x") != body.contains("y") || (body.contains("x") && (!isNumber(body["x"]) || !isNumber(body["y"]))))
        return refuse(error, "a mouse position is \"x\" and \"y\", both numbers (pixels from the bottom-left corner)");
    if (body.contains("button") != body.contains("down")) return refuse(error, "a mouse press has both \"button\" and \"down\"");
    if (body.contains("button") &&
        (!body["button"].is_string() || mouseButton(body["button"].get<std::string>()) < 0 || !body["down"].is_boolean()))
        return refuse(error, "\"button\" is left, right or middle and \"down\" true or false");
    // An empty object passes the pair tests above, as both keys of each pair are equally absent,
    // so it needs a refusal of its own.
    if (body.empty()) return refuse(error, "a mouse line moves (x, y), presses (button, down) or both");
    return true;
}

bool parseTouchLine(const Json&, const Json& body, ScriptLine&, std::string& error) {
    std::string stranger;
    engine::TouchPhase phase;
    if (!body.is_object()) return refuse(error, "expected {\"id\", \"phase\", \"x\", \"y\"}");
    if (!onlyKeys(body, {"id", "phase", "x", "y"}, stranger))
        return refuse(error, "unknown touch key \"" + excerpt(stranger) + "\" (id, phase, x, y)");
    if (!body.contains("id") || !isCount(body["id"], kMaxFingerId))
        return refuse(error, "a touch needs \"id\", a finger number from 0 to " + std::to_string(kMaxFingerId));
    if (!body.contains("phase") || !body["phase"].is_string() || !touchPhase(body["phase"].get<std::string>(), phase))
        return refuse(error, "a touch needs \"phase\": began, moved, stationary, ended or canceled");
    if (!body.contains("x") || !body.contains("y") || !isNumber(body["x"]) || !isNumber(body["y"]))
        return refuse(error, "a touch needs \"x\" and \"y\" (pixels from the bottom-left corner)");
    return true;
}

// Buttons, sticks and triggers, plugging pads in and out: app/GamepadLines.h.
bool parseGamepadLine(const Json&, const Json& body, ScriptLine&, std::string& error) {
    return gamepad_lines::check(body, error);
}

// Only the form is checked. Whether the object exists depends on the world at the line's frame, so
// tap looks it up then.
bool parseTapLine(const Json&, const Json& body, ScriptLine&, std::string& error) {
    if (!body.is_string() || body.get<std::string>().empty()) return refuse(error, "\"tap\" names an object");
    return true;
}

// The object and its method are looked up by send when the line plays, since they depend on the
// world at that frame; call lines are resolved while reading.
bool parseSendLine(const Json&, const Json& body, ScriptLine&, std::string& error) {
    std::string stranger;
    if (!body.is_object() || !onlyKeys(body, {"object", "message", "arg"}, stranger) || !body.contains("object") ||
        !body["object"].is_string() || !body.contains("message") || !body["message"].is_string())
        return refuse(error, "expected {\"object\": NAME, \"message\": METHOD, \"arg\": VALUE (optional)}");
    return true;
}

bool parseCallLine(const Json& j, const Json& body, ScriptLine& line, std::string& error) {
    std::string target = body.is_string() ? body.get<std::string>() : "";
    std::size_t colons = target.find("::");
    if (colons == std::string::npos) return refuse(error, "\"call\" names a static operation as \"Class::Method\"");
    // The split is at the first "::", so "Game::Reset" gives class Game and method Reset, while
    // "A::B::C" gives class A and method "B::C".
    std::string cls = target.substr(0, colons), method = target.substr(colons + 2);
    const engine::TypeInfo* type = engine::registry::find(cls);
    if (!type) return refuse(error, "unknown class " + inQuotes(cls));
    line.staticMethod = type->findStaticMethod(method);
    if (!line.staticMethod) {
        std::string names;
        for (const auto& s : type->staticMethods) names += (names.empty() ? "" : ", ") + s.name;
        return refuse(error, cls + " has no static operation " + inQuotes(method) + (names.empty() ? " (it has none)" : " (it has: " + names + ")"));
    }
    // Presence counts, not the value: "arg": null is still an argument. The two tests below make
    // sure that the form call will invoke, call1 with an argument or call0 without, is there.
    line.hasArg = j.contains("arg");
    if (line.hasArg) line.arg = j["arg"];
    if (line.hasArg && !line.staticMethod->call1) return refuse(error, target + " takes no argument");
    if (!line.hasArg && !line.staticMethod->call0) return refuse(error, target + " needs an argument (\"arg\")");
    return true;
}

bool parseSetLine(const Json&, const Json& body, ScriptLine& line, std::string& error) {
    std::string stranger;
    if (!body.is_object() || !onlyKeys(body, {"watch", "value"}, stranger) || !body.contains("watch") || !body["watch"].is_string() ||
        !body.contains("value"))
        return refuse(error, "expected {\"watch\": SPEC, \"value\": VALUE}");
    if (!WatchPath::parse(body["watch"].get<std::string>(), line.watch, error)) return false;
    if (line.watch.readOnly()) return refuse(error, inQuotes(line.watch.text()) + " is a count and cannot be set");
    return true;
}

bool parseSpawnLine(const Json&, const Json& body, ScriptLine&, std::string& error) {
    std::string stranger;
    if (!body.is_object())
        return refuse(error, "expected {\"template\": NAME, \"position\": [x, y, z], \"euler\": [x, y, z], \"name\": NAME}");
    if (!onlyKeys(body, {"template", "position", "euler", "name"}, stranger))
        return refuse(error, "unknown spawn key \"" + excerpt(stranger) + "\" (template, position, euler, name)");
    if (!body.contains("template") || !body["template"].is_string() || body["template"].get<std::string>().empty())
        return refuse(error, "a spawn names its \"template\"");
    // spawn puts this name into a file path, so its form is checked before the line is accepted.
    if (!engine::checkDataName(body["template"].get<std::string>(), engine::NameForm::Plain, "template", error)) return false;
    for (const char* v : {"position", "euler"})
        if (body.contains(v) && !isVec3(body[v])) return refuse(error, std::string("\"") + v + "\" is [x, y, z], numbers within float range");
    if (body.contains("name") && (!body["name"].is_string() || body["name"].get<std::string>().empty()))
        return refuse(error, "\"name\" is the copy's name (a string)");
    return true;
}

struct KindParser {
    const char* key;
    ScriptLine::Kind kind;
    bool (*parse)(const Json& line, const Json& body, ScriptLine& out, std::string& error);
};

// A new kind needs a row here and a case in act. The error messages list the kinds in this order.
const KindParser kKindParsers[] = {
    {"key", ScriptLine::Kind::Key, parseKeyLine},          {"mouse", ScriptLine::Kind::Mouse, parseMouseLine},
    {"touch", ScriptLine::Kind::Touch, parseTouchLine},    {"gamepad", ScriptLine::Kind::Gamepad, parseGamepadLine},
    {"tap", ScriptLine::Kind::Tap, parseTapLine},          {"send", ScriptLine::Kind::Send, parseSendLine},
    {"call", ScriptLine::Kind::Call, parseCallLine},       {"set", ScriptLine::Kind::Set, parseSetLine},
    {"spawn", ScriptLine::Kind::Spawn, parseSpawnLine},
};

const KindParser* kindParser(const std::string& key) {
    for (const KindParser& k : kKindParsers)
        if (key == k.key) return &k;
    return nullptr;
}

std::string kindNames() {
    std::string names;
    for (const KindParser& k : kKindParsers) names += (names.empty() ? "" : ", ") + std::string(k.key);
    return names;
}

// One line of at most max bytes, without its '\n'; false at the end of the input. tooLong says the
// line goes on past max (the rest of it is not read, so a huge line costs no memory).
bool readBoundedLine(std::streambuf& in, std::string& line, std::size_t max, bool& tooLong) {
    // The length is tested before each byte is added: with max 3, "abc" comes back whole, and
    // "abcd" sets tooLong on reaching the d. A '\r' counts towards max, since read strips it
    // later.
    line.clear();
    tooLong = false;
    int c = in.sbumpc();
    // Only an end met before the first byte is the end of the input. An empty line returns true
    // with an empty string, and a last line without '\n' is still returned.
    if (c == std::char_traits<char>::eof()) return false;
    while (c != std::char_traits<char>::eof() && c != '\n') {
        if (line.size() == max) {
            tooLong = true;
            return true;
        }
        line.push_back(static_cast<char>(c));
        c = in.sbumpc();
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- reading

bool InputScript::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read the input script";
        return false;
    }
    return read(in, path, error);
}

bool InputScript::parse(const std::string& text, const std::string& label, std::string& error) {
    std::istringstream in(text);
    return read(in, label, error);
}

bool InputScript::read(std::istream& in, const std::string& label, std::string& error) {
    // Loading again replaces the earlier script. After a failure lines_ holds the lines before the
    // bad one, not yet sorted.
    label_ = label;
    lines_.clear();
    std::string line;
    bool tooLong = false;
    int number = 0;
    while (readBoundedLine(*in.rdbuf(), line, kMaxLineBytes, tooLong)) {
        // Counted before the blank-line test, so blank lines count too and the number matches the
        // one an editor shows.
        ++number;
        if (tooLong) {
            error = label + ":" + std::to_string(number) + ": the line is longer than " + std::to_string(kMaxLineBytes) +
                    " bytes (the most a script line may hold)";
            // Reading cannot go on with the next line: the rest of this one is still in the stream
            // and would be taken for a line of its own.
            return false;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        ScriptLine parsed;
        if (!readLine(line, number, parsed, error)) {
            error = label + ":" + std::to_string(number) + ": " + error;
            return false;
        }
        lines_.push_back(std::move(parsed));
    }
    // poll walks the lines once, forwards, so they must be in frame order, though the file need
    // not be. The sort has to be stable: a key's down and up on the same frame must play in the
    // order they were written.
    std::stable_sort(lines_.begin(), lines_.end(), [](const ScriptLine& a, const ScriptLine& b) { return a.frame < b.frame; });
    return true;
}

bool InputScript::readLine(const std::string& text, int number, ScriptLine& line, std::string& error) {
    Json j;
    engine::JsonParseError parseError;
    if (!engine::parseJson(text, j, parseError)) return refuse(error, parseError.describeInLine());
    if (!j.is_object()) return refuse(error, "expected an object such as {\"frame\": 0, \"key\": \"Space\", \"down\": true}");
    line = ScriptLine();
    line.line = number;
    if (!j.contains("frame") || !isCount(j["frame"], static_cast<std::uint64_t>(kMaxFrame)))
        return refuse(error, "\"frame\" must be a whole number from 0 to " + std::to_string(kMaxFrame));
    line.frame = j["frame"].get<long>();

    const KindParser* kind = nullptr;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        // "down" and "arg" are not actions. They are passed over here and judged after the loop,
        // once the kind they accompany is known.
        if (k == "frame" || k == "comment" || k == "down" || k == "arg") continue;
        const KindParser* p = kindParser(k);
        if (!p) return refuse(error, "unknown key \"" + excerpt(k) + "\" (a line has a frame and one of: " + kindNames() + ")");
        if (kind) return refuse(error, "one action per line (found \"" + std::string(kind->key) + "\" and \"" + k + "\")");
        kind = p;
    }
    if (!kind) return refuse(error, "no action (one of: " + kindNames() + ")");
    // Catches {"frame": 1, "mouse": {"button": "left"}, "down": true}, where "down" stands beside
    // the object; only a key line has it there.
    if (j.contains("down") && kind->kind != ScriptLine::Kind::Key)
        return refuse(error, "\"down\" belongs inside the " + std::string(kind->key) + " object");
    if (j.contains("arg") && kind->kind != ScriptLine::Kind::Call)
        return refuse(error, kind->kind == ScriptLine::Kind::Send ? "a send's \"arg\" goes inside the send object" : "\"arg\" belongs to call lines");
    line.kind = kind->kind;
    line.body = j[kind->key];
    // The parser gets line.body and, through line, the object that owns it, so it must not assign
    // line.body while it still reads body.
    return kind->parse(j, line.body, line, error);
}

// ---------------------------------------------------------------- playing

ScriptedInput::ScriptedInput(InputScript script, engine::World& world, Emit emit)
    : script_(std::move(script)), world_(world), emit_(std::move(emit)) {}

// Throws and so never returns, which is why callers can use a pointer right after a null test that
// ends in fail. The message has the same label, line number and reason as the errors from read.
void ScriptedInput::fail(const ScriptLine& line, const std::string& what) const {
    throw ScriptError(script_.label() + ":" + std::to_string(line.line) + ": " + what);
}

void ScriptedInput::poll(engine::Input& input, long frame) {
    // Taps pressed last frame let go now.
    for (const Release& r : releases_) {
        // A touch is let go at the point where it was pressed; a mouse tap only releases the
        // button and leaves the pointer where it is.
        if (r.touch) input.endTouch(r.fingerId, r.point);
        else input.setMouseButton(0, false);
    }
    // Emptied before the lines play, because a tap among them queues a release that has to wait
    // for the next poll.
    releases_.clear();

    // next_ only moves forwards, so frame must not go down between calls. A line whose frame was
    // passed over is dropped: if poll goes from 10 to 12, the lines of 11 are skipped and not
    // played late.
    const auto& lines = script_.lines();
    while (next_ < lines.size() && lines[next_].frame < frame) ++next_;
    while (next_ < lines.size() && lines[next_].frame == frame) {
        act(input, lines[next_], frame);
        ++next_;
    }
}

// Reads bodies without testing types, relying on the parsers having refused bad lines. What
// depends on the world, such as an unknown object, is found only now and goes through fail.
void ScriptedInput::act(engine::Input& input, const ScriptLine& line, long frame) {
    const Json& b = line.body;
    switch (line.kind) {
        case ScriptLine::Kind::Key: input.setKey(line.key, line.down); break;
        case ScriptLine::Kind::Mouse:
            // The position goes first, so a line with both presses the button at its new position.
            if (b.contains("x")) input.setMousePosition({b["x"].get<float>(), b["y"].get<float>()});
            if (b.contains("button")) input.setMouseButton(mouseButton(b["button"].get<std::string>()), b["down"].get<bool>());
            break;
        case ScriptLine::Kind::Touch: {
            int id = b["id"].get<int>();
            engine::Vec2 p{b["x"].get<float>(), b["y"].get<float>()};
            engine::TouchPhase phase = engine::TouchPhase::Began;
            touchPhase(b["phase"].get<std::string>(), phase);
            switch (phase) {
                case engine::TouchPhase::Began: input.beginTouch(id, p); break;
                case engine::TouchPhase::Moved: input.moveTouch(id, p); break;
                case engine::TouchPhase::Stationary: input.setTouch(engine::Touch{id, p, {0, 0}, engine::TouchPhase::Stationary}); break;
                case engine::TouchPhase::Ended: input.endTouch(id, p); break;
                case engine::TouchPhase::Canceled: input.endTouch(id, p, true); break;
            }
            break;
        }
        case ScriptLine::Kind::Gamepad: gamepad_lines::play(b, input, world_.device()); break;
        case ScriptLine::Kind::Tap: tap(input, line); break;
        case ScriptLine::Kind::Send: send(line, frame); break;
        case ScriptLine::Kind::Call: call(line, frame); break;
        case ScriptLine::Kind::Set: {
            std::string error;
            if (!line.watch.write(world_, b["value"], error)) fail(line, error);
            break;
        }
        case ScriptLine::Kind::Spawn: spawn(line); break;
    }
}

// ---------------------------------------------------------------- taps

bool ScriptedInput::tapPoint(engine::GameObject& object, engine::Vec2& point, std::string& error) {
    // An object on a canvas is tapped at the middle of its screen rectangle. One without a
    // RectTransform, or whose RectTransform has no canvas, goes on to the camera projection.
    if (auto* rect = object.getComponent<engine::RectTransform>(); rect && rect->canvas()) {
        point = rect->screenRect().center();
        return true;
    }
    // The topmost camera (highest depth) that draws the object's layer.
    engine::Camera* camera = nullptr;
    // There is no break, because a later match has a higher depth and must win. The layer is
    // limited to 0..31 since a larger shift is undefined. With a mask of binary 101, layer 2 gives
    // 1 and is drawn, while layer 1 gives 0 and is not.
    for (engine::Camera* c : engine::Camera::allCameras())   // by depth, lowest first
        if (object.layer >= 0 && object.layer < 32 && ((static_cast<unsigned>(c->cullingMask) >> object.layer) & 1u)) camera = c;
    if (!camera) {
        error = "no camera draws layer " + std::to_string(object.layer) + " of '" + object.name + "'";
        return false;
    }
    engine::Vec3 s = camera->worldToScreenPoint(object.transform().position());
    // Written as a negation so that a NaN depth is refused too, along with zero.
    if (!(s.z > 0)) {
        error = "'" + object.name + "' is behind the camera '" + camera->gameObject().name + "'";
        return false;
    }
    point = {s.x, s.y};
    return true;
}

// Presses at the object's point now and queues the release for the next poll, so the press lasts
// from one poll to the next.
void ScriptedInput::tap(engine::Input& input, const ScriptLine& line) {
    std::string name = line.body.get<std::string>();
    engine::GameObject* object = findObject(world_, name);
    if (!object) fail(line, "unknown object " + inQuotes(name));
    // An inactive object is an error for a tap, whereas send only logs a warning and goes on.
    if (!object->activeInHierarchy()) fail(line, inQuotes(name) + " is inactive and cannot be tapped");
    engine::Vec2 point;
    std::string error;
    if (!tapPoint(*object, point, error)) fail(line, error);
    if (world_.device().usesTouchInput()) {
        // Picks the lowest finger number not in use, so a tap does not take over a touch that is
        // already there: with 0, 1 and 3 present it uses 2.
        std::set<int> busy;
        for (const engine::Touch& t : input.touches()) busy.insert(t.fingerId);
        int finger = 0;
        while (busy.count(finger)) ++finger;
        input.beginTouch(finger, point);
        releases_.push_back(Release{true, finger, point});
    } else {
        input.setMousePosition(point);
        input.setMouseButton(0, true);
        releases_.push_back(Release{false, 0, point});
    }
}

// ---------------------------------------------------------------- messages, calls, sets and copies

void ScriptedInput::send(const ScriptLine& line, long frame) {
    const Json& b = line.body;
    std::string name = b["object"].get<std::string>();
    std::string method = b["message"].get<std::string>();
    bool hasArg = b.contains("arg");
    engine::GameObject* object = findObject(world_, name);
    if (!object) fail(line, "unknown object " + inQuotes(name));

    // Receivers are collected before the first is called, and held as Ref because a method may
    // destroy a component that comes later in the list.
    std::vector<engine::Ref<engine::Component>> receivers;
    // Joined over the receivers: the message is accepted when at least one can take it in the
    // given form. If one component has only call0 and another only call1, a send with "arg"
    // reaches just the second.
    bool takesArg = false, takesNone = false;
    // A set, so that the error message lists each method name once, in sorted order.
    std::set<std::string> known;
    for (const auto& c : object->components()) {
        for (const auto& m : c->typeInfo().methods) known.insert(m.name);
        if (const engine::MethodInfo* m = c->typeInfo().findMethod(method)) {
            receivers.emplace_back(c.get());
            takesArg = takesArg || static_cast<bool>(m->call1);
            takesNone = takesNone || static_cast<bool>(m->call0);
        }
    }
    if (receivers.empty()) {
        std::string names;
        for (const auto& n : known) names += (names.empty() ? "" : ", ") + n;
        fail(line, "no component of " + inQuotes(name) + " has a method " + inQuotes(method) +
                       (names.empty() ? " (it has none)" : " (its methods: " + names + ")"));
    }
    if (hasArg && !takesArg) fail(line, excerpt(method) + " takes no argument");
    if (!hasArg && !takesNone) fail(line, excerpt(method) + " needs an argument (\"arg\")");
    // Tested after the method and its argument, so a misspelt message is an error even when the
    // object is inactive.
    if (!object->activeInHierarchy()) {
        engine::log::warning(script_.label() + ":" + std::to_string(line.line) + ": " + inQuotes(name) +
                             " is inactive, so the message " + excerpt(method) + " is not delivered");
        return;
    }
    for (const auto& ref : receivers) {
        engine::Component* c = ref.get();
        if (!c) continue;
        const engine::MethodInfo* m = c->typeInfo().findMethod(method);
        Json result;
        // Turns a JSON conversion error, such as text where the method wants a number, into a
        // script error with the line's number; other exceptions pass through.
        try {
            if (hasArg && m->call1) result = m->call1(*c, b["arg"]);
            else if (!hasArg && m->call0) result = m->call0(*c);
            else continue;
        } catch (const nlohmann::json::exception& e) {
            fail(line, "bad argument for " + excerpt(method) + ": " + excerpt(e.what()));
        }
        // Each receiver that returns a value gets its own record, such as {"frame": 12, "result":
        // {"message": "GetScore", "value": 3}}. A null result emits nothing.
        if (!result.is_null()) emit_(Json{{"frame", frame}, {"result", {{"message", method}, {"value", result}}}});
    }
}

void ScriptedInput::call(const ScriptLine& line, long frame) {
    Json result;
    try {
        // line.staticMethod is set and has the matching form, because parseCallLine refused the
        // line otherwise.
        result = line.hasArg ? line.staticMethod->call1(line.arg) : line.staticMethod->call0();
    } catch (const nlohmann::json::exception& e) {
        fail(line, "bad argument for " + line.body.get<std::string>() + ": " + e.what());
    }
    if (!result.is_null()) emit_(Json{{"frame", frame}, {"result", {{"message", line.body.get<std::string>()}, {"value", result}}}});
}

void ScriptedInput::spawn(const ScriptLine& line) {
    const Json& b = line.body;
    std::string name = b["template"].get<std::string>();
    std::string path = world_.options().dataDir + "/templates/" + name + ".json";   // the name was checked with the line
    // Tested before loading, so a mistyped name is reported with the script's line and not as bad
    // template data.
    if (!std::filesystem::exists(path)) fail(line, "unknown template " + inQuotes(name));
    engine::Template* tpl = world_.loadTemplate(name);   // bad template data: DataError, exit 3
    // A missing key yields null, which vec3Of turns into zeros: the copy then gets the origin as
    // its position, and likewise zero angles.
    engine::Vec3 position = vec3Of(b.value("position", Json()));
    engine::Quat rotation = engine::math::euler(vec3Of(b.value("euler", Json())));
    // The name is held in a member while instantiate runs and cleared afterwards. Without "name"
    // it is empty, and the copy keeps the name it has after instantiate.
    spawnName_ = b.value("name", std::string());
    engine::GameObject* copy = world_.instantiate(*tpl, position, rotation);
    if (copy && !spawnName_.empty()) copy->name = spawnName_;
    spawnName_.clear();
}

}  // namespace kestrava
