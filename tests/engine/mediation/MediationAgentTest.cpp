#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/mediation/MediationAgent.h"

namespace {
namespace mediation_agent_test {

using engine::AdMode;
using engine::MediationAgent;
using engine::World;

namespace {

// At 1/60 s a frame, 60 frames are about one second of simulated time.
void frames(World& w, int n) {
    for (int i = 0; i < n; ++i) w.step(1.0f / 60);
}

TEST(MediationAgent, EventsArriveDuringLaterFramesAfterTheLatency) {
    World w;
    std::vector<std::string> sdk;
    w.hooks.sdk = [&](const engine::Json& j) { sdk.push_back(j.contains("call") ? "call:" + j["call"].get<std::string>() : "event:" + j["event"].get<std::string>()); };
    MediationAgent& agent = w.mediation();
    int ready = 0;
    agent.onInterstitialAdReady = [&](const engine::AdInfo&) { ++ready; };
    agent.init("85460dcd5");
    agent.loadInterstitial();
    EXPECT_FALSE(agent.isInterstitialReady()) << "a load never answers inside the call";
    // Half a second is too short and a full second is enough, which places the load latency
    // between the two.
    frames(w, 30);
    EXPECT_EQ(ready, 0);
    frames(w, 30);
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(agent.isInterstitialReady());
    int shown = 0;
    agent.onInterstitialAdShowSucceeded = [&](const engine::AdInfo&) { ++shown; };
    agent.showInterstitial();
    // The showing state flips inside the call, while the success callback needs one more frame.
    EXPECT_TRUE(agent.interstitialShowing());
    EXPECT_FALSE(agent.isInterstitialReady()) << "a shown interstitial is used up";
    frames(w, 1);
    EXPECT_EQ(shown, 1);
    agent.closeInterstitial();
    EXPECT_FALSE(agent.interstitialShowing());
    EXPECT_EQ(sdk.front(), "call:init");
    EXPECT_NE(std::find(sdk.begin(), sdk.end(), "event:interstitialReady"), sdk.end());
}

TEST(MediationAgent, OfflineAndNoFillLoadsFail) {
    for (AdMode mode : {AdMode::Offline, AdMode::NoFill}) {
        World w;
        MediationAgent& agent = w.mediation();
        agent.setMode(mode);
        agent.init("85460dcd5");
        int failed = 0, loaded = 0;
        agent.onBannerAdLoadFailed = [&](const engine::AdError&) { ++failed; };
        agent.onBannerAdLoaded = [&](const engine::AdInfo&) { ++loaded; };
        agent.loadBanner(engine::BannerSize::Smart, engine::BannerPosition::Top);
        // Two seconds pass, well beyond the latency, so an exact count of one also rules out
        // repeated failure reports.
        frames(w, 120);
        EXPECT_EQ(failed, 1);
        EXPECT_EQ(loaded, 0);
        EXPECT_FALSE(agent.bannerVisible());
    }
}

TEST(MediationAgent, BannerShowsHidesAndRewardedVideosPayOut) {
    World w;
    MediationAgent& agent = w.mediation();
    agent.init("85460dcd5");
    agent.loadBanner(engine::BannerSize::Smart, engine::BannerPosition::Top);
    frames(w, 60);
    EXPECT_TRUE(agent.bannerVisible());
    ASSERT_NE(w.findAny("AdBanner"), nullptr);
    EXPECT_TRUE(w.findAny("AdBanner")->activeInHierarchy());
    agent.hideBanner();
    // The banner object must still be found after hiding: it is deactivated, not removed.
    EXPECT_FALSE(w.findAny("AdBanner")->activeInHierarchy());
    EXPECT_TRUE(agent.isRewardedVideoAvailable());
    int rewards = 0;
    agent.onRewardedVideoAdRewarded = [&](const engine::AdPlacement&, const engine::AdInfo&) { ++rewards; };
    agent.showRewardedVideo();
    EXPECT_FALSE(agent.isRewardedVideoAvailable());
    frames(w, 70);
    EXPECT_EQ(rewards, 1);
}

}  // namespace

}  // namespace mediation_agent_test
}  // namespace
