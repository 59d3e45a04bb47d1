// Scripted pilots for balancing runs (--autopilot novice|skilled). A pilot is an input source: each
// frame it looks at the flight as it stands and presses or releases the same keys a player would
// (the arrows to steer, Space for the gun, W for a missile), so it flies the jet through exactly the
// game's own controls and rules.
//
//   novice   holds the gun, flies level (at its starting height, or at kCruiseHeight if that is
//            higher, which keeps it over the rock spires) and turns toward the nearest enemy
//            aircraft ahead of it (within 90 degrees of the nose); with none ahead it flies straight.
//   skilled  does all of that, also points the nose up or down at its target, fires a missile
//            whenever the lock holds a target, breaks into an enemy that sits behind it, and with
//            nothing ahead turns toward the nearest enemy aircraft to hunt it.
//
// Both keep clear of the ground (they climb when terrain comes close ahead or below) so that their
// flights measure the fight. They ignore pickups, ground sites and the communication tower. When
// the jet is down a pilot lets go of every key, and once the end-of-flight menu has stopped the
// game clock it ends the run. A script given with --input plays first each frame; the pilot then
// sets its own keys over it.
#pragma once

#include <memory>
#include <string>

#include "engine/input/Input.h"
#include "engine/math/Math.h"

namespace engine {
class World;
class Transform;
}
class PlayerPlaneControl;

namespace kestrava {

class Autopilot : public engine::InputSource {
public:
    enum class Skill { novice, skilled };
    static bool parseSkill(const std::string& name, Skill& out);
    static const char* skillName(Skill skill);

    // What the pilot holds this frame: turn -1 left / +1 right, pitch -1 nose up / +1 nose down.
    struct Stick {
        int turn = 0;
        int pitch = 0;
        bool gun = false;
        bool missile = false;
        bool operator==(const Stick&) const = default;
    };

    Autopilot(Skill skill, engine::World& world, std::unique_ptr<engine::InputSource> inner = nullptr);

    void poll(engine::Input& input, long frame) override;

    Skill skill() const { return skill_; }
    const Stick& stick() const { return held_; }

    // Tuning of both pilots, in one place.
    static constexpr float kAheadDegrees = 90;       // an enemy this far either side of the nose is ahead
    static constexpr float kBehindDegrees = 110;     // ... and beyond this it is behind
    static constexpr float kEngageRange = 600;       // enemies farther away are not chased
    static constexpr float kBreakRange = 160;        // skilled: an enemy behind and nearer than this is broken into
    static constexpr float kAimDeadband = 2;         // degrees of heading error left alone
    static constexpr float kPitchDeadband = 2;       // degrees of pitch error left alone
    static constexpr float kLevelBand = 6;           // novice: height error tolerated before it corrects
    static constexpr float kMaxAimPitch = 30;        // skilled: steepest climb or dive toward a target
    static constexpr float kGroundLookAhead = 4.5f;  // seconds of flight probed ahead for terrain
    static constexpr float kGroundClearance = 28;    // climb when terrain is nearer than this below
    static constexpr float kBellyClearance = 14;     // ... or would pass nearer than this under the jet ahead
    static constexpr float kCruiseHeight = 80;       // novice: the lowest height it keeps (over the rock spires)
    static constexpr float kLowestHeight = 40;       // never dive below this height
    static constexpr float kCeilingMargin = 12;      // stop climbing this far under the jet's ceiling

private:
    Stick decide(PlayerPlaneControl& player);
    float groundPitch(const engine::Transform& jet, float desiredPitch) const;
    void apply(engine::Input& input, Stick next);
    void releaseAll(engine::Input& input);

    Skill skill_;
    engine::World& world_;
    std::unique_ptr<engine::InputSource> inner_;
    Stick held_;
    bool flying_ = false;          // the pilot has had the jet
    float holdHeight_ = 0;         // novice: the height it keeps
    bool hasHoldHeight_ = false;
    int sceneryMask_ = 0;
};

}  // namespace kestrava
