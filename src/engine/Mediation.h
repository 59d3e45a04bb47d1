// The engine's public face, adverts: the ad SDK stand-in's banners, interstitials and events.
#pragma once

#include "engine/mediation/MediationAgent.h"
