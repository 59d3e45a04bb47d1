// The engine's public face, sound: audio sources and the audio system (listener, volume).
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
