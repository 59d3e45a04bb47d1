/*
 * Starting the component requests one interstitial, dropped when adverts are off.
 */
#include "ads/AdManager.h"

#include "ads/AdController.h"
#include "engine/Registration.h"

KESTRAVA_REGISTER(AdManager)

void AdManager::start() { Utils::Ads::AdController::ShowInterstitial(); }
