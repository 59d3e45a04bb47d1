#include "ads/AdManager.h"

#include "ads/AdController.h"
#include "engine/core/Registry.h"

KESTRAVA_REGISTER(AdManager)

void AdManager::start() { Utils::Ads::AdController::ShowInterstitial(); }
