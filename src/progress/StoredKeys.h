// Every key the game keeps in the settings store, in one place. Each value is a 32-bit integer and
// every read supplies the default 0, so an absent key reads as 0 everywhere. Game code names a key
// only through these constants; docs/stored-keys.md is the same table for maintainers.
#pragma once

#include <string>
#include <vector>

namespace engine {
class Prefs;
}

namespace StoredKeys {

// --- the player's choice
inline constexpr const char* kCurrentFighter = "currentFighter";  // chosen jet: 0 F22, 1 F17, 2 S37; default 0 (F22)

// --- options
inline constexpr const char* kInvertPitch = "invertPitch";  // 0 pushing forward dives (default), 1 it climbs

// --- score
inline constexpr const char* kBestXpCount = "bestXpCount";  // best XP of one flight; default 0; only setXP reads it

// --- kill counters over all flights (written on each kill; read only by checkAchievements)
inline constexpr const char* kHelicopterCount = "helicopterCount";  // helicopters destroyed; default 0
inline constexpr const char* kF117Count = "f117Count";              // F117s destroyed; default 0
inline constexpr const char* kF17Count = "f17Count";                // F17s destroyed; default 0
inline constexpr const char* kS37Count = "s37Count";                // S37s destroyed; default 0
inline constexpr const char* kDestroy20Enemies = "destroy20Enemies";  // every enemy destroyed, towers too; mission 02 at 20
inline constexpr const char* kKilledWithMachineGun = "killedWithMachineGun";  // killing bullet hits; written, never read

// --- adverts
inline constexpr const char* kShowAds = "SHOW_ADS";  // 0 adverts shown (default), 1 adverts off

// --- mission keys that only the missions screen reads; nothing in the game writes them
inline constexpr const char* kFly300 = "fly300";                // mission 01 done when 1
inline constexpr const char* kCopterCount = "copterCount";      // mission 03 done at 40
inline constexpr const char* kHunterCount = "hunterCount";      // mission 04 done at 40
inline constexpr const char* kFly750 = "fly750";                // mission 05 done when 1
inline constexpr const char* kSkyAngleCount = "skyAngleCount";  // mission 07 done at 40
inline constexpr const char* kSkyKongCount = "skyKongCount";    // mission 08 done at 40
inline constexpr const char* kFly1500 = "fly1500";              // mission 09 done when 1

// The value every read supplies for an absent key.
inline constexpr int kDefault = 0;

struct KeyInfo {
    const char* key;
    int defaultValue;
    const char* meaning;
};

// The table above as data, in the order of docs/stored-keys.md (for tools, the trace and tests).
const std::vector<KeyInfo>& all();

// Counters are read-modify-write: read (0 when absent), add 1, write the sum back. Returns the sum;
// a counter already at the largest 32-bit value keeps it.
int increment(engine::Prefs& prefs, const std::string& key);

}  // namespace StoredKeys
