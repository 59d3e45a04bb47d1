#include "opponents/ItemSpawnController.h"

#include <algorithm>

#include "engine/Core.h"
#include "engine/Registration.h"
#include "engine/Render.h"

using namespace engine;

KESTRAVA_REGISTER(ItemSpawnController)

namespace {
constexpr float kFirstPeriodicSpawn = 30;   // seconds into the flight
constexpr float kMinimumSpacing = 1;        // a pickup this close holds its spawn point
}  // namespace

Ref<ItemSpawnController> ItemSpawnController::instance;

ItemSpawnController* ItemSpawnController::sharedInstance() { return instance.get(); }

void ItemSpawnController::awake() { instance = Ref<ItemSpawnController>(this); }

void ItemSpawnController::start() {
    // The markers only help while the scene is laid out.
    for (const auto& point : listOfSpawnPoint)
        if (point)
            if (auto* marker = point->gameObject().getComponent<MeshRenderer>()) marker->setEnabled(false);

    if (listOfItems.empty() || listOfSpawnPoint.empty()) {
        log::warning("ItemSpawnController on '" + gameObject().name + "': listOfItems and listOfSpawnPoint must not be empty, no pickups");
    } else if (listOfItems[0] && listOfSpawnPoint[0]) {
        // The opening pickup is not counted: it neither holds its point nor counts toward the maximum.
        instantiate(*listOfItems[0].get(), listOfSpawnPoint[0]->position(), math::identity());
    }
    invokeRepeating("spawnItem", kFirstPeriodicSpawn, timeBetweenSpawn);
}

void ItemSpawnController::removeItem(GameObject* item) {
    auto it = std::find_if(arrayOfItems.begin(), arrayOfItems.end(),
                           [item](const Ref<GameObject>& r) { return r.getUnchecked() == item; });
    if (it != arrayOfItems.end()) arrayOfItems.erase(it);
}

bool ItemSpawnController::checkAvailableSpawnPoint(const Vec3& position) const {
    for (const auto& item : arrayOfItems)
        if (item && glm::distance(item->transform().position(), position) < kMinimumSpacing) return false;
    return true;
}

void ItemSpawnController::spawnItem() {
    // A pickup that went some other way than being collected no longer waits anywhere.
    arrayOfItems.erase(std::remove_if(arrayOfItems.begin(), arrayOfItems.end(), [](const Ref<GameObject>& r) { return !r; }),
                       arrayOfItems.end());
    if (static_cast<int>(arrayOfItems.size()) >= maximumItemNumber) return;
    if (listOfItems.empty() || listOfSpawnPoint.empty()) return;

    const int kinds = static_cast<int>(listOfItems.size());
    int r = Random::range(0, kinds);
    int nextRepeat = 1, nextLast = r;
    if (r == lastItem) {
        nextRepeat = repeatItemCount + 1;
        if (nextRepeat >= 3) {
            r = (r + 1) % kinds;
            nextRepeat = 1;
            nextLast = r;
        }
    }

    const int points = static_cast<int>(listOfSpawnPoint.size());
    int a = Random::range(0, points);
    int tried = 0;
    auto freeAt = [this](int i) {
        const auto& point = listOfSpawnPoint[static_cast<std::size_t>(i)];
        return point && checkAvailableSpawnPoint(point->position());
    };
    while (!freeAt(a) && tried < points) {
        a = (a + 1) % points;
        ++tried;
    }
    if (tried == points) {
        // Every point is held (the scene allows more pickups than it has points): this attempt is
        // skipped and leaves the run of kinds as it was.
        if (!warnedNoFreePoint_)
            log::warning("ItemSpawnController on '" + gameObject().name + "': no free spawn point for a pickup; maximumItemNumber (" +
                         std::to_string(maximumItemNumber) + ") exceeds the free points, attempt skipped");
        warnedNoFreePoint_ = true;
        return;
    }

    repeatItemCount = nextRepeat;
    lastItem = nextLast;
    const TemplateRef& kind = listOfItems[static_cast<std::size_t>(r)];
    if (!kind) return;
    GameObject* item = instantiate(*kind.get(), listOfSpawnPoint[static_cast<std::size_t>(a)]->position(), math::identity());
    arrayOfItems.emplace_back(item);
}
