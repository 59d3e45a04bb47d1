// Contact events: pairs found each physics step, diffed against the last, delivered to both objects.
#include <gtest/gtest.h>

#include "PhysicsTestComponents.h"

namespace {
namespace contact_test {

using engine::Vec3;
using namespace physics_test;

namespace {

// Expectations treat each world.step(kDt) as one physics step. Velocities are checked as distance
// divided by kDt, so 2.5 units moved in one step means 150 units per second.
constexpr float kDt = 1.0f / 60;

using Seen = std::vector<std::string>;

struct HookLog {
    std::vector<std::string> lines;
    // The hook captures this log by address, so the log must stay in place and alive for as long
    // as the world can raise contacts. Attaching replaces whatever handler was set before.
    void attach(engine::World& w) {
        w.hooks.contact = [this](const std::string& kind, engine::GameObject& a, engine::GameObject& b) {
            lines.push_back(kind + " " + a.name + " " + b.name);
        };
    }
};

// A mover walks through a resting collider: in, stay, out, in again.
struct PassCase {
    // Becomes the suffix of the generated test name, so it must be unique in its suite and hold
    // only letters, digits or underscores.
    const char* label;
    bool restingIsTrigger;
    bool moverIsTrigger;
    Seen resting;   // what the resting object's components see over the walk
    Seen mover;
};

class ContactPass : public ::testing::TestWithParam<PassCase> {};

// Five steps lead through apart, enter, stay, leave and enter again. A solid pair yields two
// events because its end is not reported, while a pair with a trigger yields three, the middle one
// being the exit.
TEST_P(ContactPass, BothObjectsSeeEachBeginAndTheEndOfTriggers) {
    const PassCase& c = GetParam();
    engine::World world;
    HookLog hooks;
    hooks.attach(world);
    // Created before the mover so that it gets the lower instance id. The hook check below relies
    // on this when it expects "Resting Mover" in that order.
    auto* resting = box(world, "Resting", {0, 0, 0}, {1, 1, 1}, c.restingIsTrigger);
    auto* mover = sphere(world, "Mover", {0, 0, -5}, 0.25f, c.moverIsTrigger);
    auto* restingProbe = probe(resting);
    auto* moverProbe = probe(mover);

    world.step(kDt);                      // apart
    // The box reaches z = -0.5 and the sphere has radius 0.25, so it now spans z -0.75 to -0.25
    // and overlaps by a quarter unit.
    moveTo(mover, {0, 0, -0.5f});         // touching the near face
    world.step(kDt);
    moveTo(mover, {0, 0, 0});             // still inside: no new event
    world.step(kDt);
    moveTo(mover, {0, 0, 5});             // out
    world.step(kDt);
    moveTo(mover, {0.2f, 0, 0});          // in again
    world.step(kDt);

    EXPECT_EQ(restingProbe->seen, c.resting);
    EXPECT_EQ(moverProbe->seen, c.mover);
    // The trace hook hears each pair event once, lower instance id first.
    std::size_t events = c.resting.size();
    // Must stop the test on a mismatch, since the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(hooks.lines.size(), events);
    for (std::size_t i = 0; i < events; ++i) {
        // Cuts the other object's name off: "trigger-enter:Mover" becomes "trigger-enter", the
        // form in which the hook reports a kind.
        std::string kind = c.resting[i].substr(0, c.resting[i].find(':'));
        EXPECT_EQ(hooks.lines[i], kind + " Resting Mover");
    }
}

// One trigger on either side is enough to make the whole pair a trigger pair, so the last three
// cases expect identical events. Only two solids give collision events.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ContactPass,
    ::testing::Values(
        PassCase{"solids", false, false,
                 {"collision-enter:Mover", "collision-enter:Mover"}, {"collision-enter:Resting", "collision-enter:Resting"}},
        PassCase{"restingTrigger", true, false,
                 {"trigger-enter:Mover", "trigger-exit:Mover", "trigger-enter:Mover"},
                 {"trigger-enter:Resting", "trigger-exit:Resting", "trigger-enter:Resting"}},
        PassCase{"movingTrigger", false, true,
                 {"trigger-enter:Mover", "trigger-exit:Mover", "trigger-enter:Mover"},
                 {"trigger-enter:Resting", "trigger-exit:Resting", "trigger-enter:Resting"}},
        PassCase{"twoTriggers", true, true,
                 {"trigger-enter:Mover", "trigger-exit:Mover", "trigger-enter:Mover"},
                 {"trigger-enter:Resting", "trigger-exit:Resting", "trigger-enter:Resting"}}),
    [](const ::testing::TestParamInfo<PassCase>& i) { return std::string(i.param.label); });

// Two probes sit on the target and one of them is disabled. Disabling a component does not silence
// its contact callbacks, unlike disabling a collider, which takes the shape out of contact
// finding.
TEST(PhysicsContacts, EveryComponentOfBothObjectsHearsItDisabledOnesToo) {
    engine::World world;
    auto* target = box(world, "Target", {0, 0, 0}, {2, 2, 2});
    auto* bullet = sphere(world, "Bullet", {0, 0, -5}, 0.2f);
    auto* first = probe(target);
    auto* second = probe(target);
    second->setEnabled(false);
    auto* onBullet = probe(bullet);
    world.step(kDt);
    // The target's near face is at z = -1 and the sphere spans -1.1 to -0.7. The bounds on the
    // contact point below are this span with 0.01 of slack.
    moveTo(bullet, {0, 0, -0.9f});
    world.step(kDt);

    EXPECT_EQ(first->seen, Seen{"collision-enter:Bullet"});
    EXPECT_EQ(second->seen, Seen{"collision-enter:Bullet"});
    EXPECT_EQ(onBullet->seen, Seen{"collision-enter:Target"});
    EXPECT_EQ(first->lastCollision.collider, bullet);
    EXPECT_EQ(onBullet->lastCollision.collider, target);
    EXPECT_EQ(onBullet->lastCollision.gameObject, &target->gameObject());
    // The contact point lies where the two shapes overlap.
    Vec3 p = onBullet->lastCollision.point;
    EXPECT_NEAR(p.x, 0, 1e-3);
    EXPECT_NEAR(p.y, 0, 1e-3);
    EXPECT_GE(p.z, -1.11f);
    EXPECT_LE(p.z, -0.69f);
}

TEST(PhysicsContacts, InactiveObjectsAndDisabledCollidersTakeNoPart) {
    engine::World world;
    auto* hidden = box(world, "Hidden", {0, 0, 0}, {1, 1, 1});
    auto* switchedOff = box(world, "SwitchedOff", {10, 0, 0}, {1, 1, 1}, true);
    auto* mover = sphere(world, "Mover", {0, 0, -5}, 0.3f);
    auto* hiddenProbe = probe(hidden);
    auto* offProbe = probe(switchedOff);
    auto* moverProbe = probe(mover);
    // The two ways of opting out differ: here the whole object goes inactive, while the next line
    // switches off just the collider and leaves its object and probe active.
    hidden->gameObject().setActive(false);
    switchedOff->setEnabled(false);

    world.step(kDt);
    moveTo(mover, {0, 0, 0});
    world.step(kDt);
    moveTo(mover, {10, 0, 0});
    world.step(kDt);
    EXPECT_TRUE(hiddenProbe->seen.empty());
    EXPECT_TRUE(offProbe->seen.empty());
    EXPECT_TRUE(moverProbe->seen.empty());

    // Enabled again while the mover sits inside: the pair begins.
    switchedOff->setEnabled(true);
    // The mover has not moved since the last step, so the new event comes from the collider's
    // return alone. Pairs are judged by the current state, not by motion.
    world.step(kDt);
    EXPECT_EQ(offProbe->seen, Seen{"trigger-enter:Mover"});
    EXPECT_EQ(moverProbe->seen, Seen{"trigger-enter:SwitchedOff"});
}

// Leaving a trigger by deactivation, destruction or a disabled collider sends no exit.
struct LeaveCase {
    const char* label;
    // A plain function pointer, so the lambdas given for it must not capture. Whatever they need
    // has to come in through the two parameters.
    void (*leave)(engine::World&, engine::Collider& mover);
};

class LeavingInside : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(LeavingInside, SendsNoTriggerExit) {
    engine::World world;
    auto* volume = box(world, "Volume", {0, 0, 0}, {4, 4, 4}, true);
    auto* mover = sphere(world, "Mover", {0, 0, -10}, 0.5f);
    auto* volumeProbe = probe(volume);
    world.step(kDt);
    moveTo(mover, {0, 0, 0});
    world.step(kDt);
    // Without a live pair the final check would prove nothing, so the test stops here if the mover
    // never entered.
    ASSERT_EQ(volumeProbe->seen, Seen{"trigger-enter:Mover"});

    GetParam().leave(world, *mover);
    // Destruction is deferred to the end of a frame, so a second step is needed to look at the
    // world once the object is really gone. It would also reveal an exit that arrives late.
    world.step(kDt);
    world.step(kDt);
    EXPECT_EQ(volumeProbe->seen, Seen{"trigger-enter:Mover"});
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeavingInside,
    ::testing::Values(
        LeaveCase{"deactivated", [](engine::World&, engine::Collider& m) { m.gameObject().setActive(false); }},
        LeaveCase{"destroyed", [](engine::World& w, engine::Collider& m) { w.destroy(&m.gameObject()); }},
        LeaveCase{"colliderDisabled", [](engine::World&, engine::Collider& m) { m.setEnabled(false); }}),
    [](const ::testing::TestParamInfo<LeaveCase>& i) { return std::string(i.param.label); });

// Going inactive drops the pair silently, so the return counts as a fresh begin. The probe
// therefore records two enters in a row with no exit between them, and code that counts occupants
// cannot rely on the two balancing.
TEST(PhysicsContacts, ReactivatedInsideATriggerEntersAgain) {
    engine::World world;
    auto* volume = box(world, "Volume", {0, 0, 0}, {4, 4, 4}, true);
    auto* mover = sphere(world, "Mover", {0, 0, -10}, 0.5f);
    auto* volumeProbe = probe(volume);
    world.step(kDt);
    moveTo(mover, {0, 0, 0});
    world.step(kDt);
    mover->gameObject().setActive(false);
    world.step(kDt);
    mover->gameObject().setActive(true);
    world.step(kDt);
    EXPECT_EQ(volumeProbe->seen, (Seen{"trigger-enter:Mover", "trigger-enter:Mover"}));
}

TEST(PhysicsContacts, AnObjectDeactivatedByOneEventMissesTheRestOfTheStep) {
    engine::World world;
    auto* first = box(world, "First", {0, 0, 0}, {1, 1, 1}, true);
    auto* second = box(world, "Second", {0.5f, 0, 0}, {1, 1, 1}, true);
    auto* player = sphere(world, "Player", {0, 0, -10}, 0.5f);
    // Has to be added before the probe. The player's probe stays empty only because this component
    // hears the event first and deactivates the object they share.
    player->gameObject().addComponent<PhysicsDeactivateOnTrigger>();
    auto* playerProbe = probe(player);
    auto* firstProbe = probe(first);
    auto* secondProbe = probe(second);
    world.step(kDt);
    // First covers x -0.5 to 0.5, Second covers 0 to 1, and the player spans -0.25 to 0.75, so
    // both pairs are found in the same step.
    moveTo(player, {0.25f, 0, 0});   // inside both in one step
    world.step(kDt);

    // Pairs go out sorted by instance id: First's pair comes first, and its callback deactivates the
    // player, so the Second pair is never delivered (and no exit follows later).
    EXPECT_EQ(firstProbe->seen, Seen{"trigger-enter:Player"});
    EXPECT_EQ(playerProbe->seen, Seen{});   // the deactivator ran first and the probe is on an inactive object now
    EXPECT_TRUE(secondProbe->seen.empty());
    world.step(kDt);
    EXPECT_TRUE(secondProbe->seen.empty());
}

TEST(PhysicsContacts, DestroyingDuringACallbackKeepsTheStepGoing) {
    engine::World world;
    HookLog hooks;
    hooks.attach(world);
    auto* target = box(world, "Target", {0, 0, 0}, {1, 1, 1});
    auto* a = sphere(world, "A", {0, 0, -5}, 0.3f);
    auto* b = sphere(world, "B", {0, 0, 5}, 0.3f);
    auto* targetProbe = probe(target);
    // Takes a copy of the logging handler before the hook is replaced, so the new handler can pass
    // each event on and the log still fills.
    auto contact = world.hooks.contact;
    // The hook gets the lower instance id first. The target was created before both spheres, so y
    // is a sphere in each pair and the target survives.
    world.hooks.contact = [&](const std::string& kind, engine::GameObject& x, engine::GameObject& y) {
        contact(kind, x, y);
        world.destroy(&y);   // the mover; deferred to the end of the frame
    };
    world.step(kDt);
    // A spans z -0.7 to -0.1 and B spans 0.1 to 0.7. Each overlaps the target, but a gap of 0.2
    // keeps them from forming a third pair with each other.
    moveTo(a, {0, 0, -0.4f});
    moveTo(b, {0, 0, 0.4f});
    world.step(kDt);
    // Each pair is delivered in full although its mover was marked for destruction as it began.
    EXPECT_EQ(hooks.lines, (std::vector<std::string>{"collision-enter Target A", "collision-enter Target B"}));
    EXPECT_EQ(targetProbe->seen, (Seen{"collision-enter:A", "collision-enter:B"}));
    // Both movers are gone once the step returns, so the deferred destruction ran within that same
    // step.
    EXPECT_EQ(world.findAny("A"), nullptr);
    EXPECT_EQ(world.findAny("B"), nullptr);
    world.step(kDt);
    EXPECT_EQ(targetProbe->seen.size(), 2u);
}

TEST(PhysicsContacts, SeveralPairsGoOutSortedByInstanceIds) {
    engine::World world;
    HookLog hooks;
    hooks.attach(world);
    auto* c = box(world, "C", {0, 0, 0}, {1, 1, 1}, true);
    auto* a = box(world, "A", {0.2f, 0, 0}, {1, 1, 1}, true);
    auto* mover = sphere(world, "Mover", {0, 0, -10}, 0.5f);
    // Created after the mover on purpose. This puts the mover's id in the middle, so its name
    // comes second in the first two expected lines and first in the last. The three boxes also
    // overlap one another from the start, yet no line names two of them.
    auto* b = box(world, "B", {-0.2f, 0, 0}, {1, 1, 1}, true);
    (void)c;
    (void)a;
    (void)b;
    world.step(kDt);
    moveTo(mover, {0, 0, 0});
    world.step(kDt);
    // Creation order gives the ids: C < A < Mover < B.
    EXPECT_EQ(hooks.lines, (std::vector<std::string>{"trigger-enter C Mover", "trigger-enter A Mover", "trigger-enter Mover B"}));
}

TEST(PhysicsContacts, ResultsDoNotDependOnWhichSideMoves) {
    // The same overlap reached by moving either object gives the same events.
    for (int movingSide = 0; movingSide < 2; ++movingSide) {
        engine::World world;
        auto* left = box(world, "Left", {-3, 0, 0}, {1, 1, 1});
        auto* right = box(world, "Right", {3, 0, 0}, {1, 1, 1});
        auto* leftProbe = probe(left);
        auto* rightProbe = probe(right);
        world.step(kDt);
        // The moved box ends 0.8 from the other, and with unit sizes they overlap by 0.2: Left
        // then spans x 1.7 to 2.7 against Right's 2.5 to 3.5. The other branch mirrors this.
        if (movingSide == 0) moveTo(left, {2.2f, 0, 0});
        else moveTo(right, {-2.2f, 0, 0});
        world.step(kDt);
        EXPECT_EQ(leftProbe->seen, Seen{"collision-enter:Right"}) << movingSide;
        EXPECT_EQ(rightProbe->seen, Seen{"collision-enter:Left"}) << movingSide;
    }
}

// Which pairs count: static scenery, one hierarchy, a shared body.
TEST(PhysicsContacts, StaticSceneryNeverPairsUnlessABodyIsThere) {
    // Terrain reaches up to y = 0.5 and Tree starts at y = 0, so they overlap without an event.
    // Site starts at y = 0.3 and overlaps the terrain too, but it carries a Rigidbody and so its
    // pair counts. It stands clear of the tree in x.
    engine::World world;
    auto* terrain = box(world, "Terrain", {0, 0, 0}, {10, 1, 10});
    auto* tree = box(world, "Tree", {0, 1, 0}, {1, 2, 1});
    auto* site = box(world, "Site", {3, 0.8f, 0}, {1, 1, 1});
    site->gameObject().addComponent<engine::Rigidbody>();
    auto* terrainProbe = probe(terrain);
    world.step(kDt);
    world.step(kDt);
    (void)tree;
    EXPECT_EQ(terrainProbe->seen, Seen{"collision-enter:Site"});
}

// Model lies inside RangeVolume from the first step, and both are children of Plane, which holds
// the body. Neither hears the other, before or after the move.
TEST(PhysicsContacts, OneHierarchyOrOneBodyNeverTouchesItself) {
    engine::World world;
    auto* plane = box(world, "Plane", {0, 0, 0}, {2, 1, 4});
    auto* volume = box(world, "RangeVolume", {0, 0, 0}, {10, 10, 10}, true);
    volume->transform().setParent(&plane->transform());
    auto* model = box(world, "Model", {0, 0, 0}, {1, 1, 1});
    model->transform().setParent(&plane->transform());
    plane->gameObject().addComponent<engine::Rigidbody>();
    auto* enemy = box(world, "Enemy", {0, 0, 50}, {1, 1, 1});
    auto* volumeProbe = probe(volume);
    auto* modelProbe = probe(model);
    world.step(kDt);
    // At z = 45 the volume spans 40 to 50 and meets the enemy, whose near face is at 49.5. Plane
    // and Model end at 47 and 45.5, so only the volume should report it.
    plane->transform().setPosition({0, 0, 45});   // everything moves together onto the enemy
    world.step(kDt);
    (void)enemy;
    EXPECT_EQ(volumeProbe->seen, Seen{"trigger-enter:Enemy"});
    EXPECT_EQ(modelProbe->seen, Seen{});
}

// A fast projectile moved by its transform is swept along its step.
struct SweepCase {
    const char* label;
    bool targetIsTrigger;
    float bulletRadius;
    float stepLength;
};

class FastBullet : public ::testing::TestWithParam<SweepCase> {};

TEST_P(FastBullet, CannotPassThroughAThinTarget) {
    const SweepCase& c = GetParam();
    engine::World world;
    auto* wall = box(world, "Wall", {0, 0, 0}, {4, 4, 0.05f}, c.targetIsTrigger);
    // From z = -2.6, steps of 5 land at 2.4, 7.4 and 12.4. Steps of 1.5 land at -1.1, 0.4 and 1.9,
    // where a radius of 0.3 still leaves the sphere 0.075 clear of the wall. Only a sweep between
    // positions can find the hit.
    auto* bullet = sphere(world, "Bullet", {0.3f, -0.2f, -2.6f}, c.bulletRadius);
    auto* wallProbe = probe(wall);
    auto* bulletProbe = probe(bullet);
    world.step(kDt);
    Vec3 p = bullet->transform().position();
    for (int i = 0; i < 3; ++i) {
        p.z += c.stepLength;   // never inside the wall at a step
        moveTo(bullet, p);
        world.step(kDt);
    }
    std::string kind = c.targetIsTrigger ? "trigger-enter:" : "collision-enter:";
    // A minimum, not an exact count, because a trigger wall also hears the bullet leave on a later
    // step. Only the first event is compared.
    ASSERT_GE(wallProbe->seen.size(), 1u);
    EXPECT_EQ(wallProbe->seen[0], kind + "Bullet");
    EXPECT_EQ(bulletProbe->seen[0], kind + "Wall");
    if (!c.targetIsTrigger) {
        // The swept contact is the point of impact on the wall's near face.
        Vec3 impact = bulletProbe->lastCollision.point;
        EXPECT_NEAR(impact.x, 0.3f, 1e-3);
        EXPECT_NEAR(impact.y, -0.2f, 1e-3);
        EXPECT_NEAR(impact.z, -0.025f, 1e-3);
        // The wall is at rest, so the bullet sees minus its own velocity: 5 units in 1/60 s gives
        // -300, and 1.5 units gives -90.
        EXPECT_NEAR(bulletProbe->lastCollision.relativeVelocity.z, -c.stepLength / kDt, 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, FastBullet,
    ::testing::Values(SweepCase{"bulletIntoWall", false, 0.1f, 5.0f}, SweepCase{"bulletIntoTrigger", true, 0.1f, 5.0f},
                      SweepCase{"slowerMissile", false, 0.3f, 1.5f}),
    [](const ::testing::TestParamInfo<SweepCase>& i) { return std::string(i.param.label); });

TEST(PhysicsContacts, ASweptSolidStopsAtTheFirstSolidAndMeetsTriggersOnTheWay) {
    engine::World world;
    auto* sensor = box(world, "Sensor", {0, 0, -1}, {4, 4, 0.05f}, true);
    auto* near = box(world, "Near", {0, 0, 0}, {4, 4, 0.05f});
    auto* far = box(world, "Far", {0, 0, 1}, {4, 4, 0.05f});
    auto* bullet = sphere(world, "Bullet", {0, 0, -3}, 0.1f);
    auto* sensorProbe = probe(sensor);
    auto* nearProbe = probe(near);
    auto* farProbe = probe(far);
    world.step(kDt);
    // The path from z = -3 to 3 crosses all three boxes in one step. Far gets no event because the
    // sweep ends at Near, the first solid, while the sensor in front of it is a trigger and does
    // not end it.
    moveTo(bullet, {0, 0, 3});
    world.step(kDt);
    EXPECT_EQ(sensorProbe->seen, Seen{"trigger-enter:Bullet"});
    EXPECT_EQ(nearProbe->seen, Seen{"collision-enter:Bullet"});
    EXPECT_TRUE(farProbe->seen.empty());
    // The swept overlap lasts one step: the trigger hears the bullet leave.
    moveTo(bullet, {0, 0, 9});
    world.step(kDt);
    EXPECT_EQ(sensorProbe->seen, (Seen{"trigger-enter:Bullet", "trigger-exit:Bullet"}));
}

TEST(PhysicsContacts, VelocityIsTheMotionOverTheStep) {
    engine::World world;
    auto* ship = box(world, "Ship", {0, 0, 0}, {1, 1, 1});
    auto* body = ship->gameObject().addComponent<engine::Rigidbody>();
    auto* rock = box(world, "Rock", {0, 0, 3}, {1, 1, 1});
    auto* rockProbe = probe(rock);
    auto* shipProbe = probe(ship);
    world.step(kDt);
    // The body has not moved yet, so the first step must report zero and not a jump from some
    // default position.
    EXPECT_EQ(body->velocity(), Vec3(0, 0, 0));
    // The ship now spans z 2 to 3 and the rock starts at 2.5, so they touch in the same step that
    // gives the velocity: 0.5 / kDt = 30 in y and 2.5 / kDt = 150 in z.
    moveTo(ship, {0, 0.5f, 2.5f});
    world.step(kDt);
    Vec3 v = body->velocity();
    EXPECT_NEAR(v.y, 0.5f / kDt, 1e-2);
    EXPECT_NEAR(v.z, 2.5f / kDt, 1e-2);
    // relativeVelocity is the other's velocity minus one's own.
    EXPECT_NEAR(rockProbe->lastCollision.relativeVelocity.z, 2.5f / kDt, 1e-2);
    EXPECT_NEAR(shipProbe->lastCollision.relativeVelocity.z, -2.5f / kDt, 1e-2);
    // A step without movement brings the velocity back to zero; the value from the last move is
    // not kept.
    world.step(kDt);
    EXPECT_EQ(body->velocity(), Vec3(0, 0, 0));
}

TEST(PhysicsContacts, LayersThatNeverMeetRaiseNothing) {
    engine::World world;
    engine::PhysicsWorld& physics = world.physics();
    int playerShot = physics.layerIndex("PlayerProjectile");
    int enemy = physics.layerIndex("Enemy");
    // Both names must resolve to usable indexes before they serve as layers, or the checks below
    // would test nothing meaningful.
    ASSERT_GE(playerShot, 0);
    ASSERT_GE(enemy, 0);
    auto* target = box(world, "Target", {0, 0, 0}, {1, 1, 1}, false, playerShot);
    auto* shot = sphere(world, "Shot", {0, 0, -5}, 0.2f, false, playerShot);
    auto* targetProbe = probe(target);
    world.step(kDt);
    // The shot sits in the middle of the target, but both are on the same layer and that layer
    // does not meet itself.
    moveTo(shot, {0, 0, 0});
    world.step(kDt);
    EXPECT_TRUE(targetProbe->seen.empty());

    // Changing the target's layer while they overlap makes the pair begin.
    target->gameObject().layer = enemy;
    world.step(kDt);
    EXPECT_EQ(targetProbe->seen, Seen{"collision-enter:Shot"});

    // So does changing the matrix at run time, here ending a trigger pair.
    auto* volume = box(world, "Volume", {20, 0, 0}, {4, 4, 4}, true, enemy);
    auto* volumeProbe = probe(volume);
    moveTo(shot, {20, 0, 0});
    world.step(kDt);
    EXPECT_EQ(volumeProbe->seen, Seen{"trigger-enter:Shot"});
    // Here the exit is sent, unlike when an object is deactivated or its collider disabled: both
    // colliders still take part, only the pair stops counting.
    physics.setLayersMeet(enemy, playerShot, false);
    world.step(kDt);
    EXPECT_EQ(volumeProbe->seen, (Seen{"trigger-enter:Shot", "trigger-exit:Shot"}));
}

TEST(PhysicsContacts, ShapesFollowScaleAndCenter) {
    engine::World world;
    auto* target = box(world, "Target", {0, 0, 0}, {1, 1, 1});
    auto* mover = sphere(world, "Mover", {0, 0, -5}, 0.1f);
    auto* targetProbe = probe(target);
    world.step(kDt);
    // With radius 0.1 the sphere spans z -1.3 to -1.1, clear of the face at -0.5 but within the
    // -1.5 that the scaled box reaches later.
    moveTo(mover, {0, 0, -1.2f});   // outside a unit box
    world.step(kDt);
    EXPECT_TRUE(targetProbe->seen.empty());
    target->transform().setLocalScale({1, 1, 3});   // now reaches z = -1.5
    world.step(kDt);
    EXPECT_EQ(targetProbe->seen, Seen{"collision-enter:Mover"});

    // Moves the sphere away for a step so the first pair ends. Solids report no exit, and without
    // this break the next overlap would be a continued contact with no second enter.
    moveTo(mover, {0, 3, 0});
    world.step(kDt);
    target->center = {0, 1, 0};   // local offset, scaled: the box now spans y 0.5..1.5
    // The sphere spans y 1.45 to 1.65 and dips 0.05 into the shifted box. Had the center been
    // ignored, the box would end at y = 0.5 and miss it.
    moveTo(mover, {0, 1.55f, 0});
    world.step(kDt);
    EXPECT_EQ(targetProbe->seen, (Seen{"collision-enter:Mover", "collision-enter:Mover"}));
}

}  // namespace

}  // namespace contact_test
}  // namespace
