#include "engine/math/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine::math {
namespace {
namespace math_test {

constexpr float kDt = 1.0f / 60.0f;

void expectVec(const Vec3& expected, const Vec3& actual, float tol) {
    EXPECT_NEAR(expected.x, actual.x, tol);
    EXPECT_NEAR(expected.y, actual.y, tol);
    EXPECT_NEAR(expected.z, actual.z, tol);
}

// Same rotation, either sign of the quaternion.
void expectSameRotation(const Quat& expected, const Quat& actual, float tolDegrees = 0.01f) {
    EXPECT_LT(angle(expected, actual), tolDegrees)
        << "expected (" << expected.x << ", " << expected.y << ", " << expected.z << ", " << expected.w
        << ") got (" << actual.x << ", " << actual.y << ", " << actual.z << ", " << actual.w << ")";
}

// Collects error lines from the debug log for the life of the object.
struct ErrorLog {
    std::vector<std::string> lines;
    int handle;
    ErrorLog() {
        log::setEcho(false);
        handle = log::addListener([this](log::Level level, const std::string& text) {
            if (level == log::Level::Error) lines.push_back(text);
        });
    }
    ~ErrorLog() {
        log::removeListener(handle);
        log::setEcho(true);
    }
};

// --- basics

TEST(MathQuat, ProductAppliesRightOperandFirst) {
    const Quat qs[] = {euler(30, 0, 0), euler(0, 90, 0), euler(0, 0, 30), euler(100, 55, -11),
                       angleAxis(73, Vec3{1, 2, 3})};
    const Vec3 v{0.3f, -1.2f, 2.5f};
    for (const Quat& a : qs) {
        for (const Quat& b : qs) {
            expectVec(rotate(a, rotate(b, v)), rotate(multiply(a, b), v), 1e-4f);
        }
    }
    // Pitch down 30 first, then turn right 90: the nose ends pointing right and down.
    expectVec(Vec3{0.8660254f, -0.5f, 0.0f}, rotate(multiply(euler(0, 90, 0), euler(30, 0, 0)), kForward), 1e-5f);
}

TEST(MathQuat, ProductIsNotNormalised) {
    const Quat q = multiply(makeQuat(0, 0, 0, 2), makeQuat(0, 0, 0, 3));
    EXPECT_FLOAT_EQ(6.0f, q.w);
}

TEST(MathQuat, MakeQuatTakesXyzwOrder) {
    const Quat q = makeQuat(1, 2, 3, 4);
    EXPECT_EQ(1.0f, q.x);
    EXPECT_EQ(2.0f, q.y);
    EXPECT_EQ(3.0f, q.z);
    EXPECT_EQ(4.0f, q.w);
}

TEST(MathQuat, EqualityHasNoAbsButAngleDoes) {
    const Quat fullTurn = euler(0, 360, 0);
    EXPECT_NEAR(-1.0f, fullTurn.w, 1e-6f);
    EXPECT_FALSE(approxEqual(fullTurn, identity()));
    EXPECT_TRUE(approxEqual(euler(0, 10, 0), euler(0, 10, 0)));
    EXPECT_EQ(0.0f, angle(fullTurn, identity()));
    EXPECT_NEAR(90.0f, angle(identity(), euler(0, 90, 0)), 1e-3f);
    EXPECT_NEAR(180.0f, angle(identity(), euler(0, 180, 0)), 1e-3f);
    EXPECT_NEAR(170.0f, angle(identity(), euler(0, 190, 0)), 1e-3f);
}

TEST(MathQuat, NormalizeAndInverse) {
    EXPECT_TRUE(approxEqual(identity(), normalize(makeQuat(0, 0, 0, 0))));
    const Quat n = normalize(makeQuat(0, 0, 0.5f, 1));
    EXPECT_NEAR(1.0f, dot(n, n), 1e-6f);
    EXPECT_NEAR(0.4472136f, n.z, 1e-6f);

    const Quat q = euler(100, 55, -11);
    expectSameRotation(identity(), multiply(q, inverse(q)));
    expectVec(Vec3{1, 2, 3}, rotate(inverse(q), rotate(q, Vec3{1, 2, 3})), 1e-4f);
}

TEST(MathQuat, AngleAxisTurnsAboutTheGivenAxis) {
    // Axis length does not matter.
    expectVec(Vec3{1, 0, 0}, rotate(angleAxis(90, Vec3{0, 5, 0}), kForward), 1e-6f);
    expectSameRotation(euler(0, 0, 30), angleAxis(30, kForward));
    expectSameRotation(euler(30, 0, 0), angleAxis(30, kRight));
    EXPECT_TRUE(approxEqual(identity(), angleAxis(45, Vec3{0, 0, 0})));
}

// --- Euler build

TEST(MathEuler, BuildMatchesDocumentedQuaternion) {
    const Quat q = euler(100, 55, -11);
    EXPECT_NEAR(0.6479f, q.x, 1e-4f);
    EXPECT_NEAR(0.3606f, q.y, 1e-4f);
    EXPECT_NEAR(-0.4067f, q.z, 1e-4f);
    EXPECT_NEAR(0.5336f, q.w, 1e-4f);
    EXPECT_TRUE(approxEqual(q, euler(Vec3{100, 55, -11})));
}

TEST(MathEuler, BuildIsRollThenPitchThenHeading) {
    const Vec3 cases[] = {{100, 55, -11}, {30, 0, 0}, {0, 90, 0}, {0, 0, 30}, {-40, 200, 75}, {10, 370, -5}};
    for (const Vec3& e : cases) {
        const Quat expected =
            multiply(angleAxis(e.y, kUp), multiply(angleAxis(e.x, kRight), angleAxis(e.z, kForward)));
        EXPECT_TRUE(approxEqual(expected, euler(e))) << e.x << ", " << e.y << ", " << e.z;
    }
}

struct AxisFact {
    const char* what;
    Vec3 angles;
    Vec3 axis;
    Vec3 expected;
};

TEST(MathEuler, PositiveAnglesPitchDownTurnRightRaiseRightWing) {
    const AxisFact facts[] = {
        {"positive x pitches the nose down", {30, 0, 0}, kForward, {0, -0.5f, 0.8660254f}},
        {"positive y turns the nose right", {0, 90, 0}, kForward, {1, 0, 0}},
        {"positive z raises the right wing", {0, 0, 30}, kRight, {0.8660254f, 0.5f, 0}},
        {"positive z tilts the top to the left", {0, 0, 30}, kUp, {-0.5f, 0.8660254f, 0}},
        {"positive x tips the top forward", {30, 0, 0}, kUp, {0, 0.8660254f, 0.5f}},
    };
    for (const AxisFact& f : facts) {
        SCOPED_TRACE(f.what);
        expectVec(f.expected, rotate(euler(f.angles), f.axis), 1e-5f);
    }
}

// --- Euler read-back

struct ReadBack {
    Vec3 built;
    Vec3 read;
    float tol;
};

TEST(MathEuler, ReadBackWrapsAndSnapsAsDocumented) {
    const ReadBack cases[] = {
        {{100, 55, -11}, {80, 235, 169}, 1e-3f},   // past vertical folds back over
        {{87, 30, 10}, {87, 30, 10}, 1e-3f},       // just under the gimbal snap
        {{88, 30, 10}, {90, 20, 0}, 0.1f},         // snapped: heading - roll (the atan2(qy,qx) shortcut is 1° off)
        {{87.5f, 30, 10}, {90, 20, 0}, 0.1f},
        {{90, 30, 20}, {90, 10, 0}, 1e-3f},
        {{-90, 30, 20}, {270, 50, 0}, 1e-3f},      // looking straight up: heading + roll
        {{10, 370, -5}, {10, 10, 355}, 1e-3f},
        {{0, -0.001f, 0}, {0, -0.001f, 0}, 1e-5f}, // tiny negatives are not wrapped to ~360
        {{-30, 0, 0}, {330, 0, 0}, 1e-3f},
        {{0, -90, 0}, {0, 270, 0}, 1e-3f},
        {{0, 0, -0.01f}, {0, 0, 359.99f}, 1e-3f},  // just past the wrap threshold
        {{0, 0, 0}, {0, 0, 0}, 1e-6f},
    };
    for (const ReadBack& c : cases) {
        SCOPED_TRACE(::testing::Message() << "Euler(" << c.built.x << ", " << c.built.y << ", " << c.built.z << ")");
        expectVec(c.read, eulerAngles(euler(c.built)), c.tol);
    }
}

TEST(MathEuler, ReadBackAtTheSnapSetsRollToExactlyZero) {
    for (float pitch : {87.5f, 88.0f, 89.0f, 90.0f, -87.5f, -89.0f, -90.0f}) {
        const Vec3 e = eulerAngles(euler(pitch, 40, 25));
        EXPECT_EQ(pitch > 0 ? 90.0f : 270.0f, e.x) << pitch;
        EXPECT_EQ(0.0f, e.z) << pitch;
    }
}

TEST(MathEuler, ReadBackRebuildsTheSameRotationAwayFromTheSnap) {
    for (float x = -85; x <= 85; x += 17) {
        for (float y = -350; y <= 350; y += 70) {
            for (float z = -170; z <= 180; z += 50) {
                const Quat q = euler(x, y, z);
                const Vec3 e = eulerAngles(q);
                SCOPED_TRACE(::testing::Message() << x << ", " << y << ", " << z);
                expectSameRotation(q, euler(e), 0.02f);
                EXPECT_TRUE((e.x >= -0.01f && e.x <= 90.0f) || (e.x >= 270.0f && e.x < 360.0f)) << e.x;
                EXPECT_GT(e.y, -0.01f);
                EXPECT_LT(e.y, 360.0f);
                EXPECT_GT(e.z, -0.01f);
                EXPECT_LT(e.z, 360.0f);
            }
        }
    }
}

TEST(MathEuler, ReadBackOfAnUnnormalisedBankQuaternion) {
    // A bank built straight from components, as the cockpit model does, before and after normalising.
    expectVec(Vec3{0, 0, 53.1301f}, eulerAngles(normalize(makeQuat(0, 0, 0.5f, 1))), 1e-3f);
    expectVec(Vec3{0, 0, 53.1301f}, eulerAngles(makeQuat(0, 0, 0.5f, 1)), 1e-3f);
}

// --- look rotation

struct Look {
    Vec3 forward;
    Vec3 up;
};

TEST(MathLook, ForwardAlongTargetAndUpTowardHint) {
    // Cover each branch of the matrix conversion: positive trace, and x, y or z largest.
    const Look cases[] = {
        {{0, 0, 1}, {0, 1, 0}},  {{1, 0, 0}, {0, 1, 0}},   {{0, -1, 1}, {0, 1, 0}},
        {{0, 0, -1}, {0, 1, 0}}, {{0, 0, 1}, {0, -1, 0}},  {{0, 0, -1}, {0, -1, 0}},
        {{3, 4, -5}, {0, 1, 0}}, {{-2, 1, 0.5f}, {1, 1, 0}}, {{0, 0, 2}, {1, 0, 0}},
        {{1e-20f, 0, 0}, {0, 3, 0}},
    };
    for (const Look& c : cases) {
        SCOPED_TRACE(::testing::Message() << "forward (" << c.forward.x << ", " << c.forward.y << ", " << c.forward.z
                                          << ") up (" << c.up.x << ", " << c.up.y << ", " << c.up.z << ")");
        const Quat q = lookRotation(c.forward, c.up);
        EXPECT_NEAR(1.0f, dot(q, q), 1e-5f);
        const Vec3 f = c.forward / std::fmax(std::fabs(c.forward.x), std::fmax(std::fabs(c.forward.y), std::fabs(c.forward.z)));
        expectVec(glm::normalize(f), rotate(q, kForward), 1e-5f);
        EXPECT_NEAR(0.0f, glm::dot(rotate(q, kRight), c.up), 1e-5f);
        EXPECT_GT(glm::dot(rotate(q, kUp), c.up), 0.0f);
    }
}

TEST(MathLook, MatchesEulerForLevelAndPitchedViews) {
    expectSameRotation(euler(0, 90, 0), lookRotation(Vec3{1, 0, 0}));
    expectSameRotation(euler(45, 0, 0), lookRotation(Vec3{0, -1, 1}));
    expectSameRotation(euler(0, 180, 0), lookRotation(Vec3{0, 0, -1}));
    expectSameRotation(euler(0, 0, 180), lookRotation(Vec3{0, 0, 1}, Vec3{0, -1, 0}));
    expectSameRotation(identity(), lookRotation(Vec3{0, 0, 1}));
}

TEST(MathLook, ForwardAlongUpOrNoUpTurnsTheShortWayFromZ) {
    const Look cases[] = {{{0, 1, 0}, {0, 1, 0}}, {{0, -5, 0}, {0, 1, 0}}, {{1, 2, 3}, {0, 0, 0}},
                          {{0, 0, 1}, {0, 0, 1}}};
    for (const Look& c : cases) {
        const Quat q = lookRotation(c.forward, c.up);
        expectSameRotation(fromToRotation(kForward, c.forward), q);
        expectVec(glm::normalize(c.forward), rotate(q, kForward), 1e-5f);
    }
}

TEST(MathLook, ZeroForwardLogsAndGivesIdentity) {
    ErrorLog errors;
    EXPECT_TRUE(approxEqual(identity(), lookRotation(Vec3{0, 0, 0})));
    ASSERT_EQ(1u, errors.lines.size());
    EXPECT_NE(std::string::npos, errors.lines[0].find("lookRotation"));
    EXPECT_TRUE(approxEqual(identity(), lookRotation(Vec3{NAN, 0, 1})));
    EXPECT_EQ(2u, errors.lines.size());
}

TEST(MathLook, FromToRotationHandlesOppositeAndZero) {
    const Vec3 pairs[][2] = {{{0, 0, 1}, {0, 0, -1}}, {{1, 0, 0}, {-1, 0, 0}}, {{0, 2, 0}, {0, -1, 0}},
                             {{1, 2, 3}, {-3, 0, 1}}, {{0, 0, 1}, {0, 1, 0}}};
    for (const auto& p : pairs) {
        const Quat q = fromToRotation(p[0], p[1]);
        EXPECT_NEAR(1.0f, dot(q, q), 1e-5f);
        expectVec(glm::normalize(p[1]), rotate(q, glm::normalize(p[0])), 1e-5f);
    }
    EXPECT_TRUE(approxEqual(identity(), fromToRotation(Vec3{0, 0, 0}, kUp)));
    // Turning round from +z stays upright.
    expectVec(kUp, rotate(fromToRotation(kForward, -kForward), kUp), 1e-5f);
}

// --- interpolation

TEST(MathInterp, SlerpClampsTAndUnclampedExtrapolates) {
    const Quat a = euler(0, 0, 0);
    const Quat b = euler(0, 90, 0);
    expectSameRotation(b, slerp(a, b, 1.5f));
    expectSameRotation(a, slerp(a, b, -0.5f));
    expectSameRotation(euler(0, 45, 0), slerp(a, b, 0.5f));
    expectSameRotation(euler(0, 135, 0), slerpUnclamped(a, b, 1.5f));
    expectSameRotation(euler(0, -45, 0), slerpUnclamped(a, b, -0.5f));
}

TEST(MathInterp, AllInterpolationsTakeTheShortArc) {
    const Quat from = euler(0, 270, 0);
    const Quat to = identity();
    const Quat negated = makeQuat(-to.x, -to.y, -to.z, -to.w);
    for (const Quat& target : {to, negated}) {
        expectSameRotation(euler(0, 315, 0), slerp(from, target, 0.5f));
        expectSameRotation(euler(0, 315, 0), slerpUnclamped(from, target, 0.5f));
        const Quat l = lerp(from, target, 0.5f);
        expectSameRotation(euler(0, 315, 0), l);
        EXPECT_NEAR(1.0f, dot(l, l), 1e-5f);
        expectSameRotation(target, lerp(from, target, 3.0f));
    }
}

TEST(MathInterp, RotateTowardsStepsByAtMostTheGivenAngle) {
    const Quat from = identity();
    const Quat to = euler(0, 90, 0);
    const Quat step = rotateTowards(from, to, 30);
    EXPECT_NEAR(30.0f, angle(from, step), 1e-2f);
    EXPECT_NEAR(60.0f, angle(step, to), 1e-2f);
    EXPECT_TRUE(approxEqual(to, rotateTowards(from, to, 200)));
    EXPECT_TRUE(approxEqual(to, rotateTowards(to, to, 5)));
}

struct ScalarCase {
    const char* what;
    float a, b, t, expected;
};

TEST(MathInterp, ScalarLerpsAndAngleHelpers) {
    const ScalarCase lerps[] = {
        {"lerp", 2, 4, 0.25f, 2.5f},
        {"lerp clamps above", 2, 4, 1.5f, 4},
        {"lerp clamps below", 2, 4, -1, 2},
        {"heading 350 to 10 goes forward", 350, 10, 0.5f, 360},
        {"heading 350 to 10 ends past 360", 350, 10, 1, 370},
        {"heading lerp clamps t", 350, 10, 2, 370},
        {"heading 10 to 350 goes back", 10, 350, 1, -10},
        {"heading half turn is not folded", 0, 180, 1, 180},
    };
    for (const ScalarCase& c : lerps) {
        const bool angular = std::string(c.what).rfind("heading", 0) == 0;
        EXPECT_NEAR(c.expected, angular ? lerpAngle(c.a, c.b, c.t) : lerp(c.a, c.b, c.t), 1e-4f) << c.what;
    }
    expectVec(Vec3{1, 2, 3}, lerp(Vec3{0, 0, 0}, Vec3{1, 2, 3}, 7.0f), 1e-6f);
    expectVec(Vec3{0.5f, 1, 1.5f}, lerp(Vec3{0, 0, 0}, Vec3{1, 2, 3}, 0.5f), 1e-6f);
}

struct DeltaCase {
    float current, target, expected;
};

TEST(MathAngles, DeltaAngleIsInHalfOpenRange) {
    const DeltaCase cases[] = {{350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {0, -180, 180}, {180, 0, 180},
                               {0, 540, 180}, {0, 190, -170}, {720, 5, 5},   {-370, 10, 20}, {45, 45, 0}};
    for (const DeltaCase& c : cases) {
        EXPECT_NEAR(c.expected, deltaAngle(c.current, c.target), 1e-4f) << c.current << " -> " << c.target;
    }
}

TEST(MathAngles, RepeatAndMoveTowards) {
    const ScalarCase cases[] = {{"repeat negative", -340, 360, 0, 20}, {"repeat above", 725, 360, 0, 5},
                                {"repeat exact length", 360, 360, 0, 0}, {"repeat fraction", -0.25f, 1, 0, 0.75f}};
    for (const ScalarCase& c : cases) EXPECT_NEAR(c.expected, repeat(c.a, c.b), 1e-4f) << c.what;

    EXPECT_FLOAT_EQ(3.0f, moveTowards(1, 10, 2));
    EXPECT_FLOAT_EQ(-1.0f, moveTowards(1, -10, 2));
    EXPECT_FLOAT_EQ(10.0f, moveTowards(9, 10, 2));
}

TEST(MathAngles, RepeatWithBadLengthLogsInsteadOfNaN) {
    ErrorLog errors;
    const float r = repeat(5, 0);
    EXPECT_FALSE(std::isnan(r));
    EXPECT_EQ(1u, errors.lines.size());
}

// --- smooth damp

struct DampCase {
    const char* what;
    float current, target, velocity;
    float expectedOut, expectedVelocity;
};

TEST(MathSmoothDamp, ScalarStepMatchesReferenceValues) {
    const DampCase cases[] = {
        {"0 to 1 from rest", 0, 1, 0, 0.0055920f, 0.662939f},
        {"on the goal moving +: coasts past", 5, 5, 2, 5.02983f, 1.59105f},
        {"on the goal moving -: stops dead", 5, 5, -2, 5, 0},
        {"on the goal at rest: stays", 5, 5, 0, 5, 0},
        {"overshoot from below snaps to the goal", 0, 1, 100, 1, 0},
    };
    for (const DampCase& c : cases) {
        float v = c.velocity;
        const float out = smoothDamp(c.current, c.target, v, 0.3f, kInfinity, kDt);
        EXPECT_NEAR(c.expectedOut, out, 5e-6f) << c.what;  // reference values carry 6 digits
        EXPECT_NEAR(c.expectedVelocity, v, 5e-6f) << c.what;
    }
}

TEST(MathSmoothDamp, ScalarConvergesWithoutOvershootEitherWay) {
    for (float goal : {1.0f, -1.0f}) {
        float c = 0, v = 0;
        for (int i = 0; i < 240; ++i) {
            c = smoothDamp(c, goal, v, 0.2f, kInfinity, kDt);
            ASSERT_LE(c * goal, 1.0f) << "frame " << i;
        }
        EXPECT_NEAR(goal, c, 1e-3f);
    }
}

TEST(MathSmoothDamp, ScalarMaxSpeedLimitsTheChange) {
    float limited = 0, free = 0;
    const float a = smoothDamp(0, 100, limited, 0.3f, 10, kDt);
    const float b = smoothDamp(0, 3, free, 0.3f, kInfinity, kDt);  // 10 * 0.3
    EXPECT_FLOAT_EQ(b, a);
    EXPECT_FLOAT_EQ(free, limited);
    // A tiny smooth time is raised to a floor, not divided by.
    float v = 0;
    EXPECT_FALSE(std::isnan(smoothDamp(0, 1, v, 0, kInfinity, kDt)));
    EXPECT_FALSE(std::isnan(v));
}

TEST(MathSmoothDamp, PausedFrameLeavesEverythingAsItWas) {
    for (float v0 : {2.0f, -2.0f, 0.0f}) {
        float v = v0;
        EXPECT_EQ(5.0f, smoothDamp(5, 5, v, 0.3f, kInfinity, 0)) << v0;
        EXPECT_EQ(v0, v);
        EXPECT_EQ(5.0f, smoothDamp(5, 9, v, 0.3f, kInfinity, 0)) << v0;
        EXPECT_EQ(v0, v);
        EXPECT_EQ(350.0f, smoothDampAngle(350, 10, v, 0.3f, kInfinity, 0)) << v0;
        EXPECT_EQ(v0, v);
        Vec3 vv{v0, 0, 0};
        expectVec(Vec3{1, 2, 3}, smoothDamp(Vec3{1, 2, 3}, Vec3{1, 2, 3}, vv, 0.3f, kInfinity, 0), 0);
        EXPECT_EQ(v0, vv.x);
    }
}

TEST(MathSmoothDamp, AngleGoesTheShortWayAndIsNotRewrapped) {
    float va = 0, vs = 0;
    float a = 350, s = 350;
    for (int i = 0; i < 120; ++i) {
        a = smoothDampAngle(a, 10, va, 0.3f, kInfinity, kDt);
        s = smoothDamp(s, 370, vs, 0.3f, kInfinity, kDt);
        ASSERT_FLOAT_EQ(s, a) << "frame " << i;
    }
    EXPECT_GT(a, 365.0f);
}

TEST(MathSmoothDamp, VectorHasNoSignAsymmetry) {
    float scalarV = 2;
    const float coast = smoothDamp(5, 5, scalarV, 0.3f, kInfinity, kDt) - 5;
    ASSERT_GT(coast, 0.0f);
    for (float sign : {1.0f, -1.0f}) {
        Vec3 v{0, 2 * sign, 0};
        const Vec3 out = smoothDamp(Vec3{5, 5, 5}, Vec3{5, 5, 5}, v, 0.3f, kInfinity, kDt);
        // Both directions coast, by the same amount as the scalar + case.
        EXPECT_NEAR(5.0f + sign * coast, out.y, 1e-6f) << sign;
        EXPECT_NEAR(sign * scalarV, v.y, 1e-6f) << sign;
        EXPECT_EQ(5.0f, out.x);
    }
}

TEST(MathSmoothDamp, VectorClampsLengthAndStopsAtOvershoot) {
    Vec3 limited{0}, free{0};
    const Vec3 a = smoothDamp(Vec3{0, 0, 0}, Vec3{60, 80, 0}, limited, 0.3f, 10, kDt);
    const Vec3 b = smoothDamp(Vec3{0, 0, 0}, Vec3{1.8f, 2.4f, 0}, free, 0.3f, kInfinity, kDt);  // length 3
    expectVec(b, a, 1e-6f);
    expectVec(free, limited, 1e-5f);

    Vec3 v{100, 0, 0};
    expectVec(Vec3{1, 0, 0}, smoothDamp(Vec3{0, 0, 0}, Vec3{1, 0, 0}, v, 0.3f, kInfinity, kDt), 0);
    expectVec(Vec3{0, 0, 0}, v, 0);

    // Scalar and vector agree along one axis away from the goal.
    float sv = 0;
    Vec3 vv{0};
    const float s = smoothDamp(0, 1, sv, 0.3f, kInfinity, kDt);
    const Vec3 o = smoothDamp(Vec3{0}, Vec3{1, 0, 0}, vv, 0.3f, kInfinity, kDt);
    EXPECT_NEAR(s, o.x, 1e-7f);
    EXPECT_NEAR(sv, vv.x, 1e-6f);
}

}  // namespace math_test
}  // namespace
}  // namespace engine::math
