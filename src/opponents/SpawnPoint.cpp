#include "opponents/SpawnPoint.h"

#include "engine/Core.h"
#include "engine/Registration.h"
#include "engine/Render.h"
#include "opponents/SpawnPointController.h"

using namespace engine;

KESTRAVA_REGISTER(SpawnPoint)

void SpawnPoint::start() {
    for (const auto& point : listOfPoints)
        if (Transform* marker = point.get())
            if (MeshRenderer* renderer = marker->gameObject().getComponent<MeshRenderer>()) renderer->setEnabled(false);
}

void SpawnPoint::spawn() {
    SpawnPointController* waves = SpawnPointController::sharedInstance();
    // The limit is tested once per wave: a wave that starts below it is created in full.
    if (waves && waves->totalEnemyNumber >= waves->maximumEnemyNumber) return;
    if (listOfEnemyTemplate.empty()) {
        log::warning("SpawnPoint '" + gameObject().name + "': listOfEnemyTemplate is empty, nothing to spawn");
        return;
    }
    for (const auto& point : listOfPoints) {
        Transform* marker = point.get();
        if (!marker) continue;
        const TemplateRef& kind = listOfEnemyTemplate[static_cast<std::size_t>(Random::range(0, static_cast<int>(listOfEnemyTemplate.size())))];
        if (!kind) continue;
        if (waves) waves->totalEnemyNumber += 1;
        GameObject* enemy = instantiate(*kind, marker->position(), marker->rotation());
        // Whole units along world x, from -2 up to +1 (+2 never comes up).
        Transform& t = enemy->transform();
        t.setPosition(t.position() + Vec3{static_cast<float>(Random::range(-2, 2)), 0, 0});
    }
}
