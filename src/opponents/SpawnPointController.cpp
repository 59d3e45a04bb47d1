#include "opponents/SpawnPointController.h"

#include "engine/Core.h"
#include "engine/Registration.h"
#include "opponents/SpawnPoint.h"

using namespace engine;

KESTRAVA_REGISTER(SpawnPointController)

namespace {
// During the first waves the last of four spawn points stays unused (its turns go to the first),
// so the opening fights come from the near side of the area.
constexpr int kOpeningWaves = 3;
constexpr int kHeldBackPoint = 3;
}  // namespace

Ref<SpawnPointController> SpawnPointController::instance;

SpawnPointController* SpawnPointController::sharedInstance() { return instance.get(); }

void SpawnPointController::awake() { instance = Ref<SpawnPointController>(this); }

void SpawnPointController::start() { invokeRepeating("spawnEnemy", 0, timeBetweenSpawn); }

void SpawnPointController::removeEnemy() { totalEnemyNumber -= 1; }

void SpawnPointController::addEnemy() { totalEnemyNumber += 1; }

bool SpawnPointController::canCreateEnemy() const { return totalEnemyNumber < maximumEnemyNumber; }

void SpawnPointController::spawnEnemy() {
    if (listOfSpawnPoints.empty()) {
        log::warning("SpawnPointController on '" + gameObject().name + "': listOfSpawnPoints is empty, no wave");
        return;
    }
    int a = Random::range(0, static_cast<int>(listOfSpawnPoints.size()));
    waveCount += 1;
    if (waveCount <= kOpeningWaves && a == kHeldBackPoint) a = 0;
    if (SpawnPoint* point = listOfSpawnPoints[static_cast<std::size_t>(a)].get()) point->spawn();
}
