// The engine's public face, tweens: values eased over time, with completion calls by name.
#pragma once

#include "engine/tween/Tween.h"
