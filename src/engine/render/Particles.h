// The world's particles: small camera-facing quads (billboards) for explosions, smoke, trails and
// glows. Emitters (ParticleEmitter) add them; the store moves, ages and removes them once a frame, in
// the render step and in game time, so they stand still while the game is paused. Particles belong to
// the store, not to their emitter: a missile's trail stays in the air after the missile is gone.
//
// The store draws nothing. A camera asks it for the particles it sees (collect), each with its depth
// and its colour after fading, and for the corners of their quads; the OpenGL backend draws those in
// its blended pass, and a headless run never asks. Everything here is plain arithmetic on the
// particles, the same with or without a window.
//
// Fading, per particle: by age (from its start colour to its end colour, after an optional fade-in),
// into the scene's fog, and by how much of the screen it would cover: a particle that would fill more
// than nearFade.x of the view's height starts fading and is gone at nearFade.y, so an explosion or a
// smoke puff the camera flies through never blinds the player.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

class Camera;
struct RenderSettings;

struct Particle {
    Vec3 position{0, 0, 0};
    Vec3 velocity{0, 0, 0};          // scene units per second
    Vec3 acceleration{0, 0, 0};      // world units per second squared
    float drag = 0;                  // per second: speed falls by e^(-drag t)
    float age = 0, lifetime = 1;     // seconds
    float startSize = 1, endSize = 1;   // scene units across
    Vec4 startColor{1, 1, 1, 1}, endColor{1, 1, 1, 0};   // straight (not premultiplied) colours
    float fadeIn = 0;                // share of its life spent fading in
    float stretch = 0;               // drawn long along its motion: seconds of travel
    float hardness = 1;              // 1 a soft round puff; higher, a crisper disc
    Vec2 nearFade{0.15f, 0.35f};     // share of the view's height where close fading starts and ends
    int layer = 0;                   // the emitter's layer, for the cameras' culling masks
    bool additive = false;           // adds light (fire, sparks) instead of covering (smoke)

    float life() const { return lifetime > 0 ? age / lifetime : 1.0f; }   // 0 at birth, 1 at the end
    float size() const;
    Vec4 color() const;              // by age, fade-in included
};

// What a camera's view needs to know to see particles.
struct ParticleView {
    Vec3 position{0, 0, 0}, right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
    bool orthographic = false;
    float tanHalfFov = 0.57735f;     // perspective: tan(vertical field of view / 2)
    float halfHeight = 5;            // orthographic: half the view's height in scene units
    float aspect = 16.0f / 9.0f;
    float nearClip = 0.3f, farClip = 1000;
    int cullingMask = ~0;
    bool fog = false;
    float fogStart = 0, fogEnd = 1;
    Vec3 fogColor{0, 0, 0};

    static ParticleView of(const Camera& camera, const RenderSettings& settings);
    // Share of the view's height that something `size` across covers at `depth` along the view.
    float screenShare(float size, float depth) const;
};

// A particle a view sees: where it sorts, its premultiplied colour (alpha 0 when it adds light) and
// which particle it is.
struct VisibleParticle {
    float depth;                     // along the view's forward axis
    Vec4 color;                      // rgb already multiplied by the alpha
    std::uint32_t index;
};

// How much of a particle is left when it covers `share` of the view's height (1, then 0 at range.y).
float nearFadeFactor(float share, const Vec2& range);

class Particles {
public:
    static constexpr std::size_t kCapacity = 4096;   // beyond it, new particles are dropped

    // Adds one particle (false when the store is full). A particle added after this frame's advance
    // is first aged by the next one: whatever age it is born with is its own.
    bool add(const Particle& p);
    // Moves and ages every particle by dt seconds of game time and removes those whose life is over,
    // keeping the others in the order they were added.
    void advance(float dt);
    void clear();

    const std::vector<Particle>& all() const { return particles_; }
    std::size_t size() const { return particles_.size(); }
    std::uint64_t dropped() const { return dropped_; }

    // A new emitter's serial, for seeding its random stream (the order emitters start in is
    // deterministic, so the particles are too).
    std::uint64_t nextSerial() { return ++serials_; }

    // The particles the view sees, unsorted; those faded to nothing are left out.
    void collect(const ParticleView& view, std::vector<VisibleParticle>& out) const;
    // The four corners of a particle's quad as the view sees it, in the order: -right -up, -right +up,
    // +right +up, +right -up (a stretched particle's "right" is its motion across the screen).
    void corners(const ParticleView& view, const Particle& p, Vec3 out[4]) const;

    // Moves a particle on by dt seconds (drag, acceleration, then velocity).
    static void step(Particle& p, float dt);

private:
    std::vector<Particle> particles_;
    std::size_t settled_ = 0;        // particles that were there at the last advance
    std::uint64_t serials_ = 0;
    std::uint64_t dropped_ = 0;
};

}  // namespace engine
