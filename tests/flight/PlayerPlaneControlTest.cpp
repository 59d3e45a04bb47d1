#include <gtest/gtest.h>

#include <cmath>

#include "FlightTestRig.h"
#include "TestNames.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/platform/Device.h"
#include "engine/tween/Tween.h"
#include "input/InputController.h"

namespace {
namespace player_plane_control_test {

using engine::KeyCode;
using engine::Vec3;
using flighttest::Rig;
using flighttest::rigScene;

namespace {

float headingOf(const engine::Transform& t) { return t.eulerAngles().y; }

// Listens for the banner request the flight makes before its first frame.
class BannerProbe : public engine::Component {
public:
    int banners = 0;
    void ShowBanner() { ++banners; }
};
KESTRAVA_COMPONENT(BannerProbe, state(banners), methods(ShowBanner))
KESTRAVA_REGISTER(BannerProbe)

// --- demands

struct SaturationCase {
    const char* name;
    float movementSpeed;
    KeyCode key;
    bool turnAxis;       // movementLeftRight, else movementUpDown
    float limit;         // the value the demand saturates at
};

class DemandSaturation : public ::testing::TestWithParam<SaturationCase> {};

// The demand grows by movementSpeed per second of holding and stops at its limit; the time to get
// there is |limit| / movementSpeed, to within a frame.
TEST_P(DemandSaturation, ReachesItsLimitAfterLimitOverRate) {
    const SaturationCase& c = GetParam();
    Rig rig(rigScene({{"movementSpeed", c.movementSpeed}}));
    rig.keys->held = {c.key};
    const float expected = std::fabs(c.limit) / c.movementSpeed;
    float reachedAt = -1;
    float previous = 0;
    for (int frame = 0; frame < static_cast<int>((expected + 2) * 60); ++frame) {
        rig.step();
        const float demand = c.turnAxis ? rig.plane->movementLeftRight : rig.plane->movementUpDown;
        ASSERT_LE(std::fabs(demand), std::fabs(c.limit)) << "never beyond the limit";
        ASSERT_GE(std::fabs(demand), std::fabs(previous)) << "grows monotonically while held";
        previous = demand;
        if (demand == c.limit) { reachedAt = rig.time(); break; }
    }
    ASSERT_GE(reachedAt, 0) << "the demand never reached " << c.limit;
    EXPECT_NEAR(reachedAt, expected, 2.0f / 60.0f);
}

INSTANTIATE_TEST_SUITE_P(Flight, DemandSaturation, ::testing::Values(
    SaturationCase{"RightAtDefaultRate", 0.01f, KeyCode::RightArrow, true, -0.5f},
    SaturationCase{"LeftAtDefaultRate", 0.01f, KeyCode::LeftArrow, true, 0.5f},
    SaturationCase{"AKeyTurnsLeft", 0.1f, KeyCode::A, true, 0.5f},
    SaturationCase{"DKeyTurnsRight", 0.1f, KeyCode::D, true, -0.5f},
    SaturationCase{"FasterRateSaturatesSooner", 0.05f, KeyCode::RightArrow, true, -0.5f},
    SaturationCase{"UpArrowToDive", 0.1f, KeyCode::UpArrow, false, 1.5f},
    SaturationCase{"DownArrowToClimb", 0.1f, KeyCode::DownArrow, false, -1.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerPlaneControl, HoldingRightAtTheDefaultRateSaturatesAtFiftySecondsNotBeforeFortyNine) {
    Rig rig;
    rig.keys->held = {KeyCode::RightArrow};
    float firstAtLimit = -1;
    while (rig.time() < 52 && firstAtLimit < 0) {
        rig.step();
        if (rig.plane->movementLeftRight == -0.5f) firstAtLimit = rig.time();
        if (rig.time() < 49) {
            ASSERT_GT(rig.plane->movementLeftRight, -0.5f) << "at " << rig.time() << " s";
        }
    }
    EXPECT_GE(firstAtLimit, 49.0f);
    EXPECT_LE(firstAtLimit, 50.0f + 1.5f / 60.0f);
}

TEST(PlayerPlaneControl, ReleasingResetsBothDemandsInTheSameFrameAndTheTurnStops) {
    Rig rig(rigScene({{"movementSpeed", 0.2f}}));
    rig.keys->held = {KeyCode::RightArrow, KeyCode::UpArrow};
    rig.step(60);
    ASSERT_LT(rig.plane->movementLeftRight, -0.1f);
    ASSERT_GT(rig.plane->movementUpDown, 0.1f);
    rig.keys->held.clear();
    rig.step();
    EXPECT_EQ(rig.plane->movementLeftRight, 0.0f);
    EXPECT_EQ(rig.plane->movementUpDown, 0.0f);
    const float heading = headingOf(rig.player());
    rig.step(10);
    EXPECT_NEAR(headingOf(rig.player()), heading, 1e-3f);
}

TEST(PlayerPlaneControl, LeftAndRightTogetherTurnLeft) {
    Rig rig;
    rig.keys->held = {KeyCode::LeftArrow, KeyCode::RightArrow};
    rig.step(60);
    EXPECT_GT(rig.plane->movementLeftRight, 0.0f);
    rig.keys->held = {KeyCode::A, KeyCode::D};
    rig.step(60);
    EXPECT_NEAR(rig.plane->movementLeftRight, 2 * 0.01f, 1e-4f);
}

TEST(PlayerPlaneControl, AReversalWalksTheDemandBackThroughZeroAtTheSameRate) {
    Rig rig(rigScene({{"movementSpeed", 0.1f}}));
    rig.keys->held = {KeyCode::LeftArrow};
    rig.step(120);   // +0.2
    rig.keys->held = {KeyCode::RightArrow};
    rig.step(60);    // back by 0.1
    EXPECT_NEAR(rig.plane->movementLeftRight, 0.1f, 1e-3f);
    rig.step(180);   // through 0 to -0.2
    EXPECT_NEAR(rig.plane->movementLeftRight, -0.2f, 1e-3f);
}

struct StickCase {
    engine::Vec2 axis;
    float leftRightSign;   // sign of the demand after holding
    float upDownSign;
};

class MobileStick : public ::testing::TestWithParam<StickCase> {};

// On a phone the stick's signs steer; its deflection does not change the rate; the keys are ignored.
TEST_P(MobileStick, OnlyTheSignsOfTheAxisCount) {
    const StickCase& c = GetParam();
    Rig rig(rigScene({{"movementSpeed", 0.1f}}));
    rig.world->device().platform = engine::RuntimePlatform::Android;
    rig.keys->held = {KeyCode::LeftArrow, KeyCode::UpArrow};
    rig.step();
    InputController::SetMainAxis(c.axis);
    rig.step(60);
    EXPECT_NEAR(rig.plane->movementLeftRight, c.leftRightSign * 0.1f, 2e-3f);
    EXPECT_NEAR(rig.plane->movementUpDown, c.upDownSign * 0.1f, 2e-3f);
}

INSTANTIATE_TEST_SUITE_P(Flight, MobileStick, ::testing::Values(
    StickCase{{1.0f, 0.0f}, -1, 0},      // pushed right turns right
    StickCase{{0.05f, 0.0f}, -1, 0},     // a small push, the same rate
    StickCase{{-0.3f, 0.0f}, 1, 0},
    StickCase{{0.0f, 0.7f}, 0, 1},       // pushed up dives
    StickCase{{0.0f, -1.0f}, 0, -1},
    StickCase{{0.0f, 0.0f}, 0, 0}),     // at rest both demands stay 0, whatever keys are held
    testnames::by([](const StickCase& c) { return testnames::join("stick", c.axis.x, c.axis.y); }));

// --- body and model

TEST(PlayerPlaneControl, TurningChangesHeadingByTurnSpeedTimesDemandAndKeepsNoRoll) {
    Rig rig(rigScene({{"movementSpeed", 100.0f}, {"turnLeftRightSpeed", 40.0f}}));
    rig.player().setEulerAngles(Vec3{0, 90, 20});
    rig.keys->held = {KeyCode::LeftArrow};   // saturates to 0.5 in the first frame
    rig.step();
    const float start = headingOf(rig.player());
    rig.step(60);
    // Left demand 0.5 at 40 deg/s per unit: 20 degrees to the left in one second.
    EXPECT_NEAR(engine::math::deltaAngle(start, headingOf(rig.player())), -20.0f, 0.1f);
    const float roll = rig.player().eulerAngles().z;
    EXPECT_NEAR(std::min(roll, 360 - roll), 0.0f, 1e-3f);
}

TEST(PlayerPlaneControl, UpArrowDivesAndDownArrowClimbsWithAPositivePitchSpeed) {
    for (KeyCode key : {KeyCode::UpArrow, KeyCode::DownArrow}) {
        Rig rig(rigScene({{"movementSpeed", 100.0f}, {"moveUpDownSpeed", 30.0f}}));
        rig.keys->held = {key};
        rig.step(30);
        const float noseY = rig.player().forward().y;
        if (key == KeyCode::UpArrow) {
            EXPECT_LT(noseY, -0.2f);
        } else {
            EXPECT_GT(noseY, 0.2f);
        }
    }
}

struct BankCase {
    KeyCode key;
    float expectedBank;   // signed degrees of the model's roll, positive lowers the left wing
};

class ModelBank : public ::testing::TestWithParam<BankCase> {};

// The model's quaternion z is damped toward the demand; held at +-0.5 it settles where z = 0.5,
// a bank of 2 asin(0.5) = 60 degrees (the first frames pass through 53, where (0, 0, 0.5, 1)
// normalised would put it), and it trembles by the jitter of +-0.015.
TEST_P(ModelBank, SettlesOnTheDemandWithTheJitter) {
    const BankCase& c = GetParam();
    Rig rig(rigScene({{"movementSpeed", 100.0f}}));
    if (c.key != KeyCode::None) rig.keys->held = {c.key};
    bool passed53 = false;
    for (int i = 0; i < 180; ++i) {
        rig.step();
        float roll = rig.object("Player/Model").transform().localEulerAngles().z;
        if (roll > 180) roll -= 360;
        if (std::fabs(std::fabs(roll) - 53.13f) < 3.0f) passed53 = true;
    }
    const engine::Quat q = rig.object("Player/Model").transform().localRotation();
    float roll = rig.object("Player/Model").transform().localEulerAngles().z;
    if (roll > 180) roll -= 360;
    EXPECT_NEAR(roll, c.expectedBank, 2.0f);
    EXPECT_NEAR(q.z, c.expectedBank / 120.0f, 0.02f);
    if (c.expectedBank != 0) {
        EXPECT_TRUE(passed53);
    }
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);
    EXPECT_NEAR(q.y, 0.0f, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Flight, ModelBank, ::testing::Values(
    BankCase{KeyCode::LeftArrow, 60.0f}, BankCase{KeyCode::RightArrow, -60.0f}, BankCase{KeyCode::None, 0.0f}),
    testnames::by([](const BankCase& c) { return std::string(engine::Input::keyName(c.key)); }));

TEST(PlayerPlaneControl, TheJitterKeepsTheModelTremblingInLevelFlight) {
    Rig rig;
    std::set<float> seen;
    for (int i = 0; i < 60; ++i) {
        rig.step();
        seen.insert(rig.object("Player/Model").transform().localRotation().z);
    }
    EXPECT_GT(seen.size(), 30u);
    for (float z : seen) EXPECT_LE(std::fabs(z), 0.016f);
}

TEST(PlayerPlaneControl, ReleasingTweensTheBodyRollToZeroOverAFifthOfASecond) {
    Rig rig(rigScene({{"movementSpeed", 100.0f}, {"moveUpDownSpeed", 30.0f}}));
    rig.step();
    rig.player().setEulerAngles(Vec3{10, 45, 30});
    // Pitch input stops the levelling: the body keeps a roll (pitching about the tilted wing moves it a little).
    rig.keys->held = {KeyCode::UpArrow};
    rig.step(20);
    const float held = rig.player().eulerAngles().z;
    EXPECT_GT(held, 20.0f);
    EXPECT_LT(held, 40.0f);
    EXPECT_EQ(rig.world->tweens().runningCount(rig.player().gameObject()), 0);
    rig.keys->held.clear();
    rig.step(7);   // the tween has applied 0 .. 6/12 of the way
    const float half = rig.player().eulerAngles().z;
    EXPECT_NEAR(half, held * 0.5f, held * 0.1f);
    rig.step(7);   // 0.2 s have passed
    const float roll = rig.player().eulerAngles().z;
    EXPECT_NEAR(std::min(roll, 360 - roll), 0.0f, 1e-2f);
}

// --- ceiling and leash

TEST(FighterController, MovesAlongTheNoseAndIsHeldUnderTheCeiling) {
    Rig rig(rigScene({}, {0, 49, 0}));
    rig.motion->speed = 6;
    rig.motion->maximumY = 50;
    rig.player().setEulerAngles(Vec3{-45, 0, 0});   // nose 45 degrees up
    rig.step();
    const Vec3 start = rig.player().position();
    for (int i = 0; i < 120; ++i) {
        rig.step();
        ASSERT_LE(rig.player().position().y, 50.0f);
    }
    EXPECT_EQ(rig.player().position().y, 50.0f);
    // The horizontal part of the motion goes on: 6 * cos 45 per second.
    EXPECT_NEAR(rig.player().position().z - start.z, 2 * 6 * std::sqrt(0.5f), 0.05f);
    EXPECT_NEAR(rig.player().position().x, start.x, 1e-4f);
}

TEST(FighterController, StraightUpIntoTheCeilingGoesNowhere) {
    Rig rig(rigScene({}, {3, 50, 4}));
    rig.motion->speed = 6;
    rig.motion->maximumY = 50;
    rig.player().setEulerAngles(Vec3{-90, 0, 0});
    rig.step(30);
    EXPECT_NEAR(rig.player().position().x, 3.0f, 1e-3f);
    EXPECT_NEAR(rig.player().position().z, 4.0f, 1e-3f);
    EXPECT_EQ(rig.player().position().y, 50.0f);
}

TEST(FighterController, DisabledItStopsTheForwardMotion) {
    Rig rig;
    rig.motion->speed = 5;
    rig.step();
    rig.motion->setEnabled(false);
    const Vec3 at = rig.player().position();
    rig.step(30);
    EXPECT_EQ(rig.player().position(), at);
}

struct LeashCase {
    Vec3 position;
    bool snaps;
};

class Leash : public ::testing::TestWithParam<LeashCase> {};

// Outside the area the jet faces "Origem" in one frame, even against the player's turn.
TEST_P(Leash, OutsideTheAreaTheJetFacesOrigemAtOnce) {
    const LeashCase& c = GetParam();
    Rig rig(rigScene({{"maxDistanceFromOrigem", 100}, {"movementSpeed", 100.0f}}, {c.position.x, c.position.y, c.position.z}));
    rig.keys->held = {KeyCode::RightArrow};
    rig.step();
    const Vec3 toCentre = glm::normalize(-rig.player().position());
    const float facing = glm::dot(rig.player().forward(), toCentre);
    if (c.snaps) {
        EXPECT_NEAR(facing, 1.0f, 1e-4f);
    } else {
        EXPECT_LT(facing, 0.9f);
    }
}

INSTANTIATE_TEST_SUITE_P(Flight, Leash, ::testing::Values(
    LeashCase{{0, 0, 101}, true}, LeashCase{{-80, 60, 30}, true}, LeashCase{{0, 0, 99}, false},
    LeashCase{{60, 10, 60}, false}),
    testnames::by([](const LeashCase& c) { return testnames::join("at", c.position.x, c.position.y, c.position.z); }));

// The turn-back: in the band inside the edge, a nose pointing more than 45 degrees away from the
// centre is turned toward it about the world's up axis, at returnTurnSpeed times how deep the jet is
// in the band, and the model banks into the turn. Area radius 100, band 40, 90 degrees per second.
struct TurnBackCase {
    const char* name;
    Vec3 position;
    float heading;
    float turn;   // expected heading change in one frame, degrees (+ right)
};

class TurnBack : public ::testing::TestWithParam<TurnBackCase> {};

TEST_P(TurnBack, EasesTheNoseTowardTheCentreInTheBandInsideTheEdge) {
    const TurnBackCase& c = GetParam();
    Rig rig(rigScene({{"maxDistanceFromOrigem", 100}, {"returnZone", 40}, {"returnTurnSpeed", 90}},
                     {c.position.x, c.position.y, c.position.z}));
    rig.player().setEulerAngles(Vec3{0, c.heading, 0});
    rig.step();
    const float turned = engine::math::deltaAngle(c.heading, headingOf(rig.player()));
    EXPECT_NEAR(turned, c.turn, 1e-3f);
    EXPECT_NEAR(rig.plane->_returnTurn, c.turn * 60, 0.05f) << "the turn-back's rate, degrees per second";
    EXPECT_NEAR(rig.player().eulerAngles().x, 0, 1e-3f) << "a level turn keeps the pitch";
    EXPECT_NEAR(rig.player().eulerAngles().z, 0, 1e-3f) << "and the body's roll";
    if (c.turn != 0) {
        rig.step(20);
        // The model banks as a turn of the stick would: right turns lower the right wing (z < 0).
        EXPECT_LT(rig.object("Player/Model").transform().localRotation().z * c.turn, 0.0f) << "the model banks into it";
    }
}

INSTANTIATE_TEST_SUITE_P(Flight, TurnBack, ::testing::Values(
    TurnBackCase{"InsideTheBandNothing", {0, 0, 55}, 0, 0},
    TurnBackCase{"StraightOutAQuarterDeepTurnsRight", {0, 0, 70}, 0, 90 * 0.25f / 60},
    TurnBackCase{"StraightOutAtTheEdgeFullRate", {0, 0, 100}, 0, 90.0f / 60},
    TurnBackCase{"AlongTheEdgeTurnsInward", {0, 0, 90}, 270, -90 * 0.75f / 60},
    TurnBackCase{"OffTheCentreToTheLeftTurnsLeft", {0, 0, 80}, 300, -90 * 0.5f / 60},
    TurnBackCase{"PointingInwardNothing", {0, 0, 90}, 150, 0},
    TurnBackCase{"ThreeDimensionalDistanceCounts", {0, 60, 60}, 0, 90 * (84.852814f - 60) / 40 / 60}),
    [](const auto& info) { return std::string(info.param.name); });

// It never turns the nose past 45 degrees off the centre's bearing, and without a band the area keeps
// only its edge (the leash).
TEST(PlayerPlaneControl, TurnBackStopsAtFortyFiveDegreesAndNeedsABand) {
    Rig rig(rigScene({{"maxDistanceFromOrigem", 100}, {"returnZone", 40}, {"returnTurnSpeed", 6000}}, {0, 0, 95}));
    rig.player().setEulerAngles(Vec3{0, 90, 0});
    rig.step();
    EXPECT_NEAR(headingOf(rig.player()), 135, 1e-3f) << "the centre lies at 180";

    Rig bare(rigScene({{"maxDistanceFromOrigem", 100}}, {0, 0, 95}));
    bare.player().setEulerAngles(Vec3{0, 0, 0});
    bare.step(5);
    EXPECT_NEAR(headingOf(bare.player()), 0, 1e-4f);
    EXPECT_EQ(bare.plane->_returnTurn, 0);
}

TEST(PlayerPlaneControl, WithoutOrigemThereIsNoLeash) {
    engine::Json scene = rigScene({{"maxDistanceFromOrigem", 10}}, {0, 0, 200});
    scene["objects"].erase(0);   // no "Origem"
    engine::log::setEcho(false);
    Rig rig(scene);
    engine::log::setEcho(true);
    const Vec3 nose = rig.player().forward();
    rig.step(5);
    EXPECT_NEAR(glm::dot(rig.player().forward(), nose), 1.0f, 1e-5f);
}

// --- set-up and views

TEST(PlayerPlaneControl, PublishesItselfAndTheAircraftAndAsksForTheBanner) {
    engine::Json scene = rigScene();
    scene["objects"].push_back({{"name", "AdController"}, {"components", {{"BannerProbe", engine::Json::object()}}}});
    Rig rig(scene);
    EXPECT_EQ(PlayerPlaneControl::SharedInstance(), rig.plane) << "registered at creation";
    EXPECT_FALSE(PlayerPlaneControl::playerTransform);
    rig.step();
    EXPECT_EQ(PlayerPlaneControl::playerTransform.get(), &rig.player());
    EXPECT_EQ(rig.world->find("AdController")->getComponent<BannerProbe>()->banners, 1);
    EXPECT_EQ(rig.world->device().orientation, engine::ScreenOrientation::LandscapeLeft);
}

struct FighterCase {
    int stored;            // -1: nothing stored
    const char* shown;
};

class FighterSelection : public ::testing::TestWithParam<FighterCase> {};

// The stored index picks the model; the other two stay as the scene has them (inactive).
TEST_P(FighterSelection, TheStoredIndexPicksTheModelShownInTheChaseView) {
    const FighterCase& c = GetParam();
    engine::log::setEcho(false);
    Rig rig(rigScene(), c.stored);
    rig.step();
    engine::log::setEcho(true);
    for (const char* name : {"F22", "F17", "S37"}) {
        const bool shown = std::string(name) == c.shown;
        EXPECT_EQ(rig.object(std::string("Player/Model/") + name).activeSelf(), shown) << name;
    }
    EXPECT_EQ(PlayerPlaneControl::fighter.get(), &rig.object(std::string("Player/Model/") + c.shown));
}

INSTANTIATE_TEST_SUITE_P(Flight, FighterSelection, ::testing::Values(
    FighterCase{-1, "F22"}, FighterCase{0, "F22"}, FighterCase{1, "F17"}, FighterCase{2, "S37"},
    FighterCase{7, "F22"}),   // out of range: the first jet rather than none
    testnames::by([](const FighterCase& c) { return c.stored < 0 ? std::string("nothingStored") : testnames::join("stored", c.stored); }));

TEST(PlayerPlaneControl, ToggleViewAlternatesChaseAndCockpit) {
    Rig rig(rigScene(), 1);
    rig.step();
    auto* chase = rig.camera().getComponent<SmoothFollow3D>();
    auto* cockpit = rig.camera().getComponent<DummyFollow>();
    struct View { bool cockpit; float fov; };
    const View expected[] = {{false, 50}, {true, 70}, {false, 50}, {true, 70}};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) rig.plane->ToggleView();
        const View& v = expected[i];
        SCOPED_TRACE("after " + std::to_string(i) + " toggles");
        EXPECT_EQ(rig.camera().fieldOfView, v.fov);
        EXPECT_EQ(chase->enabled(), !v.cockpit);
        EXPECT_EQ(cockpit->enabled(), v.cockpit);
        EXPECT_EQ(rig.object("Anguler").activeSelf(), v.cockpit);
        EXPECT_EQ(rig.object("Altimeter").activeSelf(), v.cockpit);
        EXPECT_EQ(rig.object("Player/Model/F17").activeSelf(), !v.cockpit);
        EXPECT_FALSE(rig.object("Player/Model/F22").activeSelf());
        EXPECT_EQ(rig.plane->_isCockpitView, !v.cockpit) << "the flag names the next view";
        rig.step();
    }
}

TEST(PlayerPlaneControl, TheCockpitViewSitsOnThePivotAndTheChaseViewBehindTheJet) {
    Rig rig;
    rig.motion->speed = 3;
    rig.step(30);
    const Vec3 behind = rig.player().position() - rig.camera().transform().position();
    EXPECT_GT(glm::dot(behind, rig.player().forward()), 5.0f) << "the chase camera trails the jet";
    rig.plane->ToggleView();
    rig.step();
    EXPECT_NEAR(glm::length(rig.camera().transform().position() - rig.object("Player/CockpitPivot").transform().position()), 0.0f, 1e-4f);
}

}  // namespace

}  // namespace player_plane_control_test
}  // namespace
