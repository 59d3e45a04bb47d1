#include "ads/AdBrightwave.h"

#include <fstream>
#include <sstream>

#include "engine/Core.h"
#include "engine/Device.h"
#include "engine/Registration.h"

using namespace engine;

namespace Utils::Ads {

KESTRAVA_REGISTER(AdBrightwave)

std::string AdBrightwave::framed(const std::string& text) {
    return std::string(42, '=') + text + std::string(26, '=');
}

bool AdBrightwave::isValidAppKey(const std::string& key) {
    if (key.size() != 9) return false;
    for (char c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool AdBrightwave::readAppKey(const std::string& path, std::string& key, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read; adverts need {\"appKey\": \"<9 lowercase hex digits>\"}";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    Json j;
    engine::JsonParseError notJson;
    if (!engine::parseJson(text.str(), j, notJson)) {
        error = path + ": " + notJson.describe() + "; expected {\"appKey\": \"<9 lowercase hex digits>\"}";
        return false;
    }
    if (!j.is_object()) {
        error = path + ": not a JSON object; expected {\"appKey\": \"<9 lowercase hex digits>\"}";
        return false;
    }
    auto it = j.find("appKey");
    if (it == j.end() || !it->is_string()) {
        error = path + ": /appKey is missing or not a string";
        return false;
    }
    std::string value = it->get<std::string>();
    if (!isValidAppKey(value)) {
        error = path + ": /appKey \"" + value + "\" is not 9 lowercase hexadecimal characters";
        return false;
    }
    key = value;
    return true;
}

MediationAgent& AdBrightwave::sdk() { return World::current().mediation(); }

void AdBrightwave::start() {
    log::info(framed("AdBrightwave"));
    std::string key, error;
    if (!readAppKey(world().options().dataDir + "/ads.json", key, error)) {
        log::error("Adverts disabled: " + error);
        return;
    }
    APP_KEY = key;
    MediationAgent& agent = sdk();
    agent.init(APP_KEY);
    agent.validateIntegration();
    agent.shouldTrackNetworkState(true);
    subscribe();
    agent.loadInterstitial();
    if (world().device().developmentBuild) agent.setAdaptersDebug(true);
    setUpDone = true;
    log::info(framed("AdBrightwave - Done"));
}

// Handlers hold a weak reference: an event that arrives after the adapter is gone reaches no one.
void AdBrightwave::subscribe() {
    MediationAgent& agent = sdk();
    Ref<AdBrightwave> self(this);
    auto with = [self](auto fn) {
        return [self, fn](auto&&... args) {
            if (AdBrightwave* a = self.get()) (a->*fn)(args...);
        };
    };
    agent.onBannerAdLoaded = with(&AdBrightwave::OnBannerAdLoadedEvent);
    agent.subscribed("onBannerAdLoaded");
    agent.onBannerAdLoadFailed = with(&AdBrightwave::OnBannerAdLoadFailedEvent);
    agent.subscribed("onBannerAdLoadFailed");
    agent.onBannerAdClicked = with(&AdBrightwave::OnBannerAdClickedEvent);
    agent.subscribed("onBannerAdClicked");
    agent.onRewardedVideoAdAvailable = with(&AdBrightwave::OnRewardedVideoAdAvailable);
    agent.subscribed("onRewardedVideoAdAvailable");
    agent.onRewardedVideoAdUnavailable = with(&AdBrightwave::OnRewardedVideoAdUnavailable);
    agent.subscribed("onRewardedVideoAdUnavailable");
    agent.onRewardedVideoAdShowFailed = with(&AdBrightwave::OnRewardedVideoAdShowFailedEvent);
    agent.subscribed("onRewardedVideoAdShowFailed");
    agent.onRewardedVideoAdRewarded = with(&AdBrightwave::OnRewardedVideoAdRewardedEvent);
    agent.subscribed("onRewardedVideoAdRewarded");
    agent.onRewardedVideoAdClicked = with(&AdBrightwave::OnRewardedVideoAdClickedEvent);
    agent.subscribed("onRewardedVideoAdClicked");
    agent.onInterstitialAdLoadFailed = with(&AdBrightwave::OnInterstitialAdLoadFailed);
    agent.subscribed("onInterstitialAdLoadFailed");
    agent.onInterstitialAdClicked = with(&AdBrightwave::OnInterstitialAdClickedEvent);
    agent.subscribed("onInterstitialAdClicked");
    agent.onInterstitialAdShowSucceeded = with(&AdBrightwave::OnInterstitialAdShowSucceededEvent);
    agent.subscribed("onInterstitialAdShowSucceeded");
    agent.onInterstitialAdShowFailed = with(&AdBrightwave::OnInterstitialAdShowFailedEvent);
    agent.subscribed("onInterstitialAdShowFailed");
}

void AdBrightwave::onApplicationPause(bool paused) { sdk().onApplicationPause(paused); }

// --- operations

void AdBrightwave::ShowBanner() { sdk().loadBanner(BannerSize::Smart, BannerPosition::Top); }
void AdBrightwave::HideBanner() { sdk().hideBanner(); }
void AdBrightwave::DestroyBanner() { sdk().destroyBanner(); }

bool AdBrightwave::ShowInterstitial() {
    MediationAgent& agent = sdk();
    bool ready = agent.isInterstitialReady();
    if (ready) agent.showInterstitial();
    else agent.loadInterstitial();
    return ready;
}

bool AdBrightwave::ShowIncentivized(Action onRewardedCompleted) {
    MediationAgent& agent = sdk();
    bool available = agent.isRewardedVideoAvailable();
    if (available) {
        OnRewardedCompleted = std::move(onRewardedCompleted);
        agent.showRewardedVideo();
    }
    return available;
}

// --- events

void AdBrightwave::OnBannerAdLoadedEvent(const AdInfo&) { log::info(framed("OnBannerAdLoadedEvent")); }

// Offline, this asks again at every failure for as long as the loads fail.
void AdBrightwave::OnBannerAdLoadFailedEvent(const AdError&) {
    log::info(framed("OnBannerAdLoadFailedEvent"));
    sdk().loadBanner(BannerSize::Smart, BannerPosition::Top);
}

void AdBrightwave::OnBannerAdClickedEvent(const AdInfo& info) { log::info("Banner clicked: " + info.toString()); }

void AdBrightwave::OnInterstitialAdShowSucceededEvent(const AdInfo&) {
    log::info(framed("OnInterstitialAdShowSucceededEvent"));
    sdk().loadInterstitial();
}

void AdBrightwave::OnInterstitialAdShowFailedEvent(const AdError&, const AdInfo&) { sdk().loadInterstitial(); }

void AdBrightwave::OnInterstitialAdClickedEvent(const AdInfo&) { log::info(framed("OnInterstitialAdClickedEvent")); }

// No new load here: the next request that finds none ready starts one.
void AdBrightwave::OnInterstitialAdLoadFailed(const AdError&) { log::info(framed("OnInterstitialAdLoadFailedEvent")); }

void AdBrightwave::OnRewardedVideoAdClickedEvent(const AdPlacement&, const AdInfo&) {
    log::info(framed("OnRewardedVideoAdClickedEvent"));
}

void AdBrightwave::OnRewardedVideoAdUnavailable() { log::info(framed("OnRewardedVideoAdUnavailable")); }

void AdBrightwave::OnRewardedVideoAdAvailable(const AdInfo&) { log::info(framed("OnRewardedVideoAdAvailable")); }

void AdBrightwave::OnRewardedVideoAdShowFailedEvent(const AdError&, const AdInfo&) {
    log::info(framed("OnRewardedVideoAdShowFailedEvent"));
}

// The action stays set: every later reward calls it again until a newer video replaces it.
void AdBrightwave::OnRewardedVideoAdRewardedEvent(const AdPlacement&, const AdInfo&) {
    if (OnRewardedCompleted) OnRewardedCompleted();
}

}  // namespace Utils::Ads
