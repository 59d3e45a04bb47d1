/*
 * Pulses the colour of a text on the same object towards a flash colour and back. Flash notes the
 * resting colour and starts the countdown, lateUpdate writes the blend for the time left, and the
 * end of the flash or onDisable restores the resting colour. The last colour written is kept, so
 * that a colour set by other code in between is noticed and becomes the new resting one.
 */
#include "engine/ui/TextFlash.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Ui.h"

namespace engine {

KESTRAVA_REGISTER(TextFlash)

bool TextFlash::readColor(Vec4& out) const {
    if (const Text* t = getComponent<Text>()) {
        out = t->color;
        return true;
    }
    if (const TextMesh* t = getComponent<TextMesh>()) {
        out = t->color;
        return true;
    }
    return false;
}

void TextFlash::writeColor(const Vec4& c) {
    if (Text* t = getComponent<Text>()) t->color = c;
    if (TextMesh* t = getComponent<TextMesh>()) t->color = c;
    written_ = c;
}

void TextFlash::Flash() {
    // Written this way round, the test also turns away NaN; lateUpdate divides by the duration.
    if (!(duration > 0)) return;
    Vec4 now;
    if (!readColor(now)) return;
    if (timeLeft <= 0) base_ = now;   // a flash already running keeps the colour it returns to
    written_ = now;
    timeLeft = duration;
}

void TextFlash::lateUpdate() {
    if (timeLeft <= 0) return;
    Vec4 now;
    if (!readColor(now)) {
        timeLeft = 0;
        return;
    }
    if (now != written_) base_ = now;   // the game set a colour of its own meanwhile
    timeLeft = std::max(0.0f, timeLeft - Time::deltaTime());
    if (timeLeft <= 0) {
        writeColor(base_);
        return;
    }
    // Each pulse rises and falls smoothly: sin^2 over its share of the flash.
    const float progress = 1 - timeLeft / duration;
    // With 2 pulses, a quarter of the way through gives sin(pi / 2) = 1, the full flash colour,
    // and halfway gives 0, the resting one.
    const float s = std::sin(math::kPi * progress * static_cast<float>(std::max(pulses, 1)));
    writeColor(base_ + (color - base_) * (s * s));
}

void TextFlash::onDisable() {
    if (timeLeft <= 0) return;
    timeLeft = 0;
    writeColor(base_);
}

int TextFlash::raise(World& world, const std::string& cue) {
    if (cue.empty()) return 0;
    int count = 0;
    for (GameObject* o : world.objects()) {
        if (!o->activeInHierarchy()) continue;
        for (TextFlash* f : o->getComponents<TextFlash>())
            if (f->enabled() && f->cue == cue) {
                f->Flash();
                ++count;
            }
    }
    return count;
}

}  // namespace engine
