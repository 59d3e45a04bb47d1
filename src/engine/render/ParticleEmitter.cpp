#include "engine/render/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Particles.h"
#include "engine/render/RenderSystem.h"

namespace engine {

KESTRAVA_REGISTER(ParticleEmitter)

namespace {

// A frame that moves an emitter very far (a jump, a restart) still emits no more than this.
constexpr int kMostPerFrame = 256;

// splitmix64's finaliser: neighbouring serials give unrelated seeds.
std::uint64_t mixSeed(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

float between(RandomSource& r, const Vec2& range) { return r.range(std::min(range.x, range.y), std::max(range.x, range.y)); }

Vec3 randomDirection(RandomSource& r) {
    float z = r.range(-1.0f, 1.0f);
    float phi = r.range(0.0f, 2 * math::kPi);
    float s = std::sqrt(std::max(0.0f, 1 - z * z));
    return {s * std::cos(phi), s * std::sin(phi), z};
}

}  // namespace

void ParticleEmitter::start() {
    Particles& store = world().render().particles();
    random_.reseed(mixSeed(world().options().seed * 0x100000001b3ull + store.nextSerial()));
    lastPosition_ = transform().position();
    age = 0;
    rateCarry_ = 0;
    toNext_ = perUnit > 0 ? 0.5f / perUnit : 0;
    lastBirth_ = 0;
    if (burst > 0) Emit(burst);
}

bool ParticleEmitter::emitting() const {
    if (rate <= 0 && perUnit <= 0) return false;
    return duration < 0 || age < duration;
}

void ParticleEmitter::lateUpdate() {
    const float dt = Time::deltaTime();
    if (!(dt > 0)) return;   // paused: nothing moves, nothing is born
    const Vec3 position = transform().position();
    const Vec3 path = position - lastPosition_;
    const Vec3 objectVelocity = path / dt;

    if (emitting()) {
        // Only the part of this frame that falls within the duration emits.
        const float span = duration < 0 ? dt : std::clamp(duration - age, 0.0f, dt);
        int budget = kMostPerFrame;
        // By time: evenly over the frame's emitting part. A particle born at fraction f of the frame
        // has already lived (1 - f) of it.
        if (rate > 0) {
            rateCarry_ += rate * span;
            int n = std::min(static_cast<int>(rateCarry_), budget);
            rateCarry_ -= static_cast<float>(n);
            if (rateCarry_ >= 1) rateCarry_ = 0;   // what the budget refused is dropped, not owed
            for (int k = 0; k < n; ++k) {
                float f = (k + 0.5f) / static_cast<float>(n) * (span / dt);
                emitOne(lastPosition_ + path * f, objectVelocity, (1 - f) * dt);
            }
            budget -= n;
        }
        // By distance: one particle every 1 / perUnit scene units along the path.
        if (perUnit > 0) {
            const float length = glm::length(path) * (span / dt);
            const float spacing = 1 / perUnit;
            while (toNext_ <= length && budget > 0) {
                float f = length > 0 ? toNext_ / length * (span / dt) : 0;
                emitOne(lastPosition_ + path * f, objectVelocity, (1 - f) * dt);
                toNext_ += spacing;
                --budget;
            }
            toNext_ = std::max(0.0f, toNext_ - length);
        }
    }
    age += dt;
    lastPosition_ = position;

    if (destroyWhenDone && !emitting() && age >= lastBirth_ + std::max(lifetime.x, lifetime.y))
        world().destroy(&gameObject());
}

void ParticleEmitter::Emit(int n) {
    const Vec3 at = transform().position();
    for (int k = 0; k < std::min(n, kMostPerFrame); ++k) emitOne(at, {0, 0, 0}, 0);
}

void ParticleEmitter::emitOne(const Vec3& at, const Vec3& objectVelocity, float bornAge) {
    RandomSource& r = random_;
    Particle p;
    p.position = at;
    if (radius > 0) p.position += randomDirection(r) * (radius * std::cbrt(r.value()));
    p.velocity = math::rotate(transform().rotation(), velocity) + randomDirection(r) * between(r, speed) +
                 objectVelocity * inherit;
    p.acceleration = acceleration;
    p.drag = drag;
    p.lifetime = std::max(between(r, lifetime), 0.001f);
    p.startSize = between(r, size);
    p.endSize = p.startSize * grow;
    const Material* m = material.get();
    const Vec4 tint = m ? m->color : Vec4{1, 1, 1, 1};
    p.startColor = startColor * tint;
    p.endColor = endColor * tint;
    p.additive = m && m->additive;
    p.fadeIn = fadeIn;
    p.stretch = stretch;
    p.hardness = std::max(hardness, 1.0f);
    p.nearFade = nearFade;
    p.layer = gameObject().layer;
    if (bornAge > 0) {
        p.age = std::min(bornAge, p.lifetime * 0.999f);
        Particles::step(p, p.age);
    }
    if (world().render().particles().add(p)) ++emitted;
    lastBirth_ = age;
}

}  // namespace engine
