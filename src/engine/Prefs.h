// The engine's public face, stored settings and progress (PlayerPrefs-style keys).
#pragma once

#include "engine/prefs/Prefs.h"
