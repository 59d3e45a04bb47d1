// Ray and line casts: nearest hit, length, layer masks, triggers, shapes as they stand this frame.
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestComponents.h"
#include "engine/render/Mesh.h"

namespace {
namespace raycast_test {

using engine::Vec3;
using namespace physics_test;

namespace {

constexpr float kDt = 1.0f / 60;

// A row of targets along +z from the origin, and a few off to the side.
struct RayScene {
    engine::World world;
    int enemy, scenery, hud, ignoreRaycast;
    RayScene() {
        engine::PhysicsWorld& p = world.physics();
        enemy = p.layerIndex("Enemy");
        scenery = p.layerIndex("Scenery");
        hud = p.layerIndex("HUD");
        ignoreRaycast = p.layerIndex("Ignore Raycast");
        box(world, "Near", {0, 0, 5}, {1, 1, 1});
        sphere(world, "Middle", {0, 0, 10}, 1.0f, false, enemy);
        engine::GameObject* far = object(world, "Far", {0, 0, 20}, scenery);
        auto* capsule = far->addComponent<engine::CapsuleCollider>();
        capsule->radius = 0.5f;
        capsule->height = 4;   // along y: -2..2
        box(world, "Trigger", {5, 0, 8}, {2, 2, 2}, true);
        box(world, "Hidden", {10, 0, 5}, {1, 1, 1}, false, ignoreRaycast);
        box(world, "Hud", {-5, 0, 5}, {1, 1, 1}, false, hud);
        world.step(kDt);
    }
    int bit(int layer) const { return 1 << layer; }
};

struct RayCase {
    const char* label;
    Vec3 origin, direction;
    float maxDistance;
    int mask;                  // -2: everything but Default; -3: Scenery only; else a mask
    const char* expectHit;     // nullptr: nothing
    float expectDistance;
};

class RaycastCases : public ::testing::TestWithParam<RayCase> {};

TEST_P(RaycastCases, FindTheNearestHitOnTheMaskWithinTheLength) {
    const RayCase& c = GetParam();
    RayScene s;
    int mask = c.mask;
    if (mask == -2) mask = ~s.bit(0);
    if (mask == -3) mask = s.bit(s.scenery);
    engine::RaycastHit hit;
    bool got = s.world.physics().raycast(engine::Ray{c.origin, c.direction}, hit, c.maxDistance, mask);
    if (!c.expectHit) {
        EXPECT_FALSE(got) << "hit " << (hit.gameObject ? hit.gameObject->name : "?");
        return;
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(hit.gameObject->name, c.expectHit);
    EXPECT_EQ(hit.transform, &hit.gameObject->transform());
    EXPECT_EQ(&hit.collider->gameObject(), hit.gameObject);
    // Bullet's ray against a convex shape converges to within a few millimetres.
    constexpr float kTolerance = 5e-3f;
    EXPECT_NEAR(hit.distance, c.expectDistance, kTolerance);
    Vec3 unit = c.direction / std::sqrt(c.direction.x * c.direction.x + c.direction.y * c.direction.y + c.direction.z * c.direction.z);
    Vec3 expectPoint = c.origin + unit * c.expectDistance;
    EXPECT_NEAR(hit.point.x, expectPoint.x, kTolerance);
    EXPECT_NEAR(hit.point.y, expectPoint.y, kTolerance);
    EXPECT_NEAR(hit.point.z, expectPoint.z, kTolerance);
    // The normal faces back along the ray.
    EXPECT_LT(hit.normal.x * unit.x + hit.normal.y * unit.y + hit.normal.z * unit.z, -0.5f);
}

constexpr float kInf = engine::math::kInfinity;
constexpr int kDefaultMask = engine::layers::kDefaultRaycastLayers;
constexpr int kAll = engine::layers::kAllLayers;

INSTANTIATE_TEST_SUITE_P(
    Cases, RaycastCases,
    ::testing::Values(
        RayCase{"nearestOfSeveral", {0, 0, 0}, {0, 0, 1}, kInf, kDefaultMask, "Near", 4.5f},
        RayCase{"maskSkipsTheNearest", {0, 0, 0}, {0, 0, 1}, kInf, -2, "Middle", 9.0f},
        RayCase{"maskOfOneLayer", {0, 0, 0}, {0, 0, 1}, kInf, -3, "Far", 19.5f},
        RayCase{"tooShort", {0, 0, 0}, {0, 0, 1}, 4.4f, kDefaultMask, nullptr, 0},
        RayCase{"justLongEnough", {0, 0, 0}, {0, 0, 1}, 4.6f, kDefaultMask, "Near", 4.5f},
        RayCase{"emptyMask", {0, 0, 0}, {0, 0, 1}, kInf, 0, nullptr, 0},
        RayCase{"triggersAreHit", {5, 0, 0}, {0, 0, 1}, kInf, kDefaultMask, "Trigger", 7.0f},
        RayCase{"ignoreRaycastLeftOutByDefault", {10, 0, 0}, {0, 0, 1}, kInf, kDefaultMask, nullptr, 0},
        RayCase{"ignoreRaycastOnRequest", {10, 0, 0}, {0, 0, 1}, kInf, kAll, "Hidden", 4.5f},
        RayCase{"hudLayerIsHitThoughItMeetsNothing", {-5, 0, 0}, {0, 0, 1}, kInf, kDefaultMask, "Hud", 4.5f},
        RayCase{"directionNeedNotBeUnit", {0, 0, 0}, {0, 0, 3}, kInf, kDefaultMask, "Near", 4.5f},
        RayCase{"fromTheOtherSide", {0, 0, 30}, {0, 0, -1}, kInf, kDefaultMask, "Far", 9.5f},
        RayCase{"capsuleCap", {-5, 1.8f, 20}, {1, 0, 0}, kInf, kDefaultMask, "Far", 4.6f},
        RayCase{"aboveTheCapsule", {-5, 2.05f, 20}, {1, 0, 0}, kInf, kDefaultMask, nullptr, 0},
        RayCase{"sphereEdge", {0.8f, 0, 0}, {0, 0, 1}, kInf, -2, "Middle", 9.4f},
        RayCase{"startingInsideSkipsThatCollider", {0, 0, 5}, {0, 0, 1}, kInf, kDefaultMask, "Middle", 4.0f},
        RayCase{"missesEverything", {0, 0, 0}, {0, 1, 0}, kInf, kAll, nullptr, 0}),
    [](const ::testing::TestParamInfo<RayCase>& i) { return std::string(i.param.label); });

TEST(PhysicsRaycasts, SeeCollidersMovedAndAddedThisFrame) {
    engine::World world;
    auto* target = box(world, "Target", {0, 0, 5}, {1, 1, 1});
    world.step(kDt);
    engine::RaycastHit hit;
    moveTo(target, {0, 0, 8});
    ASSERT_TRUE(world.physics().raycast(engine::Ray{{0, 0, 0}, {0, 0, 1}}, hit));
    EXPECT_NEAR(hit.distance, 7.5f, 5e-3);

    box(world, "Newcomer", {0, 0, 3}, {1, 1, 1});
    ASSERT_TRUE(world.physics().raycast(engine::Ray{{0, 0, 0}, {0, 0, 1}}, hit));
    EXPECT_EQ(hit.gameObject->name, "Newcomer");

    target->gameObject().setActive(false);
    hit.gameObject->setActive(false);
    EXPECT_FALSE(world.physics().raycast(engine::Ray{{0, 0, 0}, {0, 0, 1}}, hit));
}

// A cast brings up to date only the colliders its mask can see, so a collider that changed layer
// this frame must be seen on its new layer and no longer on its old one.
TEST(PhysicsRaycasts, ALayerChangedThisFrameCountsForAMaskedCast) {
    engine::World world;
    auto* crate = box(world, "Crate", {0, 0, 5}, {1, 1, 1}, false, 3);
    auto* rock = box(world, "Rock", {0, 0, 9}, {1, 1, 1}, false, 4);
    world.step(kDt);
    engine::RaycastHit hit;
    const engine::Ray ahead{{0, 0, 0}, {0, 0, 1}};
    const int onlyThree = 1 << 3, onlyFour = 1 << 4;

    crate->gameObject().layer = 4;
    moveTo(crate, {0, 0, 6});
    ASSERT_TRUE(world.physics().raycast(ahead, hit, 100, onlyFour));
    EXPECT_EQ(hit.gameObject->name, "Crate") << "seen on its new layer, where it stands now";
    EXPECT_NEAR(hit.distance, 5.5f, 5e-3);
    EXPECT_FALSE(world.physics().raycast(ahead, hit, 100, onlyThree)) << "gone from its old one";

    rock->gameObject().layer = 3;
    moveTo(rock, {0, 0, 12});
    ASSERT_TRUE(world.physics().raycast(ahead, hit, 100, onlyThree));
    EXPECT_EQ(hit.gameObject->name, "Rock");
    EXPECT_NEAR(hit.distance, 11.5f, 5e-3);
}

TEST(PhysicsRaycasts, ShapesFollowScaleRotationAndCenter) {
    engine::World world;
    auto* beam = box(world, "Beam", {0, 0, 0}, {4, 1, 1});   // long along x
    auto* ball = sphere(world, "Ball", {20, 0, 0}, 0.5f);
    engine::RaycastHit hit;
    auto cast = [&](Vec3 origin, Vec3 direction) {
        return world.physics().raycast(engine::Ray{origin, direction}, hit) ? hit.distance : -1.0f;
    };
    EXPECT_LT(cast({-10, 0, 1.5f}, {1, 0, 0}), 0);
    beam->transform().setEulerAngles({0, 90, 0});   // now long along z
    EXPECT_NEAR(cast({-10, 0, 1.5f}, {1, 0, 0}), 9.5f, 5e-3);

    ball->transform().setLocalScale({1, 3, 1});      // a sphere takes the largest scale
    EXPECT_NEAR(cast({20, 0, -10}, {0, 0, 1}), 8.5f, 5e-3);
    ball->center = {0, 1, 0};                        // local offset, scaled: centre at y 3
    EXPECT_NEAR(cast({20, 3, -10}, {0, 0, 1}), 8.5f, 5e-3);
    EXPECT_LT(cast({20, -1.6f, -10}, {0, 0, 1}), 0);
}

TEST(PhysicsRaycasts, CapsuleDirectionPicksItsAxis) {
    // direction 0/1/2 lays a height-4 capsule along x/y/z: a ray across the other axes at 1.8 off
    // centre along the capsule's axis hits only for the matching axis.
    for (int axis = 0; axis < 3; ++axis) {
        engine::World world;
        engine::GameObject* o = object(world, "Capsule", {0, 0, 0});
        auto* c = o->addComponent<engine::CapsuleCollider>();
        c->radius = 0.5f;
        c->height = 4;
        c->direction = axis;
        for (int along = 0; along < 3; ++along) {
            Vec3 origin(0, 0, 0);
            origin[along] = 1.8f;
            int across = (along + 1) % 3;
            origin[across] = -10;
            Vec3 dir(0, 0, 0);
            dir[across] = 1;
            engine::RaycastHit hit;
            EXPECT_EQ(world.physics().raycast(engine::Ray{origin, dir}, hit), along == axis) << axis << " " << along;
        }
    }
}

TEST(PhysicsRaycasts, MeshCollidersAreTwoSidedAndScaled) {
    engine::World world;
    auto quad = std::make_unique<engine::Mesh>();
    quad->name = "quad";
    quad->positions = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    engine::Mesh* mesh = world.assets().add<engine::Mesh>("quad", std::move(quad));
    engine::GameObject* o = object(world, "Ground", {0, 0, 10});
    o->transform().setLocalScale({2, 2, 1});
    auto* collider = o->addComponent<engine::MeshCollider>();
    collider->mesh = engine::AssetRef<engine::Mesh>(mesh, "quad");

    struct Case { Vec3 origin, direction; bool hits; float distance; float normalZ; };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, true, 10, -1},      // front
        {{0, 0, 20}, {0, 0, -1}, true, 10, 1},     // back: no culling
        {{1.5f, 1.5f, 0}, {0, 0, 1}, true, 10, -1},  // inside only because of the scale
        {{2.5f, 0, 0}, {0, 0, 1}, false, 0, 0},
    };
    for (const Case& c : cases) {
        engine::RaycastHit hit;
        bool got = world.physics().raycast(engine::Ray{c.origin, c.direction}, hit);
        ASSERT_EQ(got, c.hits) << c.origin.x << "," << c.origin.z;
        if (!got) continue;
        EXPECT_EQ(hit.collider, collider);
        EXPECT_NEAR(hit.distance, c.distance, 5e-3);
        EXPECT_NEAR(hit.normal.z, c.normalZ, 5e-3);
    }

    // The surface also meets colliders by contact, and a fast one along its path.
    auto* rock = sphere(world, "Rock", {0.5f, 0.5f, 8}, 0.5f);
    auto* bullet = sphere(world, "Bullet", {-1.5f, 1, 5}, 0.1f);
    auto* rockProbe = probe(rock);
    auto* bulletProbe = probe(bullet);
    world.step(kDt);
    moveTo(rock, {0.5f, 0.5f, 9.7f});
    moveTo(bullet, {-1.5f, 1, 15});
    world.step(kDt);
    EXPECT_EQ(rockProbe->seen, std::vector<std::string>{"collision-enter:Ground"});
    ASSERT_EQ(bulletProbe->seen, std::vector<std::string>{"collision-enter:Ground"});
    EXPECT_NEAR(bulletProbe->lastCollision.point.z, 10.0f, 0.11f);
}

TEST(PhysicsRaycasts, MeshColliderWithoutTrianglesTouchesNothing) {
    engine::World world;
    engine::GameObject* o = object(world, "Empty", {0, 0, 5});
    o->addComponent<engine::MeshCollider>();
    world.step(kDt);
    engine::RaycastHit hit;
    EXPECT_FALSE(world.physics().raycast(engine::Ray{{0, 0, 0}, {0, 0, 1}}, hit));
}

struct LineCase {
    const char* label;
    Vec3 start, end;
    int mask;
    const char* expectHit;
    float expectDistance;
};

class LinecastCases : public ::testing::TestWithParam<LineCase> {};

TEST_P(LinecastCases, HitBetweenTheEndsOnTheMask) {
    const LineCase& c = GetParam();
    engine::World world;
    box(world, "Ground", {0, -5, 0}, {10, 1, 10}, false, world.physics().layerIndex("Scenery"));
    box(world, "Crate", {0, 0, 5}, {1, 1, 1});
    engine::RaycastHit hit;
    int mask = c.mask == -3 ? 1 << world.physics().layerIndex("Scenery") : c.mask;
    bool got = world.physics().linecast(c.start, c.end, hit, mask);
    if (!c.expectHit) {
        EXPECT_FALSE(got);
        return;
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(hit.gameObject->name, c.expectHit);
    EXPECT_NEAR(hit.distance, c.expectDistance, 5e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinecastCases,
    ::testing::Values(LineCase{"throughTheCrate", {0, 0, 0}, {0, 0, 10}, kDefaultMask, "Crate", 4.5f},
                      LineCase{"stopsShort", {0, 0, 0}, {0, 0, 4}, kDefaultMask, nullptr, 0},
                      LineCase{"groundBelow", {0, 0, 0}, {0, -10, 0}, -3, "Ground", 4.5f},
                      LineCase{"groundOutOfReach", {0, 0, 0}, {0, -4, 0}, -3, nullptr, 0},
                      LineCase{"crateNotOnTheMask", {0, 0, 0}, {0, 0, 10}, -3, nullptr, 0},
                      LineCase{"zeroLength", {0, 0, 0}, {0, 0, 0}, kAll, nullptr, 0}),
    [](const ::testing::TestParamInfo<LineCase>& i) { return std::string(i.param.label); });

TEST(PhysicsRaycasts, StaticFacadeUsesTheCurrentWorld) {
    engine::World world;
    box(world, "Crate", {0, 0, 5}, {1, 1, 1});
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::raycast(Vec3(0, 0, 0), Vec3(0, 0, 2), hit, 10));
    EXPECT_NEAR(hit.distance, 4.5f, 5e-3);
    EXPECT_FALSE(engine::Physics::raycast(Vec3(0, 0, 0), Vec3(0, 0, 1), hit, 4));
    EXPECT_TRUE(engine::Physics::linecast(Vec3(0, 0, 0), Vec3(0, 0, 6), hit));
}

}  // namespace

}  // namespace raycast_test
}  // namespace
