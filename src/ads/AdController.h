// The one door to every advert in the game. A component on the object "AdController" that registers
// itself when created, survives scene changes, decides from the stored "SHOW_ADS" whether adverts are
// on (0 or absent: on; anything else: off for good) and forwards each request to its adapter.
//
// The adapter is attached before the facade's first frame rather than in the middle of the object's
// creation, while the engine is still walking that object's component list.
//
// The facade is meant to exist once per run. Its object sits in the first scene; when that scene is
// loaded again, the newcomer finds the registered facade still alive and removes itself, so the SDK
// never gets a second adapter.
//
// A message sent to the facade's object ("ShowBanner", "ShowInterstitial", ...) runs the static
// operation of the same name.
#pragma once

#include <functional>

#include "ads/AdBase.h"
#include "engine/Core.h"

namespace Utils::Ads {

class AdController : public engine::Component {
public:
    using Action = std::function<void()>;

    engine::Ref<AdBase> _mainAdNetwork;            // the adapter; none when adverts were off at creation

    static inline engine::Ref<AdController> _instance;   // the registered facade
    static inline int _ctrlShowIncentivized = 0;         // counted rewarded-video pacing queries

    // --- the facade (static)
    static bool ShouldShowAds();
    static void ShowBanner();
    static void HideBanner();
    static void ShowInterstitial();
    static bool ShowIncentivized(Action onIncentivizedCompleted);
    static void ForceIncentivized(Action onRewardedCompleted);
    static void OnBuyNoAds();

    void awake() override;
    void start() override;

    // Messages by name run the static operations.
    void messageShowBanner() { ShowBanner(); }
    void messageHideBanner() { HideBanner(); }
    void messageShowInterstitial() { ShowInterstitial(); }
    void messageOnBuyNoAds() { OnBuyNoAds(); }

private:
    static AdController* registered();   // the facade, if set and alive
    static AdBase* adapter();            // its adapter, if present
};

KESTRAVA_COMPONENT(AdController,
    state(_mainAdNetwork),
    statics(_instance, _ctrlShowIncentivized),
    staticMethods(ShouldShowAds, ShowBanner, HideBanner, ShowInterstitial, OnBuyNoAds),
    custom(reg.method("ShowBanner", &Self::messageShowBanner);
           reg.method("HideBanner", &Self::messageHideBanner);
           reg.method("ShowInterstitial", &Self::messageShowInterstitial);
           reg.method("OnBuyNoAds", &Self::messageOnBuyNoAds)))   // and the incentivized calls (AdController.cpp)

}  // namespace Utils::Ads
