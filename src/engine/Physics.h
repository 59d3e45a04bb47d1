// The engine's public face, physics: colliders, rigid bodies, layers, contacts, ray and line casts.
#pragma once

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
