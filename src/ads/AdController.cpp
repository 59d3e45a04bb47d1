#include "ads/AdController.h"

#include "ads/AdBrightwave.h"
#include "engine/Core.h"
#include "engine/Prefs.h"
#include "engine/Registration.h"
#include "progress/StoredKeys.h"

using namespace engine;

namespace Utils::Ads {

KESTRAVA_REGISTER(AdController,
    custom(reg.staticCall("ShowIncentivized", [] { return Json(AdController::ShowIncentivized(nullptr)); });
           reg.staticCall("ForceIncentivized", [] { AdController::ForceIncentivized(nullptr); return Json(); })))

void AdController::awake() {
    // A second copy of the first scene must not bring a second facade and adapter: the first one
    // stays in charge and the newcomer leaves before anyone can find it by name.
    if (AdController* existing = registered(); existing && existing != this) {
        gameObject().setActive(false);
        world().destroy(&gameObject());
        return;
    }
    _instance = Ref<AdController>(this);
    world().dontDestroyOnLoad(&gameObject());
}

// Adverts off at this point means no adapter for the whole run.
void AdController::start() {
    if (registered() != this || _mainAdNetwork) return;
    if (ShouldShowAds()) _mainAdNetwork = Ref<AdBase>(gameObject().addComponent<AdBrightwave>());
}

AdController* AdController::registered() { return _instance.get(); }

AdBase* AdController::adapter() {
    AdController* facade = registered();
    return facade ? facade->_mainAdNetwork.get() : nullptr;
}

bool AdController::ShouldShowAds() {
    return World::current().prefs().getInt(StoredKeys::kShowAds, 0) == 0;
}

void AdController::ShowBanner() {
    if (!ShouldShowAds()) return;
    if (AdBase* ads = adapter()) ads->ShowBanner();
}

// Hiding needs no adverts on: buying "no ads" hides the banner that is up.
void AdController::HideBanner() {
    if (AdBase* ads = adapter()) ads->HideBanner();
}

void AdController::ShowInterstitial() {
    if (!ShouldShowAds() || !registered()) return;
    if (AdBase* ads = adapter()) ads->ShowInterstitial();
}

// A pacing query only: every fourth counted call, starting with the third, says yes.
bool AdController::ShowIncentivized(Action) {
    if (!ShouldShowAds() || !registered()) return false;
    ++_ctrlShowIncentivized;
    return _ctrlShowIncentivized % 4 == 3;
}

void AdController::ForceIncentivized(Action onRewardedCompleted) {
    if (!ShouldShowAds() || !registered()) return;
    if (AdBase* ads = adapter()) ads->ShowIncentivized(std::move(onRewardedCompleted));
}

void AdController::OnBuyNoAds() {
    HideBanner();
    World::current().prefs().setInt(StoredKeys::kShowAds, 1);
}

}  // namespace Utils::Ads
