/*
 * Moves, spins, scales and fades an object with age, then destroys it; start records every
 * renderer in its subtree with its tint alpha, which each later fade is computed from.
 */
#include "engine/render/EffectPuff.h"

#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

KESTRAVA_REGISTER(EffectPuff)

void EffectPuff::start() {
    std::function<void(GameObject&)> gather = [&](GameObject& o) {
        for (MeshRenderer* r : o.getComponents<MeshRenderer>()) {
            renderers_.emplace_back(r);
            startAlpha_.push_back(r->tint.w);
        }
        for (Transform* child : o.transform().children()) gather(child->gameObject());
    };
    gather(gameObject());
    age = 0;
    apply(0);
}

void EffectPuff::update() {
    float dt = Time::deltaTime();
    age += dt;
    if (rise != 0) transform().setPosition(transform().position() + Vec3{0, rise * dt, 0});
    if (spin != 0) transform().rotate({0, spin * dt, 0}, Space::Self);
    // A lifetime of zero or less gives t = 1, so the first update ends the effect.
    float t = lifetime > 0 ? age / lifetime : 1.0f;
    apply(t < 1 ? t : 1);
    if (t >= 1) world().destroy(&gameObject());
}

void EffectPuff::apply(float t) {
    float s = startScale + (endScale - startScale) * t;
    transform().setLocalScale({s, s, s});
    // Fading from the recorded alpha, not the current one, keeps calls from compounding: 0.8 at t
    // = 0.25 gives 0.6.
    for (std::size_t i = 0; i < renderers_.size(); ++i)
        if (MeshRenderer* r = renderers_[i].get()) r->tint.w = startAlpha_[i] * (1 - t);
}

}  // namespace engine
