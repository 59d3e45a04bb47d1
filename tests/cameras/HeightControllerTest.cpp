// The ground-clearance check: ground closer than the clearance destroys the player's jet, ground at
// the clearance or beyond does not, and only the ground layers count.
#include <gtest/gtest.h>

#include "../opponents/PickupTestWorld.h"
#include "cameras/HeightController.h"

namespace {
namespace height_controller_test {

using engine::GameObject;
using engine::Vec3;

namespace {

// A world with flat ground, a player and a probe on the player's jet. Tests vary the clearance,
// the layers the probe looks for and the layer the ground is on.
struct ClearanceRig {
    world_test::TestWorld w;
    HeightController* probe = nullptr;

    // Flat ground at y = 0 on `groundLayer`, a triangle mesh as the terrain is; the probe rides on
    // the player's jet.
    ClearanceRig(float minimalHeight, const std::vector<std::string>& maskLayers, const std::string& groundLayer = "Scenery") {
        GameObject* ground = w.world.createObject("Ground");
        ground->layer = w.world.physics().layerIndex(groundLayer);
        // Turning the quad 90 degrees about x lays it flat; the scale then applies to its own x
        // and y, which now span the ground.
        ground->transform().setEulerAngles({90, 0, 0});
        ground->transform().setLocalScale({2000, 2000, 1});
        ground->addComponent<engine::MeshCollider>()->mesh =
            engine::AssetRef<engine::Mesh>(w.world.assets().get<engine::Mesh>("quad"), "quad");
        w.makePlayer({0, 50, 0});
        probe = w.player->gameObject().addComponent<HeightController>();
        probe->minimalHeight = minimalHeight;
        // The mask holds one bit per layer index, so several names combine and an empty list
        // leaves the mask as it was.
        for (const auto& name : maskLayers) probe->layerMask.value |= 1 << w.world.physics().layerIndex(name);
    }
    // Puts the jet at height y and returns its health after one frame: 70 if it was spared, -1 if
    // destroyed. Health is refilled first, so one rig can go on to further heights after a kill.
    int healthAt(float y) {
        w.player->healthScript->health = 70;
        w.player->transform().setPosition({12, y, -30});
        w.step();
        return w.player->healthScript->health;
    }
};

TEST(HeightController, GroundCloserThanTheClearanceDestroysTheJet) {
    struct Case {
        float y;
        int health;
    };
    ClearanceRig rig(10, {"Scenery"});
    // The limit itself is spared: with a clearance of 10, a height of 10 keeps the health at 70
    // while 9.99 destroys the jet.
    for (const Case& c : {Case{30, 70}, Case{10.5f, 70}, Case{10, 70}, Case{9.99f, -1}, Case{5, -1}, Case{0.2f, -1}})
        EXPECT_EQ(rig.healthAt(c.y), c.health) << "at " << c.y << " above the ground";
    // Depends on 0.2 being the last height tried: the line runs down from the probe by the
    // clearance, to y = -9.8.
    EXPECT_EQ(rig.probe->targetPoint, (Vec3{12, 0.2f - 10.0f, -30})) << "the bottom of the line";
}

TEST(HeightController, EveryFrameWithinTheClearanceSetsItAgain) {
    ClearanceRig rig(8, {"Scenery"});
    rig.w.player->transform().setPosition({0, 4, 0});
    rig.w.step();
    EXPECT_EQ(rig.w.player->healthScript->health, -1);
    // The jet stays at height 4, within the clearance of 8. Restored health is lost again on the
    // next frame, so the check does not fire just once per approach.
    rig.w.player->healthScript->health = 50;
    rig.w.step();
    EXPECT_EQ(rig.w.player->healthScript->health, -1);
}

TEST(HeightController, OnlyGroundLayersWithAClearanceCount) {
    struct Case {
        const char* what;
        float minimalHeight;
        std::vector<std::string> mask;
        std::string groundLayer;
    };
    // Both heights tried below would be fatal with a matching mask and a clearance of 10; a single
    // setting differs in each case.
    const Case cases[] = {
        {"ground on a layer outside the mask", 10, {"Scenery", "Water"}, "Default"},
        {"no clearance", 0, {"Scenery"}, "Scenery"},
        {"empty mask", 10, {}, "Scenery"},
    };
    for (const Case& c : cases) {
        ClearanceRig rig(c.minimalHeight, c.mask, c.groundLayer);
        EXPECT_EQ(rig.healthAt(3), 70) << c.what;
        EXPECT_EQ(rig.healthAt(0.01f), 70) << c.what;
    }
}

TEST(HeightController, WithoutAPlayerNothingHappens) {
    world_test::TestWorld w;
    GameObject* ground = w.world.createObject("Ground");
    ground->layer = w.world.physics().layerIndex("Scenery");
    ground->addComponent<engine::BoxCollider>()->size = {100, 1, 100};   // its top at 0.5: within reach
    // The instance is static and could still point at a player from an earlier test's world.
    PlayerPlaneControl::_instance = nullptr;
    GameObject* o = w.world.createObject("Probe");
    o->transform().setPosition({0, 2, 0});
    auto* probe = o->addComponent<HeightController>();
    probe->minimalHeight = 10;
    probe->layerMask.value = 1 << w.world.physics().layerIndex("Scenery");
    w.step(3);
    // The end of the line is still worked out without a player: 2 - 10 = -8.
    EXPECT_EQ(probe->targetPoint, (Vec3{0, -8, 0}));
}

}  // namespace

}  // namespace height_controller_test
}  // namespace
