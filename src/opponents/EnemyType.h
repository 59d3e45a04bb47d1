// The kinds of enemy; the kind decides the kill score and the stored per-type counter.
#pragma once

#include "engine/Core.h"

enum class EnemyType { helicopter = 0, F117 = 1, F17 = 2, S37 = 3, communicationTower = 4 };

KESTRAVA_ENUM(EnemyType, helicopter, F117, F17, S37, communicationTower)
