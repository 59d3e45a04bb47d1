// Input scripts: JSON Lines, each with a "frame", acted on at the start of that frame (frames count
// from 0). Every line is read and checked when the script is loaded; names that only a running game
// can answer (objects, templates, methods of an object) are checked when the line's frame comes.
//
//   {"frame": F, "key": "Space", "down": true}
//   {"frame": F, "mouse": {"x": X, "y": Y, "button": "left", "down": true}}      (pixels, bottom-left)
//   {"frame": F, "touch": {"id": 0, "phase": "began", "x": X, "y": Y}}
//   {"frame": F, "gamepad": {"button": "a", "down": true}}           also axis, connect, disconnect
//                                                                     (app/GamepadLines.h)
//   {"frame": F, "tap": NAME}                          press this frame, release the next
//   {"frame": F, "send": {"object": NAME, "message": METHOD, "arg": VALUE}}
//   {"frame": F, "call": "Class::Method", "arg": VALUE}
//   {"frame": F, "set": {"watch": SPEC, "value": VALUE}}
//   {"frame": F, "spawn": {"template": NAME, "position": [x, y, z], "euler": [x, y, z], "name": NAME}}
//
// A bad line stops the run with exit code 2 and "LABEL:LINE: what".
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Watch.h"
#include "engine/core/Json.h"
#include "engine/input/Input.h"

namespace engine {
class World;
class GameObject;
}

namespace kestrava {

// A script line that cannot be acted on; the message is "LABEL:LINE: what".
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The latest frame a line may name, and the highest finger id a touch may use.
constexpr long kMaxFrame = std::numeric_limits<long>::max() / 2;
constexpr std::uint64_t kMaxFingerId = 1000;

struct ScriptLine {
    enum class Kind { Key, Mouse, Touch, Gamepad, Tap, Send, Call, Set, Spawn };
    int line = 0;                      // 1-based line number in the file
    long frame = 0;
    Kind kind = Kind::Key;
    engine::Json body;                 // the line's payload (the value of its kind key)
    engine::Json arg;                  // call: the argument (null when none)
    bool hasArg = false;
    // Checked while loading:
    engine::KeyCode key = engine::KeyCode::None;
    bool down = false;
    WatchPath watch;                   // set
    const engine::StaticMethodInfo* staticMethod = nullptr;   // call
};

class InputScript {
public:
    // The longest line a script may hold; a longer one is refused without being read whole.
    static constexpr std::size_t kMaxLineBytes = 65536;

    // Reads every line; false with "LABEL:LINE: what" on the first bad one. Blank lines are skipped.
    bool parse(const std::string& text, const std::string& label, std::string& error);
    bool load(const std::string& path, std::string& error);

    const std::vector<ScriptLine>& lines() const { return lines_; }   // by frame, then by line
    const std::string& label() const { return label_; }

    // Reads one line of script text into out (number is its line number); false with the reason.
    static bool readLine(const std::string& text, int number, ScriptLine& out, std::string& error);

private:
    bool read(std::istream& in, const std::string& label, std::string& error);
    std::vector<ScriptLine> lines_;
    std::string label_;
};

// Plays a script into the world's input at the start of each frame (the world's input source when
// headless). Lines that touch the game (tap, send, call, set, spawn) act through the registry.
class ScriptedInput : public engine::InputSource {
public:
    using Emit = std::function<void(const engine::Json& line)>;
    ScriptedInput(InputScript script, engine::World& world, Emit emit);

    // Throws ScriptError for a line that cannot be acted on.
    void poll(engine::Input& input, long frame) override;

    // Acts on one line now, as poll does when its frame comes (random play's lines); ScriptError when
    // it cannot be acted on.
    void play(engine::Input& input, const ScriptLine& line, long frame) { act(input, line, frame); }

    // The name a "spawn" line gives its copy, read by the runner's before-awake hook while the copy is
    // being made (empty otherwise).
    const std::string& spawnName() const { return spawnName_; }

    // The screen point a tap on this object presses (cameras of the current world); false with the reason.
    static bool tapPoint(engine::GameObject& object, engine::Vec2& point, std::string& error);

private:
    [[noreturn]] void fail(const ScriptLine& line, const std::string& what) const;
    void act(engine::Input& input, const ScriptLine& line, long frame);
    void tap(engine::Input& input, const ScriptLine& line);
    void send(const ScriptLine& line, long frame);
    void call(const ScriptLine& line, long frame);
    void spawn(const ScriptLine& line);

    InputScript script_;
    engine::World& world_;
    Emit emit_;
    std::size_t next_ = 0;
    std::string spawnName_;
    struct Release {
        bool touch = false;
        int fingerId = 0;
        engine::Vec2 point{0, 0};
    };
    std::vector<Release> releases_;   // taps pressed last frame
};

}  // namespace kestrava
