// Random play: the input of a careless, hostile or broken player, seeded so that a run can be had
// again. Every frame it presses and lets go of keys and gamepad buttons, moves and clicks the mouse,
// puts fingers down, moves and lifts them in any order and off the screen, taps the buttons on the
// screen and sends the objects of the scene the messages they answer to (with and without arguments).
// Its lines are input-script lines played as a script plays them. A line the game refuses (a tap on a
// button that has gone, an argument of the wrong kind) is counted and skipped; the others are what
// --record-input writes, so that the run replays with --input. A transform that holds a NaN or an infinity stops the run as an
// engine fault (exit 1) naming the object.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "app/InputScript.h"

namespace kestrava {

class RandomPlay : public engine::InputSource {
public:
    // record, when given, receives every line played (a script for --input).
    RandomPlay(std::uint64_t seed, engine::World& world, ScriptedInput::Emit emit, std::ostream* record);

    void poll(engine::Input& input, long frame) override;

    struct Figures {
        long frames = 0, lines = 0, refused = 0, taps = 0, sends = 0;
    };
    const Figures& figures() const { return figures_; }
    // "random play (seed 7): 600 frames, 812 lines (40 taps, 31 sends), 3 refused"
    std::string summary() const;

private:
    std::uint64_t next();                       // splitmix64: the same numbers on every platform and library
    std::uint64_t below(std::uint64_t n) { return next() % n; }
    bool chance(unsigned percent) { return below(100) < percent; }
    double screenX();
    double screenY();

    std::string line(long frame);               // the JSON text of one line for this frame
    std::string tapLine(long frame);            // "" when nothing on the screen can be tapped
    std::string sendLine(long frame);           // "" when no active object answers a message
    void checkTransforms(long frame) const;

    std::uint64_t seed_, state_;
    engine::World& world_;
    ScriptedInput player_;
    std::ostream* record_;
    int lineNumber_ = 0;
    Figures figures_;
};

}  // namespace kestrava
