// The ad network adapter over the mediation SDK: a smart banner at the top of the screen,
// interstitials between flights and rewarded videos. Set-up initialises the SDK with the game's
// application key, subscribes every event and preloads an interstitial; the handlers log the SDK's
// news in framed lines, retry a failed banner at once and load the next interstitial after each one.
//
// The application key comes from data/ads.json ({"appKey": "<9 lowercase hex digits>"}), read at
// set-up; a missing or malformed key is logged naming the file and the SDK is left alone.
//
// Its operations are not callable by name: a message to the facade's object must reach the facade,
// which decides whether adverts are on, and never the adapter directly.
#pragma once

#include <string>

#include "ads/AdBase.h"
#include "engine/Mediation.h"

namespace Utils::Ads {

class AdBrightwave : public AdBase {
public:
    static inline std::string APP_KEY;   // the key the SDK's provider issued, from the configuration

    void ShowBanner() override;
    void HideBanner() override;
    void DestroyBanner() override;
    bool ShowInterstitial() override;
    bool ShowIncentivized(Action onRewardedCompleted) override;

    void start() override;
    void onApplicationPause(bool paused) override;

    // --- SDK event handlers
    void OnBannerAdLoadedEvent(const engine::AdInfo& info);
    void OnBannerAdLoadFailedEvent(const engine::AdError& error);
    void OnBannerAdClickedEvent(const engine::AdInfo& info);
    void OnInterstitialAdShowSucceededEvent(const engine::AdInfo& info);
    void OnInterstitialAdShowFailedEvent(const engine::AdError& error, const engine::AdInfo& info);
    void OnInterstitialAdClickedEvent(const engine::AdInfo& info);
    void OnInterstitialAdLoadFailed(const engine::AdError& error);
    void OnRewardedVideoAdClickedEvent(const engine::AdPlacement& placement, const engine::AdInfo& info);
    void OnRewardedVideoAdUnavailable();
    void OnRewardedVideoAdAvailable(const engine::AdInfo& info);
    void OnRewardedVideoAdShowFailedEvent(const engine::AdError& error, const engine::AdInfo& info);
    void OnRewardedVideoAdRewardedEvent(const engine::AdPlacement& placement, const engine::AdInfo& info);

    // 42 "=", the text, 26 "=".
    static std::string framed(const std::string& text);
    // A key the provider could have issued: exactly 9 characters 0-9 and a-f.
    static bool isValidAppKey(const std::string& key);
    // Reads the key from an ads.json file; false with the reason (naming the file) otherwise.
    static bool readAppKey(const std::string& path, std::string& key, std::string& error);

    bool setUpDone = false;   // the SDK was initialised and subscribed by this adapter

private:
    static engine::MediationAgent& sdk();
    void subscribe();
};

KESTRAVA_COMPONENT_DERIVED(AdBrightwave, AdBase,
    state(setUpDone),
    statics(APP_KEY))

}  // namespace Utils::Ads
