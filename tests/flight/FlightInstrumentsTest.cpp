/*
 * Checks cockpit instruments and small flight animations in worlds built by hand, with no scene
 * file. A test creates objects, wires references and sets the starting state before it steps the
 * world, because the components do their work during a step. Results are read from what a player
 * would see: transforms, active flags and label text. The altitude, spin and readout cases come
 * from tables.
 */
#include <gtest/gtest.h>

#include "TestNames.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/TextMesh.h"
#include "flight/AfterburnerAnimatior.h"
#include "flight/AltimeterController.h"
#include "flight/AngulerController.h"
#include "flight/FighterController.h"
#include "flight/RotateObject.h"
#include "flight/Speedometer.h"

namespace {
namespace flight_instruments_test {

using engine::Vec3;
using engine::World;

namespace {

// expectedY is 4 - 8.7 * height / 100: height 50 gives -0.35 and height 250 gives -17.75, with no
// clamping at the maximum.
struct AltitudeCase {
    float height;
    float expectedY;   // with reference 4 and fighterMaxAltitude 100
};

class Altimeter : public ::testing::TestWithParam<AltitudeCase> {};

// The tape moves down 8.7 local units from height 0 to the maximum, and on beyond both ends.
TEST_P(Altimeter, TheTapeFollowsTheHeight) {
    const AltitudeCase& c = GetParam();
    World world;
    auto* jet = world.createObject("Jet");
    auto* motion = jet->addComponent<FighterController>();
    // Far above the tested heights, so the jet's own ceiling cannot pull 250 down before the tape
    // reads it.
    motion->maximumY = 1e6f;
    auto* cockpit = world.createObject("Cockpit");
    // An offset parent makes local and world positions differ, so the checks below hold only if
    // the tape is placed in local space.
    cockpit->transform().setPosition(Vec3{50, 50, 50});
    auto* tape = world.createObject("Tape", &cockpit->transform());
    auto* altimeter = tape->addComponent<AltimeterController>();
    altimeter->fighterController = engine::Ref<FighterController>(motion);
    altimeter->fighterMaxAltitude = 100;
    altimeter->reference = 4;
    jet->transform().setPosition(Vec3{7, c.height, -3});
    world.step(1.0f / 60);
    const Vec3 p = tape->transform().localPosition();
    EXPECT_FLOAT_EQ(p.x, 0.23f);
    EXPECT_NEAR(p.y, c.expectedY, 1e-4f);
    EXPECT_FLOAT_EQ(p.z, 1.0f);
    // The test assigned only fighterController; the altimeter must have filled in fighter from it.
    EXPECT_EQ(altimeter->fighter.get(), &jet->transform());
}

INSTANTIATE_TEST_SUITE_P(Instruments, Altimeter, ::testing::Values(
    AltitudeCase{0, 4}, AltitudeCase{100, 4 - 8.7f}, AltitudeCase{50, 4 - 4.35f}, AltitudeCase{250, 4 - 21.75f},
    AltitudeCase{-20, 4 + 1.74f}),
    testnames::by([](const AltitudeCase& c) { return testnames::join("height", c.height); }));

TEST(AngulerController, ShowsHeadingAndRollOnTheJetButNeverThePitch) {
    World world;
    auto* jet = world.createObject("Jet");
    auto* indicator = world.createObject("Indicator");
    auto* anguler = indicator->addComponent<AngulerController>();
    anguler->fighter = engine::Ref<engine::Transform>(&jet->transform());
    struct Attitude { Vec3 euler; Vec3 shown; };
    const Attitude cases[] = {{{20, 90, 30}, {0, 90, 30}}, {{-40, 200, 350}, {0, 200, 350}}, {{0, 0, 0}, {0, 0, 0}}};
    for (const Attitude& a : cases) {
        // The place changes along with the attitude, (90, 3, -20) and then (200, 3, 40), so the
        // indicator has to keep following the jet.
        jet->transform().setPosition(Vec3{a.euler.y, 3, -a.euler.x});
        jet->transform().setEulerAngles(a.euler);
        world.step(1.0f / 60);
        // Compared as rotations, because different Euler triples can describe the same attitude.
        EXPECT_LT(engine::math::angle(indicator->transform().rotation(), engine::math::euler(a.shown)), 0.05f);
        EXPECT_NEAR(glm::length(indicator->transform().position() - jet->transform().position()), 0, 1e-5f);
    }
}

TEST(AngulerController, SwitchesItselfOffForGoodWhenTheJetIsGone) {
    World world;
    auto* jet = world.createObject("Jet");
    auto* indicator = world.createObject("Indicator");
    indicator->addComponent<AngulerController>()->fighter = engine::Ref<engine::Transform>(&jet->transform());
    world.step(0.1f);
    EXPECT_TRUE(indicator->activeSelf());
    world.destroy(jet);
    world.step(0.1f);   // the jet goes at the end of this frame
    world.step(0.1f);
    EXPECT_FALSE(indicator->activeSelf());
    // A reference that was never assigned counts the same as a destroyed jet, and one step is
    // enough to switch the object off.
    auto* unset = world.createObject("Unset");
    unset->addComponent<AngulerController>();
    world.step(0.1f);
    EXPECT_FALSE(unset->activeSelf());
}

TEST(AfterburnerAnimatior, TheTwoFlamesSwapEveryFrame) {
    World world;
    auto* burner = world.createObject("Afterburner");
    auto* a = world.createObject("Flame", &burner->transform());
    auto* b = world.createObject("Flame2", &burner->transform());
    auto* anim = burner->addComponent<AfterburnerAnimatior>();
    anim->inercore01 = engine::Ref<engine::GameObject>(a);
    anim->inercore02 = engine::Ref<engine::GameObject>(b);
    int aShown = 0, bShown = 0;
    for (int i = 0; i < 60; ++i) {
        world.step(1.0f / 60);
        ASSERT_NE(a->activeSelf(), b->activeSelf()) << "exactly one flame at a time";
        aShown += a->activeSelf();
        bShown += b->activeSelf();
        // Frame 0 is skipped here, but the totals settle it: odd frames 1 to 59 already give a its
        // 30, so b must have shown on frame 0.
        if (i > 0) {
            ASSERT_EQ(a->activeSelf(), i % 2 == 1) << "frame " << i;
        }
    }
    EXPECT_EQ(aShown, 30);
    EXPECT_EQ(bShown, 30);
}

struct SpinCase {
    bool x, y, z;
    float speed;
    Vec3 perSecond;
};

class Spin : public ::testing::TestWithParam<SpinCase> {};

// Turns about its own axes: after one second the local rotation is start * Euler(rate).
TEST_P(Spin, RotatesAboutItsOwnAxes) {
    const SpinCase& c = GetParam();
    World world;
    auto* o = world.createObject("Dish");
    // A tilted start makes the multiplication order matter: turning about world axes would give
    // Euler(rate) * start, a different rotation.
    const engine::Quat start = engine::math::euler(30, 40, 10);
    o->transform().setLocalRotation(start);
    auto* spin = o->addComponent<RotateObject>();
    spin->x = c.x;
    spin->y = c.y;
    spin->z = c.z;
    // A speed of 0 in the table means keeping the component's own default, which the first row
    // expects to be 2.
    if (c.speed > 0) spin->speed = c.speed;
    // Ten steps of 0.1 s make one second, so perSecond is the whole turn expected.
    for (int i = 0; i < 10; ++i) world.step(0.1f);
    const engine::Quat expected = engine::math::multiply(start, engine::math::euler(c.perSecond));
    EXPECT_LT(engine::math::angle(o->transform().localRotation(), expected), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Instruments, Spin, ::testing::Values(
    SpinCase{false, true, false, 0, {0, 2, 0}},      // default: 2 degrees per second
    SpinCase{true, false, false, 45, {45, 0, 0}},
    SpinCase{false, false, true, 90, {0, 0, 90}},
    SpinCase{false, false, false, 90, {0, 0, 0}}),
    testnames::by([](const SpinCase& c) { return testnames::join(c.x ? "x" : "", c.y ? "y" : "", c.z ? "z" : "", c.x || c.y || c.z ? "" : "noAxis", "speed", c.speed); }));

// The expected text follows scale * speed / 10, with the scale picked by storedFighter.
struct ReadoutCase {
    int storedFighter;
    float speed;
    const char* text;   // scales 100, 120, 150
};

class SpeedReadout : public ::testing::TestWithParam<ReadoutCase> {};

TEST_P(SpeedReadout, ShowsKmhTruncatedTowardZero) {
    const ReadoutCase& c = GetParam();
    World world;
    world.prefs().setInt("currentFighter", c.storedFighter);
    auto* jet = world.createObject("Jet");
    auto* motion = jet->addComponent<FighterController>();
    motion->speed = c.speed;
    motion->maximumY = 1000;
    auto* label = world.createObject("Speed")->addComponent<engine::TextMesh>();
    auto* meter = label->gameObject().addComponent<Speedometer>();
    meter->fighterController = engine::Ref<FighterController>(motion);
    meter->textMesh = engine::Ref<engine::TextMesh>(label);
    meter->listOfMaxSpeed = {100, 120, 150};
    world.step(1.0f / 60);
    EXPECT_EQ(label->text, c.text);
}

// 120 * 3.3 / 10 = 39.6 shows 39, and 150 * 6.66 / 10 = 99.9 shows 99. The negative row separates
// truncation from floor: 100 * -0.15 / 10 = -1.5 shows -1, where floor would give -2.
INSTANTIATE_TEST_SUITE_P(Instruments, SpeedReadout, ::testing::Values(
    ReadoutCase{0, 9.0f, "Speed: 90 km/h"}, ReadoutCase{1, 3.3f, "Speed: 39 km/h"},
    ReadoutCase{2, 6.66f, "Speed: 99 km/h"}, ReadoutCase{0, 0.0f, "Speed: 0 km/h"},
    ReadoutCase{0, -0.15f, "Speed: -1 km/h"}, ReadoutCase{2, 0.06f, "Speed: 0 km/h"}),
    testnames::by([](const ReadoutCase& c) { return testnames::join("fighter", c.storedFighter, "speed", c.speed); }));

}  // namespace

}  // namespace flight_instruments_test
}  // namespace
