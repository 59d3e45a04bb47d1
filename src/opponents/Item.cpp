#include "opponents/Item.h"

#include "engine/Core.h"
#include "engine/Physics.h"
#include "engine/Registration.h"
#include "engine/Ui.h"
#include "flight/PlayerPlaneControl.h"
#include "opponents/ItemSpawnController.h"

using namespace engine;

KESTRAVA_REGISTER(Item)

namespace {
constexpr int kArmorBonus = 50;      // per cent
constexpr int kMissileBonus = 5;
constexpr float kSoundLife = 5;      // seconds
}  // namespace

void Item::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    // Two colliders of the jet may enter in the same step; the pickup pays out once.
    if (gameObject().destroyRequested()) return;

    const bool armor = gameObject().compareTag("ItemMedicine");
    const bool missiles = gameObject().compareTag("ItemMissile");
    if (armor || missiles) {
        if (ItemSpawnController* spawner = ItemSpawnController::sharedInstance()) spawner->removeItem(&gameObject());
        if (PlayerPlaneControl* player = PlayerPlaneControl::SharedInstance()) {
            if (armor) player->SetArmorCount(kArmorBonus);
            else player->SetMissibleCount(kMissileBonus);
        }
        if (getItemSoundTemplate) {
            GameObject* sound = instantiate(*getItemSoundTemplate.get(), transform().position(), math::identity());
            world().destroy(sound, kSoundLife);
        }
        // The counter that changed flashes (the HUD's counters answer the pickups' tags).
        TextFlash::raise(world(), gameObject().tag);
    }
    world().destroy(&gameObject());
}
