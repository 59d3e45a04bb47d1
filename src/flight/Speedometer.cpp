/*
 * Rewrites the speed text each frame from the aircraft's current speed and the scale picked by the
 * stored fighter index.
 */
#include "flight/Speedometer.h"

#include <string>

#include "engine/Registration.h"
#include "engine/Render.h"
#include "flight/FighterController.h"
#include "flight/PlayerPlaneControl.h"

using namespace engine;

KESTRAVA_REGISTER(Speedometer)

void Speedometer::start() { fighterIndex = PlayerPlaneControl::storedFighterIndex(); }

void Speedometer::update() {
    TextMesh* text = textMesh.get();
    FighterController* fc = fighterController.get();
    if (!text || !fc || listOfMaxSpeed.empty()) return;
    // An index outside the list falls back to entry 0, which exists because an empty list has
    // already returned above.
    const std::size_t index =
        fighterIndex >= 0 && fighterIndex < static_cast<int>(listOfMaxSpeed.size()) ? static_cast<std::size_t>(fighterIndex) : 0;
    // Truncated toward zero.
    const long kmh = static_cast<long>(listOfMaxSpeed[index] * fc->speed / 10.0f);
    text->text = "Speed: " + std::to_string(kmh) + " km/h";
}
