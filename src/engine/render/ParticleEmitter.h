// Emits particles into the world's store (Particles.h): a burst when it starts, then `rate` a second
// and `perUnit` for every scene unit its object moves (trails), for `duration` seconds or while its
// object lives. Each particle is born within `radius` of the object, with `velocity` (in the object's
// own axes) plus a random `speed` in a random direction plus `inherit` times the object's own
// velocity, then drifts with `acceleration` and `drag`, grows from its size at birth to `grow` times
// that, and goes from `startColor` to `endColor` (both times the material's colour; a material that
// is additive makes it add light). The particles outlive the emitter.
//
// Each emitter draws from a random stream of its own, seeded from the world's seed and the order in
// which emitters start, so a seed gives the same particles every run and emitters never disturb the
// game's random numbers.
//
// With destroyWhenDone the object removes itself (children and sounds with it) once it emits no more
// and its last particle has run out.
#pragma once

#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/Random.h"
#include "engine/render/Material.h"

namespace engine {

class ParticleEmitter : public Component {
public:
    AssetRef<Material> material;     // colour and blending (additive glows, or covering smoke); optional
    int burst = 0;                   // particles when it starts
    float rate = 0;                  // particles a second while it emits
    float perUnit = 0;               // particles per scene unit its object moves while it emits
    float duration = -1;             // seconds it emits by rate and distance; below 0: while it lives
    Vec2 lifetime{1, 1};             // seconds, least and most
    Vec2 size{1, 1};                 // scene units across at birth, least and most
    float grow = 1;                  // size at the end of a particle's life, times its size at birth
    float radius = 0;                // born within this distance of the object
    Vec3 velocity{0, 0, 0};          // scene units per second at birth, in the object's own axes
    Vec2 speed{0, 0};                // plus this much in a random direction, least and most
    float inherit = 0;               // share of the object's own velocity given to each particle
    Vec3 acceleration{0, 0, 0};      // world units per second squared (smoke rises: +y)
    float drag = 0;                  // per second: a particle's speed falls by e^(-drag t)
    Vec4 startColor{1, 1, 1, 1};     // at birth, times the material's colour
    Vec4 endColor{1, 1, 1, 0};       // at the end of its life
    float fadeIn = 0;                // share of its life a particle takes to fade in
    float stretch = 0;               // drawn long along its motion by this many seconds of travel
    float hardness = 1;              // 1: a soft round puff; higher: a crisper disc
    Vec2 nearFade{0.15f, 0.35f};     // share of the screen's height where it starts and ends fading
    bool destroyWhenDone = false;    // remove the object once it emits no more and its particles are gone

    // --- run-time state
    float age = 0;                   // seconds of game time since it started
    int emitted = 0;                 // particles emitted so far (those the store had room for)

    void start() override;
    void lateUpdate() override;

    // Emits n particles now, at the object's position (also what the burst does).
    void Emit(int n);

private:
    void emitOne(const Vec3& at, const Vec3& objectVelocity, float age);
    bool emitting() const;
    RandomSource random_;
    Vec3 lastPosition_{0, 0, 0};
    float rateCarry_ = 0;            // particles owed by the rate, below one
    float toNext_ = 0;               // scene units still to fly before the next trail particle
    float lastBirth_ = 0;            // age at the last particle's birth
};

KESTRAVA_COMPONENT(ParticleEmitter,
    fields(material, burst, rate, perUnit, duration, lifetime, size, grow, radius, velocity, speed, inherit,
           acceleration, drag, startColor, endColor, fadeIn, stretch, hardness, nearFade, destroyWhenDone),
    state(age, emitted),
    methods(Emit))

}  // namespace engine
