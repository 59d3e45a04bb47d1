// The game's own combat data: every template loads and is wired the way the components expect,
// and real contacts through the layer table do what the damage rules say.
#include <gtest/gtest.h>

#include "TestNames.h"
#include "combat/BulletScript.h"
#include "combat/EnemyBullet.h"
#include "combat/HealthScript.h"
#include "combat/Reticle.h"
#include "combat/ReticleController.h"
#include "combat/Seeker.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Json.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/MeshRenderer.h"
#include "flight/PlayerPlaneControl.h"
#include "opponents/EnemyAIMonitor.h"
#include "opponents/EnemyPlaneAI.h"
#include "opponents/SpawnPoint.h"
#include "opponents/SpawnPointController.h"

namespace {
namespace combat_data_test {

using engine::GameObject;
using engine::Vec3;

namespace {

constexpr float kDt = 1.0f / 60;

// What one enemy template must contain. The two flags choose which parts of the test apply, so a
// new template needs them set to match its data.
struct EnemyCase {
    const char* tpl;
    EnemyType type;
    bool moves;       // aircraft carry a scenery monitor
    bool missiles;
};

class EnemyTemplates : public ::testing::TestWithParam<EnemyCase> {};

TEST_P(EnemyTemplates, CarryWhatTheLockAndTheDamageRulesNeed) {
    const EnemyCase& c = GetParam();
    engine::World world;
    engine::Template* tpl = world.loadTemplate(c.tpl);
    // The checks run on a live copy and not on the template's prototype, because references
    // between its parts have to point into the copy after instantiation.
    GameObject* e = world.instantiate(*tpl, {0, 100, 0}, engine::math::identity());
    EXPECT_EQ(e->tag, "enemy");
    // The layer is looked up by name, so the test holds if the layer table is reordered.
    EXPECT_EQ(e->layer, world.physics().layerIndex("Enemy"));
    auto* ai = e->getComponent<EnemyPlaneAI>();
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(ai->enemyType, c.type);
    ASSERT_NE(e->getComponent<HealthScript>(), nullptr);
    EXPECT_TRUE(e->getComponent<HealthScript>()->explosionFXTemplate) << "every enemy can die";
    EXPECT_NE(e->getComponent<engine::Collider>(), nullptr) << "the collider sits on the object with the health";
    EXPECT_EQ(static_cast<bool>(ai->seekerTemplate), c.missiles);

    // Fatal checks, here and below, stand before each use of a reference, so a template with a
    // missing part fails with a message instead of crashing.
    ASSERT_TRUE(ai->model);
    EXPECT_NE(ai->model->getComponent<engine::MeshRenderer>(), nullptr);
    ASSERT_TRUE(ai->playerFighterReticle);
    EXPECT_FALSE(ai->playerFighterReticle->activeSelf()) << "the reticle shows only in range";
    EXPECT_NE(ai->playerFighterReticle->getComponent<Reticle>(), nullptr);
    EXPECT_EQ(ai->playerFighterReticle->getComponent<engine::MeshRenderer>()->mesh.name, "reticle");

    auto* monitor = e->getComponentInChildren<EnemyAIMonitor>();
    if (c.moves) {
        ASSERT_NE(monitor, nullptr);
        // A monitor that still pointed at the prototype would report scenery to the wrong
        // aircraft.
        EXPECT_EQ(monitor->enemyPlaneAI.get(), ai) << "the copy's monitor guards the copy";
        auto* volume = monitor->gameObject().getComponent<engine::Collider>();
        ASSERT_NE(volume, nullptr);
        EXPECT_TRUE(volume->isTrigger);
        // The monitor can notice scenery only if its own layer meets the scenery layer; being a
        // trigger is not enough.
        EXPECT_TRUE(world.physics().layersMeet(monitor->gameObject().layer, world.physics().layerIndex("Scenery")));
        EXPECT_TRUE(ai->leftGunPosition && ai->rightGunPosition);
        EXPECT_TRUE(ai->bullet);
        EXPECT_GT(ai->speed, 0);
        // Two orderings the data must keep: the look-at limit lies below the shortest shot
        // distance, and the height limits form a range that is not empty.
        EXPECT_LT(ai->maximumLookAtDistance, ai->minimumShotDistance);
        EXPECT_LT(ai->minimumY, ai->maximumY);
    } else {
        EXPECT_EQ(monitor, nullptr);
    }
}

// The helicopter and the F117 have no missile template, while the F17 and the S37 carry one beside
// their guns. The tower is the one row without a scenery monitor, and it has a missile template.
INSTANTIATE_TEST_SUITE_P(Data, EnemyTemplates, ::testing::Values(
    EnemyCase{"Enemy_Helicopter", EnemyType::helicopter, true, false},
    EnemyCase{"Enemy_F117", EnemyType::F117, true, false},
    EnemyCase{"Enemy_F17", EnemyType::F17, true, true},
    EnemyCase{"Enemy_S37", EnemyType::S37, true, true},
    EnemyCase{"CommunicationTower", EnemyType::communicationTower, false, true}),
    testnames::by([](const EnemyCase& c) { return std::string(c.tpl); }));

// The tag is what a struck object goes by when it works out damage; the layer decides whether two
// objects can touch at all. Both have to be right for a hit to count.
struct ProjectileCase {
    const char* tpl;
    const char* tag;
    const char* layer;
};

class ProjectileTemplates : public ::testing::TestWithParam<ProjectileCase> {};

TEST_P(ProjectileTemplates, TaggedForTheDamageTablesAndLayeredApart) {
    const ProjectileCase& c = GetParam();
    engine::World world;
    GameObject* p = world.instantiate(*world.loadTemplate(c.tpl), {0, 0, 0}, engine::math::identity());
    EXPECT_EQ(p->tag, c.tag);
    EXPECT_EQ(p->layer, world.physics().layerIndex(c.layer));
    EXPECT_NE(p->getComponent<engine::Collider>(), nullptr);
    auto& phys = world.physics();
    int own = p->layer;
    // Bullets and missiles of one side share a layer, so this also keeps a side's bullets from
    // striking its own missiles.
    EXPECT_FALSE(phys.layersMeet(own, own)) << "projectiles never meet their own kind";
    // Nor can shots of opposite sides knock each other out of the air, while scenery stops them
    // all.
    EXPECT_FALSE(phys.layersMeet(phys.layerIndex("PlayerProjectile"), phys.layerIndex("EnemyProjectile")));
    EXPECT_TRUE(phys.layersMeet(own, phys.layerIndex("Scenery")));
}

INSTANTIATE_TEST_SUITE_P(Data, ProjectileTemplates, ::testing::Values(
    ProjectileCase{"PlayerBullet", "PlayerBullet", "PlayerProjectile"},
    ProjectileCase{"PlayerMissile", "seeker", "PlayerProjectile"},
    ProjectileCase{"EnemyBullet", "EnemyBullet", "EnemyProjectile"},
    ProjectileCase{"EnemyMissile", "seekForPlayer", "EnemyProjectile"}),
    testnames::by([](const ProjectileCase& c) { return std::string(c.tpl); }));

TEST(CombatData, MissilesKnowTheirSide) {
    engine::World world;
    // Read from the prototype without making a copy, since this is a fixed setting of the
    // template.
    EXPECT_TRUE(world.loadTemplate("PlayerMissile")->prototype().getComponent<Seeker>()->seekForEnemy);
    EXPECT_FALSE(world.loadTemplate("EnemyMissile")->prototype().getComponent<Seeker>()->seekForEnemy);
}

TEST(CombatData, EffectsAndSoundsCleanThemselvesUpOrAreCleanedUp) {
    for (const char* name : {"Explosion", "Smoke", "Impact"}) {
        engine::World world;
        // Held in a Ref, because the effect is expected to destroy itself during the loop and a
        // plain pointer would dangle.
        engine::Ref<GameObject> fx(world.instantiate(*world.loadTemplate(name), {0, 0, 0}, engine::math::identity()));
        auto* emitter = fx->getComponent<engine::ParticleEmitter>();
        ASSERT_NE(emitter, nullptr) << name;
        EXPECT_TRUE(emitter->destroyWhenDone) << name;
        // 180 frames of 1/60 s, the three seconds in the message below.
        for (int i = 0; i < 60 * 3; ++i) world.step(kDt);
        EXPECT_FALSE(fx) << name << " is gone after three seconds";
    }
    for (const char* name : {"SoundTargeting", "SoundTargetLock"}) {
        engine::World world;
        GameObject* s = world.instantiate(*world.loadTemplate(name), {0, 0, 0}, engine::math::identity());
        auto* source = s->getComponent<engine::AudioSource>();
        ASSERT_NE(source, nullptr) << name;
        // No step has run yet, so the sound has to start as part of creation.
        EXPECT_TRUE(source->isPlaying()) << name << " plays when created";
    }
}

TEST(CombatData, ScenePartHasTheWavesTheTowerAndTheLock) {
    engine::World world;
    // The scene has no objects of its own and just includes the combat part, so whatever is found
    // below comes from that part.
    world.loadSceneFromJson(engine::Json::parse(R"({"name": "CombatOnly", "objects": [], "include": ["combat"]})"), "combat-only");
    auto* waves = world.findObjectOfType<SpawnPointController>();
    ASSERT_NE(waves, nullptr);
    ASSERT_EQ(waves->listOfSpawnPoints.size(), 4u);
    for (const auto& sp : waves->listOfSpawnPoints) {
        // Each spawn point needs at least one enemy to choose and one place to put it; an empty
        // list would leave its wave with nothing to create.
        ASSERT_TRUE(sp);
        EXPECT_FALSE(sp->listOfEnemyTemplate.empty());
        EXPECT_FALSE(sp->listOfPoints.empty());
    }
    EXPECT_GT(waves->timeBetweenSpawn, 0);
    EXPECT_GT(waves->maximumEnemyNumber, 0);
    auto* lock = world.findObjectOfType<ReticleController>();
    ASSERT_NE(lock, nullptr);
    // Must equal the tag checked on the enemy templates above, or the lock would find no targets.
    EXPECT_EQ(lock->tagTarget, "enemy");
    EXPECT_TRUE(lock->reticuleInRange && lock->reticuleTargeting && lock->reticuleLocked);
    EXPECT_TRUE(lock->soundTargeting && lock->soundTargetLock);
    GameObject* tower = world.find("Communication Tower");
    ASSERT_NE(tower, nullptr);
    EXPECT_EQ(tower->getComponent<EnemyPlaneAI>()->enemyType, EnemyType::communicationTower);
}

// Real contacts through the layer table, with the game's templates.
class Contacts : public ::testing::Test {
protected:
    // Google Test builds a new fixture for each test, so worlds, objects and counters are not
    // shared between these tests.
    engine::World world;
    GameObject* make(const char* tpl, const Vec3& at, const Vec3& euler = {0, 0, 0}) {
        return world.instantiate(*world.loadTemplate(tpl), at, engine::math::euler(euler));
    }
    // Objects already marked for destruction may still be in the world's list until the frame
    // ends, so they are left out of the count.
    int count(const std::string& name) {
        int n = 0;
        for (GameObject* o : world.objects()) n += (o->name == name && !o->destroyRequested()) ? 1 : 0;
        return n;
    }
    void run(float seconds) {
        // The product is cut to whole frames: 0.5 s gives 30 steps, and a fraction of a frame is
        // dropped.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) world.step(kDt);
    }
};

TEST_F(Contacts, PlayerBulletHitsAnEnemyAndLeavesAnImpact) {
    GameObject* enemy = make("Enemy_F117", {0, 50, 60});
    // With its AI off the enemy holds its place 60 units down the bullet's path and neither dodges
    // nor shoots.
    enemy->getComponent<EnemyPlaneAI>()->setEnabled(false);
    engine::Ref<GameObject> bullet(make("PlayerBullet", {0, 50, 0}));
    run(0.5f);
    EXPECT_FALSE(bullet);
    // One hit takes 10 from the F117's 50, leaving 40. A bullet that struck twice before vanishing
    // would show here.
    EXPECT_EQ(enemy->getComponent<HealthScript>()->health, 50 - 10);
    EXPECT_GE(count("Impact") + count("Smoke"), 1);
}

TEST_F(Contacts, EnemyBulletFliesThroughEnemies) {
    GameObject* enemy = make("Enemy_F17", {0, 50, 30});
    enemy->getComponent<EnemyPlaneAI>()->setEnabled(false);
    engine::Ref<GameObject> bullet(make("EnemyBullet", {0, 50, 0}));
    run(0.6f);
    EXPECT_TRUE(bullet) << "its own side lets it fly on";
    // The enemy stands in the line of flight, and its full 70 shows that the bullet did no damage
    // as it went through.
    EXPECT_EQ(enemy->getComponent<HealthScript>()->health, 70);
}

TEST_F(Contacts, PlayerBulletsDoNotMeetEachOther) {
    engine::Ref<GameObject> a(make("PlayerBullet", {0, 50, 0}));
    // Ten units ahead and turned by 180 degrees, so the two bullets fly head-on and pass through
    // each other during the run.
    engine::Ref<GameObject> b(make("PlayerBullet", {0, 50, 10}, {0, 180, 0}));
    run(0.2f);
    EXPECT_TRUE(a);
    EXPECT_TRUE(b);
}

TEST_F(Contacts, PlayersMissileKillsAnEnemyOnContact) {
    GameObject* enemy = make("Enemy_S37", {0, 50, 30});
    enemy->getComponent<EnemyPlaneAI>()->setEnabled(false);
    // The enemy is expected to be destroyed, so its fate is read through a Ref; the plain pointer
    // must not be used after the run.
    engine::Ref<GameObject> alive(enemy);
    engine::Ref<GameObject> missile(make("PlayerMissile", {0, 50, 0}));
    run(1.0f);
    EXPECT_FALSE(missile);
    EXPECT_FALSE(alive);
    // A kill is also recorded in the preferences under a counter for this aircraft type, here
    // going from the default of 0 to 1.
    EXPECT_EQ(world.prefs().getInt("s37Count", 0), 1);
}

}  // namespace

}  // namespace combat_data_test
}  // namespace
