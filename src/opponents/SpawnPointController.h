// The enemy waves, one controller per flight scene: at a fixed period it picks a spawn point and
// lets it create a group of enemies, while the live-enemy count is below the limit. The damage
// component lowers the count for every enemy it destroys.
#pragma once

#include <vector>

#include "engine/Core.h"
#include "opponents/SpawnPoint.h"

class SpawnPointController : public engine::Component {
public:
    std::vector<engine::Ref<SpawnPoint>> listOfSpawnPoints;   // candidates; must not be empty
    float timeBetweenSpawn = 0;                               // seconds between waves (0: a single wave)
    int maximumEnemyNumber = 0;                               // live-enemy limit, tested before each wave

    // --- run-time state
    int totalEnemyNumber = 0;   // live enemies counted by this controller
    int waveCount = 0;          // waves started so far, skipped ones included

    static engine::Ref<SpawnPointController> instance;
    static SpawnPointController* sharedInstance();

    void removeEnemy();
    void addEnemy();
    bool canCreateEnemy() const;
    void spawnEnemy();

    void awake() override;
    void start() override;
};

KESTRAVA_COMPONENT(SpawnPointController,
    fields(listOfSpawnPoints, timeBetweenSpawn, maximumEnemyNumber),
    state(totalEnemyNumber, waveCount),
    methods(removeEnemy, addEnemy, canCreateEnemy, spawnEnemy),
    statics(instance),
    staticMethods(sharedInstance))
