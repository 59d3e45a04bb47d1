// The base of every ad network adapter: the operations the facade forwards, and the callbacks an
// adapter may keep. Only OnRewardedCompleted is used (the adapter sets it when a rewarded video is
// shown and calls it when the reward is earned); the others are there for adapters to come.
#pragma once

#include <functional>

#include "engine/Core.h"

namespace Utils::Ads {

class AdBase : public engine::Component {
public:
    using Action = std::function<void()>;

    Action OnRewardedCompleted;    // called when the SDK reports the reward of the video shown last
    Action OnRewardedFailed;       // never set or called
    Action OnBannerLoaded;         // never set or called
    Action OnBannerFailed;         // never set or called
    Action OnInterstitialFailed;   // never set or called

    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void DestroyBanner() = 0;
    virtual bool ShowInterstitial() = 0;                            // true when one was ready and shown
    virtual bool ShowIncentivized(Action onRewardedCompleted) = 0;  // true when a video was available
};

KESTRAVA_COMPONENT(AdBase)

}  // namespace Utils::Ads
