#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>

#include "../combat/CombatTestWorld.h"
#include "engine/render/MeshRenderer.h"
#include "opponents/SpawnPoint.h"
#include "opponents/SpawnPointController.h"

namespace {
namespace spawn_point_test {

using combat_test::CombatWorld;
using engine::GameObject;
using engine::Vec3;

namespace {

// A wave controller over `points` spawn points; point i has `markersEach` markers at x = 100 * i,
// z = 10 * marker, so an enemy's position tells which point and marker made it.
struct WaveRig {
    CombatWorld w;
    SpawnPointController* waves;
    std::vector<SpawnPoint*> points;

    WaveRig(std::uint64_t seed, int pointCount, int markersEach, float period = 0, int limit = 1000) : w(seed) {
        for (int i = 0; i < pointCount; ++i) {
            GameObject* p = w.world.createObject("Spawn " + std::to_string(i));
            auto* sp = p->addComponent<SpawnPoint>();
            sp->listOfEnemyTemplate = {w.tpl("Drone"), w.tpl("Drone2")};
            for (int m = 0; m < markersEach; ++m) {
                GameObject* marker = w.world.createObject("Marker", &p->transform());
                marker->transform().setPosition({100.0f * i, 20, 10.0f * m});
                marker->transform().setEulerAngles({0, 45, 0});
                auto* r = marker->addComponent<engine::MeshRenderer>();
                r->mesh = engine::AssetRef<engine::Mesh>(w.world.assets().get<engine::Mesh>("cube"), "cube");
                sp->listOfPoints.emplace_back(&marker->transform());
            }
            points.push_back(sp);
        }
        GameObject* c = w.world.createObject("Wave Controller");
        waves = c->addComponent<SpawnPointController>();
        for (SpawnPoint* sp : points) waves->listOfSpawnPoints.emplace_back(sp);
        waves->timeBetweenSpawn = period;
        waves->maximumEnemyNumber = limit;
    }

    std::vector<GameObject*> spawned() const {
        std::vector<GameObject*> out = w.named("Drone");
        for (GameObject* o : w.named("Drone2")) out.push_back(o);
        return out;
    }
    // The spawn point an enemy came from, by the x of its marker (shifts are at most 2 units).
    static int pointOf(GameObject* enemy) { return static_cast<int>(std::lround(enemy->transform().position().x / 100.0f)); }
};

TEST(SpawnPointController, FourthPointSitsOutTheFirstThreeWaves) {
    std::array<int, 4> opening{}, later{};
    for (std::uint64_t seed = 1; seed <= 150; ++seed) {
        WaveRig rig(seed, 4, 1);
        rig.waves->setEnabled(false);   // waves by hand
        for (int wave = 1; wave <= 12; ++wave) {
            std::size_t before = rig.spawned().size();
            rig.waves->spawnEnemy();
            std::vector<GameObject*> all = rig.spawned();
            ASSERT_EQ(all.size(), before + 1);
            int p = -1;
            // The newest copy is the last object created.
            for (GameObject* o : rig.w.world.objects())
                if (o->name == "Drone" || o->name == "Drone2") p = WaveRig::pointOf(o);
            (wave <= 3 ? opening : later)[static_cast<std::size_t>(p)] += 1;
        }
        EXPECT_EQ(rig.waves->waveCount, 12);
    }
    EXPECT_EQ(opening[3], 0) << "never the fourth point during waves 1 to 3";
    int total = opening[0] + opening[1] + opening[2];
    EXPECT_NEAR(opening[0] / double(total), 0.5, 0.07) << "its turns go to the first point";
    EXPECT_NEAR(opening[1] / double(total), 0.25, 0.06);
    for (int p = 0; p < 4; ++p) EXPECT_NEAR(later[p] / (150.0 * 9), 0.25, 0.05) << "point " << p << " from wave 4 on";
}

TEST(SpawnPointController, WithThreePointsTheRuleNeverApplies) {
    std::array<int, 3> opening{};
    for (std::uint64_t seed = 1; seed <= 150; ++seed) {
        WaveRig rig(seed, 3, 1);
        rig.waves->setEnabled(false);
        for (int wave = 1; wave <= 3; ++wave) rig.waves->spawnEnemy();
        for (GameObject* o : rig.spawned()) opening[static_cast<std::size_t>(WaveRig::pointOf(o))] += 1;
    }
    for (int p = 0; p < 3; ++p) EXPECT_NEAR(opening[p] / 450.0, 1 / 3.0, 0.06) << p;
}

TEST(SpawnPoint, OneEnemyPerMarkerOnItsMarkerShiftedAlongXByMinusTwoToOne) {
    std::set<int> shifts;
    std::set<std::string> kinds;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        WaveRig rig(seed, 1, 3);
        rig.waves->setEnabled(false);
        rig.points[0]->spawn();
        std::vector<GameObject*> made = rig.spawned();
        ASSERT_EQ(made.size(), 3u);
        for (GameObject* e : made) {
            Vec3 p = e->transform().position();
            float shift = p.x - 0;
            EXPECT_EQ(shift, std::round(shift)) << "whole units";
            shifts.insert(static_cast<int>(shift));
            EXPECT_EQ(p.y, 20);
            EXPECT_NEAR(e->transform().eulerAngles().y, 45, 1e-3f) << "the marker's rotation";
            kinds.insert(e->name);
        }
        std::set<float> zs;
        for (GameObject* e : made) zs.insert(e->transform().position().z);
        EXPECT_EQ(zs, (std::set<float>{0, 10, 20})) << "one at every marker";
        EXPECT_EQ(rig.waves->totalEnemyNumber, 3);
    }
    EXPECT_EQ(shifts, (std::set<int>{-2, -1, 0, 1})) << "+2 never comes up";
    EXPECT_EQ(kinds, (std::set<std::string>{"Drone", "Drone2"}));
}

TEST(SpawnPoint, AWaveBelowTheLimitIsCreatedInFull) {
    WaveRig rig(1, 1, 3, 0, 10);
    rig.waves->setEnabled(false);
    rig.waves->totalEnemyNumber = 9;
    rig.waves->spawnEnemy();
    EXPECT_EQ(rig.spawned().size(), 3u);
    EXPECT_EQ(rig.waves->totalEnemyNumber, 12);
}

TEST(SpawnPointController, AFullSceneSkipsTheWaveButCountsIt) {
    WaveRig rig(1, 2, 2, 0, 4);
    rig.waves->setEnabled(false);
    rig.waves->spawnEnemy();
    rig.waves->spawnEnemy();
    EXPECT_EQ(rig.waves->totalEnemyNumber, 4);
    rig.waves->spawnEnemy();
    EXPECT_EQ(rig.spawned().size(), 4u) << "at the limit: skipped";
    EXPECT_EQ(rig.waves->waveCount, 3);
    rig.waves->removeEnemy();
    rig.waves->spawnEnemy();
    EXPECT_EQ(rig.spawned().size(), 6u) << "below it again: a full wave";
    EXPECT_EQ(rig.waves->totalEnemyNumber, 5);
}

TEST(SpawnPointController, WavesComeAtTheirPeriodTheFirstAtOnce) {
    WaveRig rig(1, 1, 1, 5);
    rig.w.step(2);
    EXPECT_EQ(rig.waves->waveCount, 1);
    rig.w.run(4.9f);
    EXPECT_EQ(rig.waves->waveCount, 1);
    rig.w.run(0.2f);
    EXPECT_EQ(rig.waves->waveCount, 2);
    rig.w.run(10);
    EXPECT_EQ(rig.waves->waveCount, 4);
}

TEST(SpawnPointController, PeriodZeroGivesASingleWave) {
    WaveRig rig(1, 1, 1, 0);
    rig.w.run(30);
    EXPECT_EQ(rig.waves->waveCount, 1);
    EXPECT_EQ(rig.spawned().size(), 1u);
}

TEST(SpawnPoint, MarkersAreHiddenInPlay) {
    WaveRig rig(1, 2, 2);
    rig.w.step();
    for (SpawnPoint* sp : rig.points)
        for (const auto& marker : sp->listOfPoints) EXPECT_FALSE(marker->gameObject().getComponent<engine::MeshRenderer>()->enabled());
}

}  // namespace

}  // namespace spawn_point_test
}  // namespace
