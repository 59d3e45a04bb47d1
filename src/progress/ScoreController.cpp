#include "progress/ScoreController.h"

#include <limits>
#include <string>

#include "engine/Core.h"
#include "engine/Prefs.h"
#include "engine/Registration.h"
#include "progress/StoredKeys.h"

KESTRAVA_REGISTER(ScoreController)

ScoreController* ScoreController::sharedInstance() { return instance.get(); }

// A later controller replaces an earlier one without any check.
void ScoreController::awake() { instance = this; }

void ScoreController::setXP(int newXP) {
    // Kills give a handful of points; saturate rather than wrap should the sum ever reach the limit.
    long long sum = static_cast<long long>(xpCount) + newXP;
    if (sum > std::numeric_limits<int>::max()) sum = std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) sum = std::numeric_limits<int>::min();
    xpCount = static_cast<int>(sum);

    if (labelXPCount) labelXPCount->text = "XP: " + std::to_string(xpCount);

    // The best is lifted during the flight, at every kill that beats it, not at the end.
    engine::Prefs& prefs = world().prefs();
    if (xpCount > prefs.getInt(StoredKeys::kBestXpCount, StoredKeys::kDefault))
        prefs.setInt(StoredKeys::kBestXpCount, xpCount);
}

void ScoreController::saveScore() {
    if (scoreSaved) return;
    scoreSaved = true;
    checkAchievements();
}

// The kill counters are read here and nowhere else; no achievement acts on them yet.
void ScoreController::checkAchievements() {
    engine::Prefs& prefs = world().prefs();
    prefs.getInt(StoredKeys::kHelicopterCount, StoredKeys::kDefault);
    prefs.getInt(StoredKeys::kF117Count, StoredKeys::kDefault);
    prefs.getInt(StoredKeys::kS37Count, StoredKeys::kDefault);
    prefs.getInt(StoredKeys::kF17Count, StoredKeys::kDefault);
}
