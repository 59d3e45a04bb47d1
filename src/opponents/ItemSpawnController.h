// The pickups of a flight: one at the first spawn point when the flight starts, then another at a
// fixed period on a random free spawn point, while fewer than the maximum are waiting. No kind is
// spawned three times running, so a pilot short of armour never waits on a run of missile crates.
#pragma once

#include <vector>

#include "engine/Core.h"

class ItemSpawnController : public engine::Component {
public:
    std::vector<engine::TemplateRef> listOfItems;                  // pickup kinds; must not be empty
    std::vector<engine::Ref<engine::Transform>> listOfSpawnPoint;  // spawn points, at least 1 unit apart
    float timeBetweenSpawn = 0;                                    // seconds between spawn attempts
    int maximumItemNumber = 0;                                     // most periodic pickups waiting at once

    // --- run-time state
    std::vector<engine::Ref<engine::GameObject>> arrayOfItems;     // periodic pickups still waiting
    int repeatItemCount = 1;                                       // times in a row lastItem was chosen
    int lastItem = -1;                                             // kind chosen last; -1 before the first

    static engine::Ref<ItemSpawnController> instance;
    static ItemSpawnController* sharedInstance();

    void removeItem(engine::GameObject* item);
    bool checkAvailableSpawnPoint(const engine::Vec3& position) const;
    void spawnItem();

    void awake() override;
    void start() override;

private:
    bool warnedNoFreePoint_ = false;
};

KESTRAVA_COMPONENT(ItemSpawnController,
    fields(listOfItems, listOfSpawnPoint, timeBetweenSpawn, maximumItemNumber),
    state(arrayOfItems, repeatItemCount, lastItem),
    methods(spawnItem),
    statics(instance),
    staticMethods(sharedInstance))
