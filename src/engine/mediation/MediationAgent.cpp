/*
 * Simulates an ad SDK for banners, interstitials and rewarded videos. Calls report themselves
 * through the world's sdk hook, and their answers go through post() into a queue sorted by due
 * time, which update() drains as its clock advances. State flags gate what can be shown: a load or
 * init sets readiness when its event is delivered, and a show consumes it at once. init() has to
 * come before loads, which otherwise fail with their own error code. Whenever a visible flag
 * changes, refreshDisplay() brings the placeholder canvas in line with it.
 */
#include "engine/mediation/MediationAgent.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Device.h"
#include "engine/ui/Ui.h"

namespace engine {
namespace {
// The placeholder banner's size in canvas units of a 720-unit-high screen; a smart banner is as wide
// as the screen.
constexpr float kReferenceHeight = 720;
// Canvas units: refreshDisplay() uses these two as they stand, while bannerRect() scales them to
// pixels.
constexpr float kBannerHeight = 80;
constexpr float kFixedBannerWidth = 728;
}  // namespace

// Only a reference to the world is kept, so the world has to outlive the agent.
MediationAgent::MediationAgent(World& world) : world_(world) {}
MediationAgent::~MediationAgent() = default;

// On an unknown name, out keeps its previous value and the result is false. Matching is exact and
// case-sensitive.
bool MediationAgent::parseMode(const std::string& name, AdMode& out) {
    if (name == "online") out = AdMode::Online;
    else if (name == "offline") out = AdMode::Offline;
    else if (name == "nofill") out = AdMode::NoFill;
    else return false;
    return true;
}

// The time given to the last update(), not the present moment, so delays count from that frame.
// Before the first update it is 0.
double MediationAgent::now() const { return clock_; }

// Asked for only after loadSucceeds() has said no, so whatever is not Offline here is NoFill.
AdError MediationAgent::loadError() const {
    if (mode_ == AdMode::Offline) return AdError{520, "Internet connection unavailable"};
    return AdError{509, "No ads to show"};
}

void MediationAgent::call(const std::string& name, Json args) {
    // Without a hook there is nobody to report to; the simulation itself goes on unaffected.
    if (!world_.hooks.sdk) return;
    Json j = Json::object();
    j["call"] = name;
    // The arguments are merged beside "call" in one flat object, so an argument must not use that
    // key itself.
    for (auto it = args.begin(); it != args.end(); ++it) j[it.key()] = it.value();
    world_.hooks.sdk(j);
}

// Queues an event to fire delay seconds after the last update. The data is copied now, so an error
// reported later is the one that held when the call was made, even if the mode has changed since.
void MediationAgent::post(double delay, const std::string& name, std::function<void()> deliver, Json data) {
    Pending p{now() + delay, name, [this, name, data, deliver = std::move(deliver)] {
                  // The hook hears of the event before the handler runs, so a trace lists the
                  // event ahead of any calls the handler makes in response.
                  if (world_.hooks.sdk) {
                      Json j = Json::object();
                      j["event"] = name;
                      for (auto it = data.begin(); it != data.end(); ++it) j[it.key()] = it.value();
                      world_.hooks.sdk(j);
                  }
                  deliver();
              }};
    // Keep the queue ordered by due time; equal times keep the order they were posted in.
    auto it = queue_.end();
    while (it != queue_.begin() && std::prev(it)->due > p.due) --it;
    // With events due at 0.8 and 1.0 queued, a new one due at 0.8 steps back past 1.0 only and
    // lands between them.
    queue_.insert(it, std::move(p));
}

void MediationAgent::update(double realTime) {
    clock_ = realTime;
    // Events posted while delivering wait for a later frame.
    std::size_t budget = queue_.size();
    // The budget caps deliveries at the number queued on entry, so handlers that keep posting
    // zero-delay events cannot hold this loop forever. The small tolerance lets an event through
    // when rounding puts its due time a hair past the clock.
    while (budget-- > 0 && !queue_.empty() && queue_.front().due <= clock_ + 1e-9) {
        // Taken out of the queue before it runs: the handler may call post(), and inserting into a
        // deque invalidates references to its elements.
        Pending p = std::move(queue_.front());
        queue_.pop_front();
        p.deliver();
    }
}

void MediationAgent::init(const std::string& appKey) {
    call("init", Json{{"appKey", appKey}});
    // Set at once rather than with the event, so a load called straight after init() already
    // counts as initialised.
    initialised_ = true;
    // The mode is read here, when the answer is queued; a later setMode() does not alter it.
    if (loadSucceeds()) {
        post(loadLatency, "rewardedVideoAvailable", [this] {
            rewardedAvailable_ = true;
            if (onRewardedVideoAdAvailable) onRewardedVideoAdAvailable(AdInfo{"rewarded_video", "stand-in", "DefaultRewardedVideo"});
        });
    } else {
        post(loadLatency, "rewardedVideoUnavailable", [this] {
            rewardedAvailable_ = false;
            if (onRewardedVideoAdUnavailable) onRewardedVideoAdUnavailable();
        });
    }
}

void MediationAgent::validateIntegration() {
    call("validateIntegration");
    log::info("Mediation stand-in: integration valid (simulated networks: stand-in)");
}

// These two switches are only reported; the simulated network follows mode_ alone.
void MediationAgent::shouldTrackNetworkState(bool track) { call("shouldTrackNetworkState", Json{{"value", track}}); }
void MediationAgent::setAdaptersDebug(bool on) { call("setAdaptersDebug", Json{{"value", on}}); }

void MediationAgent::loadInterstitial() {
    call("loadInterstitial");
    // An interstitial that is already waiting is kept, and this repeated load posts no event.
    if (interstitialReady_) return;
    interstitialLoading_ = true;
    if (initialised_ && loadSucceeds()) {
        post(loadLatency, "interstitialReady", [this] {
            interstitialLoading_ = false;
            interstitialReady_ = true;
            if (onInterstitialAdReady) onInterstitialAdReady(AdInfo{"interstitial", "stand-in", "DefaultInterstitial"});
        });
    } else {
        // Missing initialisation takes precedence over the mode: even when online, a load before
        // init() fails with 510.
        AdError e = initialised_ ? loadError() : AdError{510, "Mediation not initialised"};
        post(loadLatency, "interstitialLoadFailed", [this, e] {
            interstitialLoading_ = false;
            if (onInterstitialAdLoadFailed) onInterstitialAdLoadFailed(e);
        }, Json{{"error", e.toString()}});
    }
}

bool MediationAgent::isInterstitialReady() {
    // Each poll is reported along with its answer, so code asking every frame adds one entry per
    // frame.
    call("isInterstitialReady", Json{{"result", interstitialReady_}});
    return interstitialReady_;
}

void MediationAgent::showInterstitial() {
    call("showInterstitial");
    if (interstitialReady_) {
        // One load pays for one show. A second show without a new load takes the failure branch
        // below.
        interstitialReady_ = false;
        // The advert is up as soon as this call returns, while the success event waits for
        // update().
        interstitialShowing_ = true;
        refreshDisplay();
        post(0, "interstitialShowSucceeded", [this] {
            if (onInterstitialAdShowSucceeded) onInterstitialAdShowSucceeded(AdInfo{"interstitial", "stand-in", "DefaultInterstitial"});
        });
    } else {
        AdError e{509, "No interstitial ready to show"};
        post(0, "interstitialShowFailed", [this, e] {
            if (onInterstitialAdShowFailed) onInterstitialAdShowFailed(e, AdInfo{"interstitial", "stand-in", ""});
        }, Json{{"error", e.toString()}});
    }
}

// Reached from the placeholder's close button. It changes the display only: no hook report and no
// event.
void MediationAgent::closeInterstitial() {
    if (!interstitialShowing_) return;
    interstitialShowing_ = false;
    refreshDisplay();
}

void MediationAgent::loadBanner(BannerSize size, BannerPosition position) {
    call("loadBanner", Json{{"size", size == BannerSize::Smart ? "SMART" : "BANNER"}, {"position", position == BannerPosition::Top ? "TOP" : "BOTTOM"}});
    std::uint64_t load = ++loadCounter_;
    if (initialised_ && loadSucceeds()) {
        post(loadLatency, "bannerLoaded", [this, load, size, position] {
            (void)load;
            // Size, position and visibility change only on delivery, so an earlier banner stays as
            // it was during the latency, and a failed load leaves it alone. Clearing the hidden
            // flag makes a newly loaded banner visible even after hideBanner().
            bannerLoaded_ = true;
            bannerHidden_ = false;
            bannerSize_ = size;
            bannerPosition_ = position;
            refreshDisplay();
            if (onBannerAdLoaded) onBannerAdLoaded(AdInfo{"banner", "stand-in", "DefaultBanner"});
        });
    } else {
        AdError e = initialised_ ? loadError() : AdError{510, "Mediation not initialised"};
        post(loadLatency, "bannerLoadFailed", [this, e] {
            if (onBannerAdLoadFailed) onBannerAdLoadFailed(e);
        }, Json{{"error", e.toString()}});
    }
}

// Converts canvas units to pixels by screen height, with sizes other than Smart using the fixed
// width. On a 1920 by 1080 screen the scale is 1.5, so a fixed banner is 1092 by 120 with x = 414,
// and at the top y = 960.
Rect MediationAgent::bannerRect() const {
    if (!bannerVisible()) return {};
    const Device& d = world_.device();
    float screenW = float(d.screenWidth), screenH = float(d.screenHeight);
    float scale = screenH / kReferenceHeight;
    float w = bannerSize_ == BannerSize::Smart ? screenW : std::min(screenW, kFixedBannerWidth * scale);
    float h = std::min(screenH, kBannerHeight * scale);
    float y = bannerPosition_ == BannerPosition::Top ? screenH - h : 0;
    return {(screenW - w) * 0.5f, y, w, h};
}

void MediationAgent::hideBanner() {
    call("hideBanner");
    // The banner stays loaded, so displayBanner() can bring it back without another load.
    bannerHidden_ = true;
    refreshDisplay();
}

void MediationAgent::displayBanner() {
    call("displayBanner");
    bannerHidden_ = false;
    refreshDisplay();
}

void MediationAgent::destroyBanner() {
    call("destroyBanner");
    // Unlike hiding, this needs a new loadBanner() before anything shows again; displayBanner()
    // alone only clears the hidden flag.
    bannerLoaded_ = false;
    refreshDisplay();
}

void MediationAgent::clickBanner() {
    if (!bannerVisible()) return;
    post(0, "bannerClicked", [this] {
        if (onBannerAdClicked) onBannerAdClicked(AdInfo{"banner", "stand-in", "DefaultBanner"});
    });
}

bool MediationAgent::isRewardedVideoAvailable() {
    call("isRewardedVideoAvailable", Json{{"result", rewardedAvailable_}});
    return rewardedAvailable_;
}

void MediationAgent::showRewardedVideo() {
    call("showRewardedVideo");
    // A second show while a video is playing fails as well, because availability was used up by
    // the first.
    if (!rewardedAvailable_ || rewardedShowing_) {
        AdError e{509, "No rewarded video available"};
        post(0, "rewardedVideoShowFailed", [this, e] {
            if (onRewardedVideoAdShowFailed) onRewardedVideoAdShowFailed(e, AdInfo{"rewarded_video", "stand-in", ""});
        }, Json{{"error", e.toString()}});
        return;
    }
    rewardedAvailable_ = false;
    rewardedShowing_ = true;
    // The video "plays" for a moment, then pays out and the next one loads.
    post(1.0, "rewardedVideoRewarded", [this] {
        // Cleared before the handler runs, so the handler already sees the video as finished.
        rewardedShowing_ = false;
        if (onRewardedVideoAdRewarded) onRewardedVideoAdRewarded(AdPlacement{}, AdInfo{"rewarded_video", "stand-in", "DefaultRewardedVideo"});
        // The mode is read at payout, not when the show was called. Online, with the default
        // latency, a video shown at clock 10 pays out at about 11.0 and the next becomes available
        // at about 11.8.
        if (loadSucceeds())
            post(loadLatency, "rewardedVideoAvailable", [this] {
                rewardedAvailable_ = true;
                if (onRewardedVideoAdAvailable) onRewardedVideoAdAvailable(AdInfo{"rewarded_video", "stand-in", "DefaultRewardedVideo"});
            });
    });
}

// Only reported: pausing neither drops nor delays queued events, whose timing depends on the clock
// passed to update().
void MediationAgent::onApplicationPause(bool paused) { call("onApplicationPause", Json{{"paused", paused}}); }

// The placeholder adverts: a canvas above everything, kept across scene loads.
void MediationAgent::refreshDisplay() {
    if (!display_) {
        // The canvas is not built until there is first an advert to show, so a world that never
        // shows one gets no extra objects.
        if (!bannerLoaded_ && !interstitialShowing_) return;
        GameObject* root = world_.createObject("AdPlaceholder");
        world_.dontDestroyOnLoad(root);
        auto* canvas = root->addComponent<Canvas>();
        canvas->sortingOrder = Canvas::kOverlayOrder;   // over the GUI too, as a real SDK's views are
        // Has to equal kReferenceHeight, or bannerRect() no longer matches what is drawn.
        canvas->referenceHeight = 720;

        auto panel = [&](const std::string& name, Transform* parent, Vec2 amin, Vec2 amax, Vec2 pos, Vec2 size, Vec4 color) {
            GameObject* o = world_.createObject(name, parent);
            auto* rt = o->addComponent<RectTransform>();
            rt->anchorMin = amin;
            rt->anchorMax = amax;
            rt->pivot = {0.5f, 0.5f};
            rt->anchoredPosition = pos;
            rt->sizeDelta = size;
            auto* img = o->addComponent<Image>();
            img->color = color;
            return o;
        };
        auto label = [&](const std::string& name, Transform* parent, const std::string& text, int size, Vec2 pos) {
            GameObject* o = world_.createObject(name, parent);
            auto* rt = o->addComponent<RectTransform>();
            rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
            rt->anchoredPosition = pos;
            rt->sizeDelta = {700, 60};
            auto* t = o->addComponent<Text>();
            t->text = text;
            t->fontSize = size;
            t->color = {1, 1, 1, 1};
            return o;
        };
        // Placement and size here are provisional; the code at the end of this function sets them
        // on every refresh.
        GameObject* banner = panel("AdBanner", &root->transform(), {0.5f, 1}, {0.5f, 1}, {0, 0}, {0, 0}, {0.95f, 0.75f, 0.1f, 0.95f});
        // label() makes white text, which is darkened here to stand out on the yellow panel.
        label("AdBannerText", &banner->transform(), "ADVERT  -  test banner (mediation stand-in)", 22, {0, 0})
            ->getComponent<Text>()->color = {0.1f, 0.1f, 0.1f, 1};
        // The listener holds this agent's pointer, as does the close button's, so the agent must
        // outlive these objects.
        banner->addComponent<Button>()->clickListeners.push_back([this] { clickBanner(); });
        // Anchors at opposite corners with a zero size delta stretch the panel over the whole
        // canvas.
        GameObject* inter = panel("AdInterstitial", &root->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.05f, 0.07f, 0.12f, 0.92f});
        label("AdInterstitialText", &inter->transform(), "INTERSTITIAL ADVERT (test)", 40, {0, 60});
        label("AdInterstitialHint", &inter->transform(), "The mediation stand-in shows this in place of a real advert.", 20, {0, 0});
        GameObject* close = panel("AdClose", &inter->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -90}, {220, 64}, {0.85f, 0.2f, 0.2f, 1});
        label("AdCloseText", &close->transform(), "CLOSE", 28, {0, 0});
        close->addComponent<Button>()->clickListeners.push_back([this] { closeInterstitial(); });
        display_ = Ref<GameObject>(root);
    }
    GameObject* root = display_.get();
    // The children are looked up by name, so these strings must match the ones given to panel()
    // above.
    if (Transform* b = root->transform().find("AdBanner")) {
        b->gameObject().setActive(bannerVisible());
        if (auto* rt = b->gameObject().getComponent<RectTransform>()) {
            // Anchored to the screen's top or bottom edge; a smart banner stretches across it.
            bool smart = bannerSize_ == BannerSize::Smart, top = bannerPosition_ == BannerPosition::Top;
            float y = top ? 1.0f : 0.0f;
            rt->anchorMin = {smart ? 0.0f : 0.5f, y};
            rt->anchorMax = {smart ? 1.0f : 0.5f, y};
            rt->pivot = {0.5f, y};
            rt->anchoredPosition = {0, 0};
            // The size delta adds to the span between the anchors. A smart banner's anchors
            // already span the full width, so it adds 0; a fixed banner's anchors coincide, so the
            // delta is its whole width.
            rt->sizeDelta = {smart ? 0.0f : kFixedBannerWidth, kBannerHeight};
        }
    }
    if (Transform* i = root->transform().find("AdInterstitial")) i->gameObject().setActive(interstitialShowing_);
}

}  // namespace engine
