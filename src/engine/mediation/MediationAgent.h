// Our stand-in for the ad mediation SDK: one agent object with the SDK's calls and events.
//
// The real SDK cannot be had here, so this one simulates it: loads answer after a latency, with a
// fill that depends on the mode (online: every load fills; offline: every load fails as if the
// network were down; nofill: loads fail with "no fill"). Events are queued and delivered on the game
// thread during frames (World::step, with the scheduled calls), never inside the call that caused
// them. A placeholder banner shows at the top of the window and an interstitial covers it with a
// close button. Every call and every delivered event is reported to WorldHooks::sdk.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "engine/core/Json.h"
#include "engine/core/Object.h"
#include "engine/ui/Ui.h"

namespace engine {

class World;
class GameObject;

enum class AdMode { Online, Offline, NoFill };

enum class BannerSize { Banner, Large, Rectangle, Smart };
enum class BannerPosition { Top, Bottom };

struct AdInfo {
    std::string adUnit, network, placement;
    std::string toString() const { return "AdInfo{adUnit=" + adUnit + ", network=" + network + ", placement=" + placement + "}"; }
};
struct AdError {
    int code = 0;
    std::string description;
    std::string toString() const { return "AdError{code=" + std::to_string(code) + ", " + description + "}"; }
};
struct AdPlacement {
    std::string name = "DefaultRewardedVideo";
    std::string rewardName = "Virtual Item";
    int rewardAmount = 1;
};

class MediationAgent {
public:
    explicit MediationAgent(World& world);
    ~MediationAgent();

    void setMode(AdMode mode) { mode_ = mode; }
    AdMode mode() const { return mode_; }
    static bool parseMode(const std::string& name, AdMode& out);   // "online", "offline", "nofill"
    // Seconds of real time a load takes before it answers.
    float loadLatency = 0.8f;

    // --- calls
    void init(const std::string& appKey);
    void validateIntegration();
    void shouldTrackNetworkState(bool track);
    void setAdaptersDebug(bool on);
    void loadInterstitial();
    bool isInterstitialReady();
    void showInterstitial();
    void loadBanner(BannerSize size, BannerPosition position);
    void hideBanner();
    void displayBanner();
    void destroyBanner();
    bool isRewardedVideoAvailable();
    void showRewardedVideo();
    void onApplicationPause(bool paused);

    // Reports that a handler was put in one of the event slots below, so traces show the subscriptions
    // in the order an adapter made them.
    void subscribed(const std::string& event) { call("subscribe", Json{{"event", event}}); }

    // --- events (one handler each; subscribing replaces)
    std::function<void(const AdInfo&)> onBannerAdLoaded;
    std::function<void(const AdError&)> onBannerAdLoadFailed;
    std::function<void(const AdInfo&)> onBannerAdClicked;
    std::function<void(const AdInfo&)> onRewardedVideoAdAvailable;
    std::function<void()> onRewardedVideoAdUnavailable;
    std::function<void(const AdError&, const AdInfo&)> onRewardedVideoAdShowFailed;
    std::function<void(const AdPlacement&, const AdInfo&)> onRewardedVideoAdRewarded;
    std::function<void(const AdPlacement&, const AdInfo&)> onRewardedVideoAdClicked;
    std::function<void(const AdError&)> onInterstitialAdLoadFailed;
    std::function<void(const AdInfo&)> onInterstitialAdClicked;
    std::function<void(const AdInfo&)> onInterstitialAdShowSucceeded;
    std::function<void(const AdError&, const AdInfo&)> onInterstitialAdShowFailed;
    std::function<void(const AdInfo&)> onInterstitialAdReady;   // also offered by the SDK; optional

    // Delivers the events that are due (called by the world each frame).
    void update(double realTime);

    // --- state, for the placeholder display and tests
    bool initialised() const { return initialised_; }
    bool bannerVisible() const { return bannerLoaded_ && !bannerHidden_; }
    // Where the banner covers the screen, pixels from the bottom-left; empty while none shows. A smart
    // banner spans the screen's width; every banner is 80 pixels of a 720-pixel-high screen, scaled
    // with the height.
    Rect bannerRect() const;
    bool interstitialShowing() const { return interstitialShowing_; }
    void closeInterstitial();          // the placeholder's close button
    void clickBanner();                // a player tapping the placeholder banner
    std::size_t pendingEvents() const { return queue_.size(); }

private:
    struct Pending {
        double due;
        std::string name;
        std::function<void()> deliver;
    };
    void call(const std::string& name, Json args = Json::object());
    void post(double delay, const std::string& name, std::function<void()> deliver, Json data = Json::object());
    double now() const;
    bool loadSucceeds() const { return mode_ == AdMode::Online; }
    AdError loadError() const;
    void refreshDisplay();

    World& world_;
    AdMode mode_ = AdMode::Online;
    std::deque<Pending> queue_;
    double clock_ = 0;
    bool initialised_ = false;
    bool interstitialReady_ = false;
    bool interstitialLoading_ = false;
    bool interstitialShowing_ = false;
    bool bannerLoaded_ = false;
    bool bannerHidden_ = false;
    BannerSize bannerSize_ = BannerSize::Smart;
    BannerPosition bannerPosition_ = BannerPosition::Top;
    bool rewardedAvailable_ = false;
    bool rewardedShowing_ = false;
    Ref<GameObject> display_;
    std::uint64_t loadCounter_ = 0;
};

}  // namespace engine
