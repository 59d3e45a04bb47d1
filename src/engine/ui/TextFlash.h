// Makes a counter on the screen catch the eye: flashes the text on its object (a canvas Text, a 3D
// TextMesh, or both) towards `color` and back, `pulses` times over `duration` seconds of game time,
// when Flash() is called or when the cue it answers is raised (TextFlash::raise). The HUD's missile
// and armour counters answer the pickups' cues.
//
// The flash starts from the text's colour at that moment and ends on it; a colour that the game
// changes meanwhile becomes the one the flash returns to.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace engine {

class World;

class TextFlash : public Component {
public:
    std::string cue;                 // the cue it answers; empty: only Flash()
    Vec4 color{1, 1, 1, 1};          // the text's colour at the height of a pulse
    float duration = 0.9f;           // seconds of game time
    int pulses = 3;

    // --- run-time state
    float timeLeft = 0;              // seconds of the flash still to run; 0 when not flashing

    void Flash();                    // starts the flash again from its beginning
    void lateUpdate() override;
    void onDisable() override;       // a hidden counter comes back in its own colour

    // Flashes every active, enabled TextFlash of the world that answers `cue`; how many did.
    static int raise(World& world, const std::string& cue);

private:
    bool readColor(Vec4& out) const;
    void writeColor(const Vec4& c);
    Vec4 base_{1, 1, 1, 1};          // the colour the flash returns to
    Vec4 written_{1, 1, 1, 1};       // what the flash wrote last
};

KESTRAVA_COMPONENT(TextFlash, fields(cue, color, duration, pulses), state(timeLeft), methods(Flash))

}  // namespace engine
