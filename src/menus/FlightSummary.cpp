#include "menus/FlightSummary.h"

#include <algorithm>
#include <string>

#include "engine/Core.h"
#include "engine/Prefs.h"
#include "engine/Registration.h"
#include "progress/ScoreController.h"
#include "progress/StoredKeys.h"

using namespace engine;

KESTRAVA_REGISTER(FlightSummary)

void FlightSummary::awake() { bestAtStart = world().prefs().getInt(StoredKeys::kBestXpCount, StoredKeys::kDefault); }

// The store is read only when the panel comes into view, not every frame.
void FlightSummary::update() {
    Text* xp = labelXP.get();
    bool inView = xp && xp->gameObject().activeInHierarchy();
    if (inView && !shown) refresh();
    shown = inView;
}

void FlightSummary::refresh() {
    ScoreController* score = ScoreController::sharedInstance();
    const int xp = score ? score->xpCount : 0;
    const int best = std::max(xp, world().prefs().getInt(StoredKeys::kBestXpCount, StoredKeys::kDefault));
    if (Text* t = labelXP.get()) t->text = "XP: " + std::to_string(xp);
    if (Text* t = labelBestXP.get()) t->text = "BEST XP: " + std::to_string(best);
    if (GameObject* o = newBest.get()) o->setActive(xp > bestAtStart);
}
