// Sections: one particle · views · the store · what a view sees
#include "engine/render/Particles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"

namespace engine {

// ---------------------------------------------------------------- one particle

// Sizes ease out: a puff swells fast at first and slowly at the end, as smoke and fire do.
float Particle::size() const {
    float t = std::clamp(life(), 0.0f, 1.0f);
    // Halfway through its life a particle has made 0.75 of its growth: from 1 to 3 across, it is
    // then 2.5.
    float eased = 1 - (1 - t) * (1 - t);
    return startSize + (endSize - startSize) * eased;
}

Vec4 Particle::color() const {
    float t = std::clamp(life(), 0.0f, 1.0f);
    Vec4 c = startColor + (endColor - startColor) * t;
    // Multiplies the alpha already blended by age: with fadeIn 0.2, a particle at 0.1 of its life
    // shows half of it.
    if (fadeIn > 0 && t < fadeIn) c.w *= t / fadeIn;
    return c;
}

// ---------------------------------------------------------------- views

ParticleView ParticleView::of(const Camera& camera, const RenderSettings& settings) {
    ParticleView v;
    const Transform& t = camera.transform();
    v.position = t.position();
    v.right = t.right();
    v.up = t.up();
    v.forward = t.forward();
    v.orthographic = camera.orthographic;
    // The tangent takes half the angle, in radians: 60 degrees gives about 0.577.
    v.tanHalfFov = std::tan(camera.fieldOfView * 0.5f * math::kDeg2Rad);
    v.halfHeight = camera.orthographicSize;
    v.aspect = camera.aspect();
    v.nearClip = camera.nearClipPlane;
    v.farClip = camera.farClipPlane;
    v.cullingMask = camera.cullingMask;
    v.fog = settings.fog;
    v.fogStart = settings.fogStart;
    v.fogEnd = settings.fogEnd;
    v.fogColor = settings.fogColor;
    return v;
}

float ParticleView::screenShare(float size, float depth) const {
    float height = orthographic ? 2 * halfHeight : 2 * depth * tanHalfFov;
    // Infinity makes nearFadeFactor return 0, so such a particle is hidden.
    if (!(height > 0)) return INFINITY;   // at or behind the eye
    return size / height;
}

float nearFadeFactor(float share, const Vec2& range) {
    if (share <= range.x) return 1;
    // A range whose end is not above its start becomes a hard cut at range.x, with no division by
    // zero below.
    if (!(share < range.y) || !(range.y > range.x)) return 0;   // a NaN share hides it too
    float t = (share - range.x) / (range.y - range.x);
    // A smoothstep turned downwards: for a range of 0.15 to 0.35, a share of 0.2 gives t = 0.25
    // and about 0.84.
    return 1 - t * t * (3 - 2 * t);
}

// ---------------------------------------------------------------- the store

bool Particles::add(const Particle& p) {
    if (particles_.size() >= kCapacity) {
        ++dropped_;
        return false;
    }
    particles_.push_back(p);
    return true;
}

void Particles::step(Particle& p, float dt) {
    // The exponential only shrinks the velocity, however long the step, and never reverses it:
    // drag 2 over 0.5 s leaves about 0.37 of it.
    if (p.drag > 0) p.velocity *= std::exp(-p.drag * dt);
    p.velocity += p.acceleration * dt;
    p.position += p.velocity * dt;
}

void Particles::advance(float dt) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        // The first settled_ entries were here at the last advance; later ones pass through unaged
        // this once. Survivors slide down over the removed in order, which keeps the settled ones
        // in front.
        if (i < settled_ && dt > 0) {
            p.age += dt;
            if (!(p.age < p.lifetime)) continue;
            step(p, dt);
        }
        if (kept != i) particles_[kept] = p;
        ++kept;
    }
    particles_.resize(kept);
    settled_ = kept;
}

void Particles::clear() {
    particles_.clear();
    // Otherwise particles added after the clear would count as settled and be aged too early. The
    // serials and the dropped count run on.
    settled_ = 0;
}

// ---------------------------------------------------------------- what a view sees

void Particles::collect(const ParticleView& view, std::vector<VisibleParticle>& out) const {
    // The floor keeps the division below finite when the fog starts and ends at the same distance.
    const float fogSpan = std::max(view.fogEnd - view.fogStart, 0.0001f);
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        const Particle& p = particles_[i];
        // The range is tested first because shifting by a negative count or by 32 and more is
        // undefined.
        if (p.layer < 0 || p.layer > 31 || !(view.cullingMask & static_cast<int>(1u << p.layer))) continue;
        const float size = p.size();
        if (!(size > 0)) continue;
        const Vec3 rel = p.position - view.position;
        const float depth = glm::dot(rel, view.forward);
        // A stretched particle reaches further than its size; a generous radius keeps it whole.
        const float reach = size * 0.5f + glm::length(p.velocity) * p.stretch;
        // The near plane tests the centre alone, the far plane the whole reach: a particle is
        // dropped once its centre touches the near plane, but stays while part of it is nearer
        // than the far one.
        if (depth <= view.nearClip || depth - reach > view.farClip) continue;
        const float halfHeight = view.orthographic ? view.halfHeight : depth * view.tanHalfFov;
        if (std::fabs(glm::dot(rel, view.up)) > halfHeight + 2 * reach) continue;
        if (std::fabs(glm::dot(rel, view.right)) > halfHeight * view.aspect + 2 * reach) continue;

        // A spark drawn long fades by its length.
        const float extent = size + glm::length(p.velocity) * p.stretch;
        Vec4 c = p.color();
        float alpha = c.w * nearFadeFactor(view.screenShare(extent, depth), p.nearFade);
        // Below one step of an 8-bit colour there is nothing to show; written this way round, the
        // test drops a NaN alpha too.
        if (!(alpha >= 1.0f / 255.0f)) continue;
        alpha = std::min(alpha, 1.0f);
        Vec3 rgb(c);
        if (view.fog) {
            float f = std::clamp((glm::length(rel) - view.fogStart) / fogSpan, 0.0f, 1.0f);
            // Light fades to nothing in the haze; smoke fades into its colour.
            rgb = p.additive ? rgb * (1 - f) : rgb + (view.fogColor - rgb) * f;
        }
        // The index is a place in the store's present order, so it holds only until advance or
        // clear changes that order.
        out.push_back({depth, Vec4(rgb * alpha, p.additive ? 0.0f : alpha), static_cast<std::uint32_t>(i)});
    }
}

void Particles::corners(const ParticleView& view, const Particle& p, Vec3 out[4]) const {
    const float half = p.size() * 0.5f;
    Vec3 across = view.right * half, upward = view.up * half;
    if (p.stretch > 0) {
        // Its motion as the screen shows it: the part across the view's forward axis.
        Vec3 v = p.velocity - view.forward * glm::dot(p.velocity, view.forward);
        float speed = glm::length(v);
        // A particle flying straight along the view has no direction on the screen, so it keeps
        // its square quad.
        if (speed > 1e-4f) {
            Vec3 along = v / speed;
            // Half the length: size 1 at speed 10 with stretch 0.2 gives 0.5 + 1, a quad 3 long
            // and still 1 wide.
            across = along * (half + speed * p.stretch * 0.5f);
            upward = glm::cross(view.forward, along) * half;
        }
    }
    out[0] = p.position - across - upward;
    out[1] = p.position - across + upward;
    out[2] = p.position + across + upward;
    out[3] = p.position + across - upward;
}

}  // namespace engine
