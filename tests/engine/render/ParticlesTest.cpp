// The particle store and its emitters: lifetime and removal, fading by age and near the camera, what
// a view sees, determinism for a seed, and emitters' bursts, rates, trails, pauses and clean-up.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Json.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Particles.h"
#include "engine/render/RenderSystem.h"

namespace {
namespace particles_test {

using engine::Json;
using engine::Particle;
using engine::ParticleEmitter;
using engine::Particles;
using engine::ParticleView;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;
using engine::VisibleParticle;
using engine::World;

namespace {

// Frame length of the stepped worlds: a second is 60 steps, and a rate of 30 gives one particle
// every second frame.
constexpr float kDt = 1.0f / 60;

// Start and end looks are equal, so age alone changes neither size nor colour; a test that wants
// fading or growth sets the end values itself.
Particle particle(Vec3 at, float lifetime = 1, float size = 1) {
    Particle p;
    p.position = at;
    p.lifetime = lifetime;
    p.startSize = p.endSize = size;
    p.startColor = {1, 1, 1, 1};
    p.endColor = {1, 1, 1, 1};
    return p;
}

// A view from the origin along +z: fov 60, 16:9, no fog.
ParticleView forwardView() { return ParticleView{}; }

std::vector<VisibleParticle> seen(const Particles& store, const ParticleView& view) {
    std::vector<VisibleParticle> out;
    store.collect(view, out);
    return out;
}

// A world with one emitter object made from these fields, at `at`.
struct EmitterWorld {
    // The world owns the object and its emitter; the two pointers only look into it and must not
    // be used once the object is destroyed or the scene replaced.
    World world;
    engine::GameObject* object = nullptr;
    ParticleEmitter* emitter = nullptr;
    // The seed has to be in the options when the world is built, hence the lambda in the
    // initialiser; the scene is loaded afterwards, so the emitter starts in a world already
    // seeded.
    explicit EmitterWorld(const Json& fields, Vec3 at = {0, 0, 0}, std::uint64_t seed = 1)
        : world([seed] { engine::WorldOptions o; o.seed = seed; return o; }()) {
        Json scene = {{"objects", Json::array({Json{{"name", "Fx"}, {"position", {at.x, at.y, at.z}},
                                                     {"components", {{"ParticleEmitter", fields}}}}})}};
        world.loadSceneFromJson(scene, "particles.json");
        object = world.findAny("Fx");
        emitter = object->getComponent<ParticleEmitter>();
    }
    Particles& store() { return world.render().particles(); }
    void run(float seconds) {
        // Rounded, not cut: 0.55 s is 33 frames, and a float quotient a hair under 33 would
        // otherwise run only 32.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kDt)); ++i) world.step(kDt);
    }
};

TEST(Particles, LiveTheirLifetimeAndGoInTheOrderTheyCame) {
    Particles store;
    // The shortest life sits in the middle, so its removal shows whether the others close up in
    // order; z serves as each particle's name.
    store.add(particle({0, 0, 1}, 0.5f));
    store.add(particle({0, 0, 2}, 0.2f));
    store.add(particle({0, 0, 3}, 1.0f));
    store.advance(0);   // the three are settled now; a step of 0 ages nothing
    ASSERT_EQ(store.size(), 3u);
    EXPECT_EQ(store.all()[0].age, 0);

    for (int i = 0; i < 3; ++i) store.advance(0.1f);   // 0.3 s: the 0.2 s one is gone
    ASSERT_EQ(store.size(), 2u);
    EXPECT_EQ(store.all()[0].position.z, 1);
    EXPECT_EQ(store.all()[1].position.z, 3);
    // The first particle's 0.5 s is now over, while the third, added last, has 0.45 s left.
    store.advance(0.25f);   // 0.55 s
    ASSERT_EQ(store.size(), 1u);
    EXPECT_EQ(store.all()[0].position.z, 3);
    store.advance(0.45f);   // exactly its lifetime: over
    EXPECT_EQ(store.size(), 0u);
}

// A particle may be added with an age for the part of the frame it has already lived. Ageing it
// again in the advance that follows would count that time twice, so the first advance after an add
// only settles it, and later ones age it.
TEST(Particles, OneAddedAfterAnAdvanceKeepsItsOwnAgeUntilTheNext) {
    Particles store;
    store.add(particle({0, 0, 0}));
    store.advance(0.1f);   // not aged: it came after the previous advance
    EXPECT_FLOAT_EQ(store.all()[0].age, 0);
    Particle born = particle({0, 0, 0});
    born.age = 0.05f;      // born part of a frame ago
    store.add(born);
    store.advance(0.1f);
    // The same advance takes the settled particle from 0 to 0.1 and leaves the new one at its
    // 0.05; the next brings that one to 0.15.
    EXPECT_FLOAT_EQ(store.all()[0].age, 0.1f);
    EXPECT_FLOAT_EQ(store.all()[1].age, 0.05f);
    store.advance(0.1f);
    EXPECT_FLOAT_EQ(store.all()[1].age, 0.15f);
}

TEST(Particles, MoveWithDragAndAcceleration) {
    Particle p = particle({0, 0, 0});
    p.velocity = {10, 0, 0};
    p.drag = 2;
    p.acceleration = {0, 3, 0};
    // The 0.01 tolerance on the speed is tight on purpose: multiplying by 1 - 2 * 0.01 each step
    // would end at about 1.326, not 1.353, and fail. Drag has to decay exponentially to pass.
    for (int i = 0; i < 100; ++i) Particles::step(p, 0.01f);
    // Speed along x falls by e^-2 over the second; y gains 3 per second less the drag's share.
    EXPECT_NEAR(p.velocity.x, 10 * std::exp(-2.0f), 0.01f);
    // The exact answer is 3 (1 - e^-2) / 2, about 1.30; the bounds leave room for how a step
    // orders drag and acceleration, but 3 would mean no drag at all.
    EXPECT_GT(p.velocity.y, 1.2f);
    EXPECT_LT(p.velocity.y, 3.0f);
    EXPECT_NEAR(p.position.x, 10 * (1 - std::exp(-2.0f)) / 2, 0.05f);
}

// Age counts as a share t of the lifetime of 2. At age 0.25, t is 0.125: alpha is 0.8 * 0.875 =
// 0.7, halved because the fade-in of 0.25 is half done; red is 0.875; size is 1 + 2 (1 - 0.875^2)
// = 1.46875.
TEST(Particles, FadeAndGrowWithAge) {
    Particle p = particle({0, 0, 0}, 2, 1);
    p.endSize = 3;
    p.startColor = {1, 0.5f, 0, 0.8f};
    p.endColor = {0, 0.5f, 1, 0};
    p.fadeIn = 0.25f;
    struct Case {
        float age, alpha, red, size;
    };
    // Alpha: the straight line from 0.8 to 0, times the fade-in over the first quarter of its life.
    // Size eases out: 1 + 2 (1 - (1 - t)^2).
    for (const Case& c : {Case{0, 0, 1, 1}, Case{0.25f, 0.7f * 0.5f, 0.875f, 1.46875f}, Case{0.5f, 0.6f, 0.75f, 1.875f},
                          Case{1, 0.4f, 0.5f, 2.5f}, Case{2, 0, 0, 3}}) {
        p.age = c.age;
        EXPECT_NEAR(p.color().w, c.alpha, 1e-5f) << "at " << c.age;
        EXPECT_NEAR(p.color().x, c.red, 1e-5f) << "at " << c.age;
        EXPECT_NEAR(p.size(), c.size, 1e-5f) << "at " << c.age;
    }
}

TEST(Particles, FadeOutAsTheyWouldFillTheScreen) {
    const Vec2 range{0.2f, 0.4f};
    struct Case {
        float share, left;
    };
    // Below the range nothing fades, above it nothing is left, and 0.3 lies half-way. NaN and
    // infinity must give 0 as well, so that a particle with no usable depth vanishes instead of
    // passing a bad alpha on.
    for (const Case& c : {Case{0, 1}, Case{0.2f, 1}, Case{0.3f, 0.5f}, Case{0.4f, 0}, Case{3, 0}, Case{NAN, 0}, Case{INFINITY, 0}})
        EXPECT_NEAR(engine::nearFadeFactor(c.share, range), c.left, 1e-5f) << "share " << c.share;
    // The table pins the ends and the middle; this pins the direction between them without fixing
    // the curve's shape.
    EXPECT_GT(engine::nearFadeFactor(0.25f, range), engine::nearFadeFactor(0.35f, range));

    // Perspective: something 1 unit across, 1 / (2 tan 30) units away, is as tall as the view.
    ParticleView v = forwardView();
    // At that distance, about 0.866, the view is 2 * 0.866 * tan 30 = 1 unit tall, so the share is
    // 1.
    EXPECT_NEAR(v.screenShare(1, 1 / (2 * std::tan(engine::math::kDeg2Rad * 30))), 1, 1e-5f);
    // Depth 0 gives an infinite share, which the fade above turns into 0.
    EXPECT_TRUE(std::isinf(v.screenShare(1, 0))) << "at the eye";
    v.orthographic = true;
    v.halfHeight = 50;
    // The view is twice halfHeight tall, 100 units, so 10 units take a tenth of it.
    EXPECT_NEAR(v.screenShare(10, 500), 0.1f, 1e-6f) << "orthographic: the same at every depth";
}

// Each particle is there for one reason to be kept or dropped, and the numbers beside them are
// their places in the store, which VisibleParticle::index reports. Adding or moving one shifts the
// indices expected below.
TEST(Particles, AViewSeesWhatIsInFrontOfItFadedAndPremultiplied) {
    Particles store;
    Particle far = particle({0, 0, 100}, 1, 2);
    far.startColor = far.endColor = {1, 0.5f, 0.25f, 0.5f};
    store.add(far);                                           // 0: in view, small
    store.add(particle({0, 0, -5}));                          // 1: behind the eye
    store.add(particle({500, 0, 10}));                        // 2: far off to the side
    // At depth 3.46 the view is 2 * 3.46 * tan 30, about 4 units tall, so a particle 1 unit across
    // fills a quarter of it.
    Particle close = particle({0, 0, 3.46f}, 1, 1);           // 3: a quarter of the view's height
    store.add(close);
    Particle hidden = particle({0, 0, 50});
    hidden.layer = 5;                                         // 4: on a layer the view leaves out
    store.add(hidden);
    Particle glow = particle({0, 2, 80});
    glow.additive = true;                                     // 5: adds light
    store.add(glow);
    Particle spark = particle({0, 0, 4}, 1, 0.05f);
    spark.velocity = {40, 0, 0};
    // Its length on screen is 40 * 0.05 = 2 units in a view about 4.6 tall, a share above 0.4.
    // Judged by its size of 0.05 alone it would stay, so the fade has to use the stretched length.
    spark.stretch = 0.05f;                                    // 6: tiny, but drawn 2 units long
    store.add(spark);

    ParticleView view = forwardView();
    // Every layer bit but the fifth is set, which leaves out the hidden particle alone.
    view.cullingMask = ~(1 << 5);
    std::vector<VisibleParticle> v = seen(store, view);
    // Four of the seven drop out: behind, to the side, masked, and too long. The rest come in
    // store order, not by depth: 100, 3.46, 80.
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].index, 0u);
    EXPECT_NEAR(v[0].depth, 100, 1e-4f);
    EXPECT_NEAR(v[0].color.x, 0.5f, 1e-5f) << "rgb times alpha";
    EXPECT_NEAR(v[0].color.y, 0.25f, 1e-5f);
    EXPECT_NEAR(v[0].color.w, 0.5f, 1e-5f);
    EXPECT_EQ(v[1].index, 3u) << "a quarter of the screen: partly faded";
    EXPECT_GT(v[1].color.w, 0.05f);
    EXPECT_LT(v[1].color.w, 0.95f);
    EXPECT_EQ(v[2].index, 5u);
    // With colours already multiplied by alpha, a zero alpha leaves what is behind at full
    // strength while the rgb is added to it.
    EXPECT_EQ(v[2].color.w, 0) << "light is added: it covers nothing";
    EXPECT_NEAR(v[2].color.x, 1, 1e-5f);

    // Nearer still, the close one is gone; the spark, by its length, is gone too (see above).
    store.clear();
    // At 0.8 the view is only about 0.92 tall, so one unit more than fills it.
    store.add(particle({0, 0, 0.8f}));
    EXPECT_TRUE(seen(store, view).empty());
}

TEST(Particles, FogThinsLightAndTintsSmoke) {
    Particles store;
    Particle smoke = particle({0, 0, 300});
    smoke.startColor = smoke.endColor = {0, 0, 0, 1};
    store.add(smoke);
    Particle fire = smoke;
    fire.startColor = fire.endColor = {1, 1, 1, 1};
    fire.additive = true;
    store.add(fire);
    ParticleView view = forwardView();
    view.fog = true;
    view.fogStart = 200;
    view.fogEnd = 400;
    view.fogColor = {0.2f, 0.4f, 0.6f};
    std::vector<VisibleParticle> v = seen(store, view);
    ASSERT_EQ(v.size(), 2u);
    // Depth 300 is half-way from 200 to 400, so green is 0 * 0.5 + 0.4 * 0.5 = 0.2. Alpha stays 1:
    // smoke in fog still covers what is behind it.
    EXPECT_NEAR(v[0].color.y, 0.2f, 1e-5f) << "black smoke half-way into a blue haze";
    EXPECT_NEAR(v[0].color.w, 1, 1e-5f);
    // Added light must only weaken. Mixing in the fog colour, as for smoke, would give 0.5 + 0.1 =
    // 0.6 here and make the haze glow around each flame.
    EXPECT_NEAR(v[1].color.x, 0.5f, 1e-5f) << "white light half gone";
}

TEST(Particles, QuadsFaceTheViewAndSparksStretchAlongTheirMotion) {
    Particles store;
    ParticleView view = forwardView();
    Vec3 c[4];
    Particle puff = particle({0, 0, 10}, 1, 2);
    store.corners(view, puff, c);
    // Corners 0 and 2 are opposite ones, half the size of 2 away from the centre on each axis, at
    // the particle's own depth.
    EXPECT_EQ(c[0], Vec3(-1, -1, 10));
    EXPECT_EQ(c[2], Vec3(1, 1, 10));
    Particle spark = particle({0, 0, 10}, 1, 0.2f);
    spark.velocity = {0, 10, 5};   // the part along the view does not show
    spark.stretch = 0.1f;
    // Only the 10 along y counts: 10 * 0.1 + 0.2 = 1.2 long. Using the whole speed, about 11.2,
    // would give about 1.32.
    store.corners(view, spark, c);
    // Long along y: half its size plus half a tenth of a second at 10 a second; 0.1 across.
    EXPECT_NEAR(glm::length(c[2] - c[1]), 2 * (0.1f + 0.5f), 1e-5f);
    EXPECT_NEAR(glm::length(c[1] - c[0]), 0.2f, 1e-5f);
    // The full length lies along y, so the quad is turned with the motion as well as being long
    // enough.
    EXPECT_NEAR(std::fabs((c[2] - c[1]).y), 1.2f, 1e-5f);
}

TEST(Particles, AFullStoreDropsNewOnes) {
    Particles store;
    for (std::size_t i = 0; i < Particles::kCapacity; ++i) ASSERT_TRUE(store.add(particle({0, 0, 1})));
    // A refused add returns false, leaves the size alone and is counted in dropped; nothing older
    // is pushed out to make room.
    EXPECT_FALSE(store.add(particle({0, 0, 1})));
    EXPECT_EQ(store.size(), Particles::kCapacity);
    EXPECT_EQ(store.dropped(), 1u);
}

// Lifetimes of 5 s outlast the one second run, so nothing dies and the store's size must equal the
// emitter's count. The last row shows that a trail counts distance, not time.
TEST(ParticleEmitter, BurstsRatesAndTrailsEmitWhatTheySay) {
    struct Case {
        const char* what;
        Json fields;
        Vec3 velocity;     // the object's own motion, units per second
        int after1s;       // particles emitted after a second
    };
    const Case cases[] = {
        {"a burst", {{"burst", 12}, {"lifetime", {5, 5}}}, {0, 0, 0}, 12},
        {"a rate", {{"rate", 30}, {"lifetime", {5, 5}}}, {0, 0, 0}, 30},
        {"a rate for half a second", {{"rate", 30}, {"duration", 0.5}, {"lifetime", {5, 5}}}, {0, 0, 0}, 15},
        {"a trail, 0.5 a unit at 40 a second", {{"perUnit", 0.5}, {"lifetime", {5, 5}}}, {0, 0, 40}, 20},
        {"a trail standing still", {{"perUnit", 0.5}, {"lifetime", {5, 5}}}, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        EmitterWorld w(c.fields);
        for (int i = 0; i < 60; ++i) {
            // The object moves before the step, so that step's emitter sees the frame's travel.
            // The count may be one off, as the last particle can fall just either side of the
            // final frame.
            w.object->transform().setPosition(w.object->transform().position() + c.velocity * kDt);
            w.world.step(kDt);
        }
        EXPECT_NEAR(w.emitter->emitted, c.after1s, 1) << c.what;
        EXPECT_EQ(w.store().size(), static_cast<std::size_t>(w.emitter->emitted)) << c.what;
    }
}

TEST(ParticleEmitter, ATrailLeavesItsParticlesEvenlyAlongThePath) {
    EmitterWorld w({{"perUnit", 1}, {"lifetime", {5, 5}}});
    w.world.step(kDt);   // it starts where it stands
    for (int i = 0; i < 30; ++i) {
        // A frame covers 0.7 units, less than the spacing of 1, so particles have to be placed
        // along the path and not at the object: 0 to 0.7 holds the one at 0.5, 0.7 to 1.4 holds
        // none, 1.4 to 2.1 holds the one at 1.5.
        w.object->transform().setPosition(w.object->transform().position() + Vec3{0, 0, 0.7f});   // 42 a second
        w.world.step(kDt);
    }
    const auto& all = w.store().all();
    ASSERT_EQ(all.size(), 21u);   // 21 units flown, the first particle half a unit out
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_NEAR(all[i].position.z, 0.5f + float(i), 1e-3f) << i;
}

TEST(ParticleEmitter, ParticlesOutliveTheirEmitterAndEndOnTime) {
    EmitterWorld w({{"rate", 60}, {"lifetime", {0.5, 0.5}}});
    w.run(1);
    const std::size_t alive = w.store().size();
    // 60 a second, each living half a second, settles at 30; the 2 allows for births and deaths on
    // the edge of a frame.
    EXPECT_NEAR(static_cast<float>(alive), 30, 2) << "half a second's worth";
    w.world.destroy(w.object);
    w.world.step(kDt);
    EXPECT_GT(w.store().size(), 0u) << "the emitter's last particles stay in the air";
    // Slightly longer than the 0.5 s lifetime, so even a particle born in the emitter's last frame
    // has run out.
    w.run(0.55f);
    EXPECT_EQ(w.store().size(), 0u) << "and are gone half a second later";
}

TEST(ParticleEmitter, DestroyWhenDoneWaitsForTheLastParticle) {
    EmitterWorld w({{"burst", 3}, {"lifetime", {0.4, 0.6}}, {"destroyWhenDone", true}});
    // The Ref turns false when the object goes, whereas the raw pointer in w would be left
    // dangling and could not be asked.
    engine::Ref<engine::GameObject> ref(w.object);
    w.run(0.55f);
    EXPECT_TRUE(ref) << "a particle may live 0.6 s";
    // 0.65 s in all, past the longest lifetime the fields allow, whatever each of the three drew.
    w.run(0.1f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(w.store().size(), 0u);

    // One particle every 0.2 s, each living 0.2 s, leaves the air nearly empty again and again;
    // that must not count as done while the emitter can still emit.
    EmitterWorld forever({{"rate", 5}, {"lifetime", {0.2, 0.2}}, {"destroyWhenDone", true}});
    engine::Ref<engine::GameObject> stays(forever.object);
    forever.run(2);
    EXPECT_TRUE(stays) << "an emitter without a duration never finishes";
}

TEST(ParticleEmitter, PausedGameTimeFreezesEmittersAndParticles) {
    EmitterWorld w({{"rate", 60}, {"lifetime", {2, 2}}, {"speed", {5, 5}}});
    w.run(0.5f);
    w.world.time().timeScale = 0;
    w.world.step(kDt);   // a new time scale holds from the next frame
    // A copy, not a reference, or the store would be compared with itself below.
    const std::vector<Particle> before = w.store().all();
    const int emitted = w.emitter->emitted;
    w.run(1);
    EXPECT_EQ(w.emitter->emitted, emitted);
    ASSERT_EQ(w.store().size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Compared exactly: a frame of no game time must leave the values untouched, not merely
        // close. Running, this second would have emitted 60 more.
        EXPECT_EQ(w.store().all()[i].position, before[i].position);
        EXPECT_EQ(w.store().all()[i].age, before[i].age);
    }
}

TEST(ParticleEmitter, TheSameSeedGivesTheSameParticlesAndTheGameKeepsItsRandomNumbers) {
    const Json fields = {{"burst", 10}, {"rate", 20}, {"lifetime", {0.5, 1.5}}, {"size", {1, 3}}, {"speed", {2, 9}},
                         {"radius", 2}, {"drag", 1}, {"acceleration", {0, 2, 0}}};
    // Each run has a world of its own. The particles are copied out before that world ends, and
    // the draw comes last, so it shows whether the 45 frames used up any of the game's random
    // numbers.
    auto run = [&](std::uint64_t seed, std::vector<Particle>& out, float& gameDraw) {
        EmitterWorld w(fields, {0, 10, 0}, seed);
        w.run(0.75f);
        out = w.store().all();
        gameDraw = w.world.random().value();
    };
    std::vector<Particle> a, b, c;
    float drawA = 0, drawB = 0, drawC = 0;
    run(7, a, drawA);
    run(7, b, drawB);
    run(8, c, drawC);
    // Equal sizes first, since the loop indexes both lists by a's length.
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position) << i;
        EXPECT_EQ(a[i].velocity, b[i].velocity) << i;
        EXPECT_EQ(a[i].lifetime, b[i].lifetime) << i;
        EXPECT_EQ(a[i].startSize, b[i].startSize) << i;
    }
    EXPECT_NE(a[0].position, c[0].position) << "another seed, other particles";

    // The same seed and the same 45 frames without an emitter: if emitting drew from the game's
    // stream, run 7's next number would differ from this one.
    World plain([] { engine::WorldOptions o; o.seed = 7; return o; }());
    for (int i = 0; i < 45; ++i) plain.step(kDt);
    EXPECT_EQ(drawA, plain.random().value()) << "emitters draw from streams of their own";
}

TEST(ParticleEmitter, AMaterialTintsAndMakesThemAddLight) {
    // FxFire is additive; its colour multiplies the emitter's.
    EmitterWorld w({{"material", "FxFire"}, {"burst", 1}, {"startColor", {1, 1, 1, 0.5}}});
    w.world.step(kDt);
    ASSERT_EQ(w.store().size(), 1u);
    const Particle& p = w.store().all()[0];
    EXPECT_TRUE(p.additive);
    const engine::Material* fire = w.emitter->material.get();
    // Stops here if the material was not found, before its colour is read.
    ASSERT_NE(fire, nullptr);
    // The emitter's white leaves rgb as the material's own, and the 0.5 shows that alpha is
    // multiplied too.
    EXPECT_EQ(p.startColor, Vec4(Vec3(fire->color), 0.5f * fire->color.w));
}

TEST(ParticleEmitter, ASceneChangeClearsTheAir) {
    // Ten-second lives rule out old age, so only the scene load can have emptied the store.
    EmitterWorld w({{"burst", 20}, {"lifetime", {10, 10}}});
    w.run(0.1f);
    ASSERT_EQ(w.store().size(), 20u);
    w.world.loadSceneFromJson(Json::parse(R"({"objects": []})"), "empty.json");
    EXPECT_EQ(w.store().size(), 0u);
}

}  // namespace

}  // namespace particles_test
}  // namespace
