// Collecting pickups: armour capped at 100, five missiles, the chime, the spawner's list, and what is
// ignored; once by hand and once by flying the jet's collider through the real trigger volume.
#include <gtest/gtest.h>

#include "PickupTestWorld.h"
#include "engine/audio/AudioSource.h"
#include "opponents/Item.h"
#include "opponents/ItemSpawnController.h"

namespace {
namespace item_test {

using engine::GameObject;
using engine::Vec3;
using world_test::TestWorld;

namespace {

// Holds a jet with chosen armour and missiles and a spawner that serves only as the owner of the
// pickup list. Pickups are put in by the tests.
struct PickupRig {
    TestWorld w;
    ItemSpawnController* spawner = nullptr;
    std::vector<std::string> sounds;   // clips started, in order

    explicit PickupRig(int health = 100, int missiles = 3) {
        w.makePlayer({0, 50, -40}, health, missiles);
        spawner = w.world.createObject("Item Spawner")->addComponent<ItemSpawnController>();
        // Switched off so that it makes no pickups of its own, which would upset the counts. The
        // shared instance is then set by hand, so that code asking for it gets this spawner.
        spawner->setEnabled(false);
        ItemSpawnController::instance = spawner;
        // A source started without a clip is recorded as a question mark, so an unexpected silent
        // sound still shows in the list.
        w.world.hooks.soundStarted = [this](engine::AudioSource& s) { sounds.push_back(s.clip ? s.clip.name : "?"); };
    }
    // A copy of a real pickup template at `where`, entered in the spawner's list as a periodic one.
    GameObject* place(const std::string& kind, const Vec3& where = {0, 50, 0}) {
        GameObject* p = w.world.instantiate(*w.tpl(kind).get(), where, engine::math::identity());
        spawner->arrayOfItems.emplace_back(p);
        return p;
    }
    engine::Collider& playerCollider() const { return *w.player->gameObject().getComponent<engine::Collider>(); }
    int health() const { return w.player->healthScript->health; }
};

TEST(Item, ArmourAddsFiftyUpToOneHundredAndShowsIt) {
    struct Case {
        int before, after;
        const char* label;
    };
    // The sum is capped, so 80 + 50 = 130 becomes 100. A negative value is not raised to zero
    // first: -5 + 50 gives 45.
    for (const Case& c : {Case{80, 100, "Armor: 100%"}, Case{30, 80, "Armor: 80%"}, Case{100, 100, "Armor: 100%"}, Case{-5, 45, "Armor: 45%"}}) {
        PickupRig rig(c.before);
        GameObject* pickup = rig.place("ItemMedicine");
        rig.w.step();
        // The handler is called directly, since the jet starts 40 units away from the pickup and
        // is not moved.
        pickup->getComponent<Item>()->onTriggerEnter(rig.playerCollider());
        EXPECT_EQ(rig.health(), c.after) << "from " << c.before;
        EXPECT_EQ(rig.w.armorLabel->text, c.label);
        EXPECT_EQ(rig.w.player->missileCount, 3) << "missiles untouched";
    }
}

TEST(Item, MissilePickupAddsFiveAndShowsThem) {
    PickupRig rig(60, 2);
    GameObject* pickup = rig.place("ItemMissile");
    rig.w.step();
    pickup->getComponent<Item>()->onTriggerEnter(rig.playerCollider());
    EXPECT_EQ(rig.w.player->missileCount, 7);
    EXPECT_EQ(rig.w.missileLabel->text, "Missile: 7");
    EXPECT_EQ(rig.health(), 60) << "armour untouched";
}

TEST(Item, CollectingChimesWhereThePickupWasLeavesTheListAndRemovesThePickup) {
    PickupRig rig;
    const Vec3 where{12, 40, -7};
    GameObject* pickup = rig.place("ItemMissile", where);
    // A second pickup stays in the list, so the test can tell removing the collected entry from
    // clearing everything.
    rig.place("ItemMedicine", {100, 40, 0});
    rig.w.step();
    rig.sounds.clear();
    pickup->getComponent<Item>()->onTriggerEnter(rig.playerCollider());
    // Both calls come before the next frame, while the pickup object still exists. Three missiles
    // plus one payment of five give 8; paying twice would give 13.
    pickup->getComponent<Item>()->onTriggerEnter(rig.playerCollider());   // a second collider of the same jet
    EXPECT_EQ(rig.w.player->missileCount, 8) << "paid out once";
    ASSERT_EQ(rig.spawner->arrayOfItems.size(), 1u);
    EXPECT_EQ(rig.spawner->arrayOfItems[0]->name, "ItemMedicine");

    std::vector<GameObject*> chimes = rig.w.named("SoundPickupMissile");
    ASSERT_EQ(chimes.size(), 1u);
    EXPECT_EQ(chimes[0]->transform().position(), where);
    rig.w.step();
    EXPECT_EQ(rig.sounds, std::vector<std::string>{"pickup_missile"});
    EXPECT_EQ(rig.w.count("ItemMissile"), 0) << "gone at the end of the frame";

    // The clock is read one frame after the collection. The margins of 0.1 s on either side of
    // five seconds absorb that small delay.
    const double collected = rig.w.world.time().time;
    rig.w.runUntil(collected + 4.9);
    EXPECT_EQ(rig.w.count("SoundPickupMissile"), 1);
    rig.w.runUntil(collected + 5.1);
    EXPECT_EQ(rig.w.count("SoundPickupMissile"), 0) << "the chime's copy lasts five seconds";
}

TEST(Item, OnlyThePlayerCollectsAndAnUnknownTagVanishesQuietly) {
    PickupRig rig(50, 1);
    GameObject* pickup = rig.place("ItemMedicine");
    GameObject* enemy = rig.w.world.createObject("Enemy");
    enemy->tag = "enemy";
    auto* enemyCollider = enemy->addComponent<engine::SphereCollider>();
    rig.w.step();
    // The frame after this call matters: a pickup is removed only at the end of a frame, so a
    // wrong collection would not show in the count before it.
    pickup->getComponent<Item>()->onTriggerEnter(*enemyCollider);
    rig.w.step();
    EXPECT_EQ(rig.w.count("ItemMedicine"), 1) << "an enemy flies through";
    EXPECT_EQ(rig.health(), 50);

    // A pickup whose tag names no kind: taken away with no effect and no chime.
    pickup->tag = "Untagged";
    pickup->getComponent<Item>()->onTriggerEnter(rig.playerCollider());
    rig.w.step();
    EXPECT_EQ(rig.w.count("ItemMedicine"), 0);
    EXPECT_EQ(rig.health(), 50);
    EXPECT_EQ(rig.w.player->missileCount, 1);
    EXPECT_EQ(rig.w.count("SoundPickup"), 0);
}

TEST(Item, FlyingTheJetThroughTheVolumeCollectsItOnce) {
    PickupRig rig(40, 0);
    // The armour pickup lies first on the flight path and the missiles 30 units behind it, which
    // fixes the order of the two sounds checked at the end.
    rig.place("ItemMedicine", {0, 50, 0});
    rig.place("ItemMissile", {0, 50, 30});
    rig.w.step();
    // 40 units per second along +z from z = -40 to z = 60: through both volumes.
    engine::Transform& jet = rig.w.player->transform();
    for (int i = 0; i < 150; ++i) {
        // The jet moves a small distance each frame, so it overlaps each volume for several
        // frames. The totals of 40 + 50 = 90 and 0 + 5 = 5 show that each pickup still paid only
        // once.
        jet.setPosition(jet.position() + Vec3{0, 0, 40 * world_test::kDt});
        rig.w.step();
    }
    EXPECT_EQ(rig.health(), 90);
    EXPECT_EQ(rig.w.player->missileCount, 5);
    EXPECT_EQ(rig.w.count("ItemMedicine") + rig.w.count("ItemMissile"), 0);
    EXPECT_TRUE(rig.spawner->arrayOfItems.empty());
    EXPECT_EQ(rig.sounds, (std::vector<std::string>{"pickup", "pickup_missile"})) << "armour chimes, missiles clack into their rails";
}

}  // namespace

}  // namespace item_test
}  // namespace
