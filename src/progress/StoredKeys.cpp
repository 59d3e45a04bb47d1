/*
 * Holds the table that describes the stored keys and the one helper that counts them up. The table
 * is plain data for callers to walk; increment does not consult it, so a key missing from the
 * table still counts. Both take the value of an absent key from kDefault.
 */
#include "progress/StoredKeys.h"

#include <limits>

#include "engine/Prefs.h"

namespace StoredKeys {

const std::vector<KeyInfo>& all() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<KeyInfo> keys = {
        {kCurrentFighter, kDefault, "index of the chosen jet: 0 = F22, 1 = F17, 2 = S37"},
        {kInvertPitch, kDefault, "0 = pushing forward (stick, Up arrow) dives, 1 = it climbs"},
        {kBestXpCount, kDefault, "best XP reached in one flight"},
        {kHelicopterCount, kDefault, "helicopters destroyed, all flights"},
        {kF117Count, kDefault, "F117s destroyed, all flights"},
        {kF17Count, kDefault, "F17s destroyed, all flights"},
        {kS37Count, kDefault, "S37s destroyed, all flights"},
        {kDestroy20Enemies, kDefault, "enemies destroyed, all flights, every kind including the communication tower"},
        {kKilledWithMachineGun, kDefault, "enemy hits by the player's bullets that brought the enemy's health to 0 or below"},
        {kShowAds, kDefault, "0 = adverts are shown, 1 = adverts are off"},
        {kFly300, kDefault, "mission flag (01) Fly 300 km."},
        {kCopterCount, kDefault, "mission counter (03) Destroy 40 Copters."},
        {kHunterCount, kDefault, "mission counter (04) Destroy 40 Hunters."},
        {kFly750, kDefault, "mission flag (05) Fly 750 km."},
        {kSkyAngleCount, kDefault, "mission counter (07) Destroy 40 Sky Angles."},
        {kSkyKongCount, kDefault, "mission counter (08) Destroy 40 Sky Kongs."},
        {kFly1500, kDefault, "mission flag (09) Fly 1500 km."},
    };
    return keys;
}

int increment(engine::Prefs& prefs, const std::string& key) {
    // An absent key reads as 0, so its first increment stores and returns 1.
    int value = prefs.getInt(key, kDefault);
    // A counter at the top of the 32-bit range stays there rather than wrapping to a negative count.
    if (value < std::numeric_limits<int>::max()) value += 1;
    // Runs at the limit too: a full counter is written back unchanged.
    prefs.setInt(key, value);
    return value;
}

}  // namespace StoredKeys
