// The engine's public face, core: objects, components, transforms, the world and its clock, templates,
// sequences, the log, randomness, references, the registration line under a class, engine checks and
// the maths types. Game code includes the engine only through the headers in this folder
// (src/engine/*.h); the files under src/engine/<area>/ are the engine's own.
#pragma once

#include "engine/core/Assets.h"
#include "engine/core/Check.h"
#include "engine/core/Component.h"
#include "engine/core/DataName.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Sequence.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
