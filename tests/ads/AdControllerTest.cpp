// The ad facade and its adapter over the mediation stand-in: when adverts are on, which SDK calls each
// request makes, how events are answered, and the rewarded-video pacing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdBrightwave.h"
#include "ads/AdController.h"
#include "ads/AdManager.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/mediation/MediationAgent.h"
#include "engine/platform/Device.h"
#include "engine/prefs/Prefs.h"
#include "engine/core/BuildPaths.h"

namespace {
namespace ad_controller_test {

using namespace engine;
using Utils::Ads::AdBrightwave;
using Utils::Ads::AdController;

namespace {

// A world with the facade's object, the SDK's traffic recorded as "call:NAME" / "event:NAME" and
// the log kept. Loads answer at once so a test needs few frames.
class AdsRig {
public:
    // showAds left at nullopt keeps the SHOW_ADS key absent, which is a different case from a
    // stored 0. The facade's instance, its pacing counter and the app key are statics that outlive
    // a world, so they are reset here; otherwise one test's count would shift the next test's
    // answers.
    explicit AdsRig(std::optional<int> showAds = std::nullopt, AdMode mode = AdMode::Online, WorldOptions options = {}) : world(options) {
        AdController::_instance.reset();
        AdController::_ctrlShowIncentivized = 0;
        AdBrightwave::APP_KEY.clear();
        world.hooks.sdk = [this](const Json& j) {
            traffic.push_back(j.contains("call") ? "call:" + j["call"].get<std::string>() : "event:" + j["event"].get<std::string>());
        };
        // Writes to the settings go into the same list as the SDK's calls, so a test can check the
        // order between the two.
        world.prefs().onWrite = [this](const engine::Prefs::Write& w) { traffic.push_back("prefs:" + w.key + "=" + std::to_string(w.value)); };
        if (showAds) world.prefs().setInt("SHOW_ADS", *showAds);
        world.mediation().setMode(mode);
        world.mediation().loadLatency = 0;
        // Errors are kept apart from all other levels, so a test can count them without filtering
        // the log.
        listener = log::addListener([this](log::Level level, const std::string& text) {
            (level == log::Level::Error ? errors : logLines).push_back(text);
        });
        log::setEcho(false);
        // Drops what the set-up itself recorded, such as "prefs:SHOW_ADS=1" from the write above,
        // so a test starts from an empty list.
        traffic.clear();
    }
    // The listener captures this rig, so it has to be removed before the rig's vectors are
    // destroyed. Echo is switched back on for whatever runs next in the process.
    ~AdsRig() {
        log::removeListener(listener);
        log::setEcho(true);
        AdController::_instance.reset();
    }

    // Runs no frame itself: a test calls frames() afterwards to let the set-up finish, and can
    // change the world or clear the traffic in between.
    AdController* addFacade() {
        GameObject* o = world.createObject("AdController");
        return o->addComponent<AdController>();
    }
    // A frame is 1/60 s, so frames(60) is one second of world time; the waits below are chosen
    // against loadLatency on this scale.
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(1.0f / 60);
    }
    int count(const std::string& entry) const {
        int n = 0;
        for (const auto& t : traffic) n += t == entry ? 1 : 0;
        return n;
    }
    // Position of the first entry at or after `from`; -1 when absent.
    int indexOf(const std::string& entry, int from = 0) const {
        for (int i = from; i < static_cast<int>(traffic.size()); ++i)
            if (traffic[i] == entry) return i;
        return -1;
    }

    World world;
    std::vector<std::string> traffic;
    std::vector<std::string> logLines, errors;
    int listener = 0;
};

// An empty text leaves just the two runs of signs: 42 + 26 = 68.
TEST(AdBrightwave, FramedLinesHaveFortyTwoEqualsTheTextAndTwentySix) {
    EXPECT_EQ(AdBrightwave::framed("AdBrightwave"), std::string(42, '=') + "AdBrightwave" + std::string(26, '='));
    EXPECT_EQ(AdBrightwave::framed(""), std::string(68, '='));
}

// The refused keys cover upper case, eight and ten characters, a letter past f, an empty text, and
// a space or a dash in a text that still has nine characters, so a check of the length alone would
// not pass.
TEST(AdBrightwave, AppKeysAreNineLowercaseHexadecimalCharacters) {
    struct Case { const char* key; bool valid; };
    const Case cases[] = {
        {"8f3c2a91d", true}, {"000000000", true}, {"abcdefabc", true},
        {"8F3C2A91D", false}, {"8f3c2a91", false}, {"8f3c2a91d0", false}, {"8f3c2a91g", false},
        {"", false}, {" 8f3c2a91", false}, {"8f3c-a91d", false},
    };
    for (const auto& c : cases) EXPECT_EQ(AdBrightwave::isValidAppKey(c.key), c.valid) << '"' << c.key << '"';
}

// Reads the real ads.json of the built data folder, so a bad edit to that file fails here and not
// first in a running game.
TEST(AdBrightwave, TheShippedConfigurationHoldsAValidKey) {
    std::string key, error;
    ASSERT_TRUE(AdBrightwave::readAppKey(std::string(engine::builtDataDir()) + "/ads.json", key, error)) << error;
    EXPECT_TRUE(AdBrightwave::isValidAppKey(key));
}

TEST(AdBrightwave, ABadConfigurationIsReportedNamingTheFileAndTheSdkIsLeftAlone) {
    namespace fs = std::filesystem;
    // A null text means that no file is written at all; says is a piece of the message the error
    // must contain.
    struct Case { const char* name; const char* text; const char* says; };
    // The columns count from 1: in {appKey the first wrong character is the second, and in
    // {"appKey": 1e400} the number starts at the twelfth.
    const Case cases[] = {
        {"missing", nullptr, "cannot be read"},
        {"not json", "{appKey: 8f3c2a91d", "line 1, column 2"},
        {"a number beyond double range", "{\"appKey\": 1e400}", "line 1, column 12 (/appKey): a number beyond the range of a double"},
        {"a list", "[\"8f3c2a91d\"]", "not a JSON object"},
        {"no key", "{\"comment\": \"x\"}", "/appKey is missing"},
        {"upper case", "{\"appKey\": \"8F3C2A91D\"}", "not 9 lowercase hexadecimal"},
        {"too short", "{\"appKey\": \"8f3c\"}", "not 9 lowercase hexadecimal"},
        {"a number", "{\"appKey\": 123456789}", "not a string"},
    };
    for (const auto& c : cases) {
        // The process id and the case name keep test processes that run side by side, and the
        // cases of one run, out of each other's folders.
        fs::path dir = fs::temp_directory_path() / ("kestrava-ads-" + std::to_string(::getpid()) + "-" + c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the rig reads it.
        if (c.text) std::ofstream(dir / "ads.json") << c.text;
        {
            WorldOptions options;
            options.dataDir = dir.string();
            // The rig lives in an inner block so that its world is gone before the folder is
            // removed.
            AdsRig rig(std::nullopt, AdMode::Online, options);
            rig.addFacade();
            rig.frames(3);
            // Exactly one error after three frames: the failure is reported once, not again on
            // each frame.
            ASSERT_EQ(rig.errors.size(), 1u) << c.name;
            EXPECT_NE(rig.errors[0].find((dir / "ads.json").string()), std::string::npos) << rig.errors[0];
            EXPECT_NE(rig.errors[0].find(c.says), std::string::npos) << rig.errors[0];
            EXPECT_EQ(rig.count("call:init"), 0) << c.name;
            EXPECT_FALSE(rig.world.mediation().initialised()) << c.name;
            // Requests still return at once and nothing loops on a failure.
            AdController::ShowBanner();
            AdController::ShowInterstitial();
            rig.frames(3);
            // Either no banner request or a single one is accepted; more would mean that a failure
            // is being retried.
            EXPECT_LE(rig.count("call:loadBanner"), 1) << c.name;
        }
        fs::remove_all(dir);
    }
}

// Only an absent key and 0 lead to an adapter. The values 2 and -5 show that anything else turns
// adverts off, not just 1. The -999 merely labels the absent key in a failure message.
TEST(AdController, StoredShowAdsDecidesWhetherAnAdapterIsMadeAtAll) {
    struct Case { std::optional<int> stored; bool adapter; };   // nullopt: key absent
    const Case cases[] = {{std::nullopt, true}, {0, true}, {1, false}, {2, false}, {-5, false}};
    for (const auto& c : cases) {
        AdsRig rig(c.stored);
        AdController* facade = rig.addFacade();
        rig.frames(3);
        EXPECT_EQ(static_cast<bool>(facade->_mainAdNetwork), c.adapter) << "SHOW_ADS " << c.stored.value_or(-999);
        EXPECT_EQ(rig.world.findObjectOfType<AdBrightwave>() != nullptr, c.adapter) << "SHOW_ADS " << c.stored.value_or(-999);
        EXPECT_EQ(rig.count("call:init"), c.adapter ? 1 : 0) << "SHOW_ADS " << c.stored.value_or(-999);
        // Holds in the cases without an adapter too, so the facade persists even when adverts are
        // off.
        EXPECT_TRUE(facade->gameObject().survivesSceneLoads());
    }
}

// Twelve event subscriptions come before the first load, so the answer to that load cannot arrive
// with nobody listening.
TEST(AdController, SetUpRunsInItsOrderAndPreloadsAnInterstitial) {
    AdsRig rig;
    rig.addFacade();
    rig.frames(2);
    const std::vector<std::string> expected = {
        "call:init", "call:validateIntegration", "call:shouldTrackNetworkState",
        "call:subscribe", "call:subscribe", "call:subscribe", "call:subscribe", "call:subscribe", "call:subscribe",
        "call:subscribe", "call:subscribe", "call:subscribe", "call:subscribe", "call:subscribe", "call:subscribe",
        "call:loadInterstitial", "call:setAdaptersDebug"};
    // Must stop the test when the list is too short, since the next line takes a range of
    // expected.size() entries. Only the beginning is compared, because events may follow within
    // the same two frames.
    ASSERT_GE(rig.traffic.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(rig.traffic.begin(), rig.traffic.begin() + expected.size()), expected);
    EXPECT_EQ(AdBrightwave::APP_KEY, "8f3c2a91d");
    ASSERT_GE(rig.logLines.size(), 2u);
    EXPECT_EQ(rig.logLines.front(), AdBrightwave::framed("AdBrightwave"));
    EXPECT_NE(std::find(rig.logLines.begin(), rig.logLines.end(), AdBrightwave::framed("AdBrightwave - Done")), rig.logLines.end());
}

TEST(AdController, AReleaseBuildLeavesTheNetworkDebugModeOff) {
    AdsRig rig;
    // Changed before the facade is added, so the whole set-up sees a release build.
    rig.world.device().developmentBuild = false;
    rig.addFacade();
    rig.frames(2);
    EXPECT_EQ(rig.count("call:setAdaptersDebug"), 0);
    EXPECT_EQ(rig.count("call:loadInterstitial"), 1);
}

// A scene that holds the facade brings another copy each time it loads, while the first one
// survives the load.
TEST(AdController, ASecondFacadeFromAReloadedSceneNeverRegistersASecondAdapter) {
    AdsRig rig;
    AdController* first = rig.addFacade();
    rig.frames(2);
    AdController* second = rig.addFacade();
    // Checked before any frame runs: the second object is already inactive when addComponent
    // returns.
    EXPECT_FALSE(second->gameObject().activeSelf());
    // Both objects have the same name, yet the lookup must give the first, active one.
    EXPECT_EQ(GameObject::find("AdController"), &first->gameObject());
    rig.frames(3);
    EXPECT_EQ(AdController::_instance.get(), first);
    EXPECT_EQ(rig.count("call:init"), 1);
    EXPECT_EQ(rig.world.findObjectOfType<AdBrightwave>(), first->_mainAdNetwork.get());
}

// Eleven queries cover three true answers, at calls 3, 7 and 11. The first comes after two
// refusals and the later ones after three, so the counter does not restart from its initial value.
TEST(AdController, IncentivizedPacingAnswersTrueOnTheThirdAndEveryFourthAfter) {
    AdsRig rig;
    rig.addFacade();
    rig.frames(2);
    std::vector<bool> answers;
    for (int i = 0; i < 11; ++i) answers.push_back(AdController::ShowIncentivized(nullptr));
    EXPECT_EQ(answers, (std::vector<bool>{false, false, true, false, false, false, true, false, false, false, true}));
    EXPECT_EQ(rig.count("call:showRewardedVideo"), 0) << "a pacing query shows nothing";
}

TEST(AdController, IncentivizedQueriesWithoutAFacadeOrWithAdvertsOffAreNotCounted) {
    AdsRig rig;
    EXPECT_FALSE(AdController::ShowIncentivized(nullptr));   // no facade yet
    EXPECT_FALSE(AdController::ShowIncentivized(nullptr));
    EXPECT_EQ(AdController::_ctrlShowIncentivized, 0);
    rig.addFacade();
    rig.frames(2);
    // Stored after set-up, when the adapter already exists, so the refusal shows that the setting
    // is read at the query and not only at the start.
    rig.world.prefs().setInt("SHOW_ADS", 1);
    EXPECT_FALSE(AdController::ShowIncentivized(nullptr));
    EXPECT_EQ(AdController::_ctrlShowIncentivized, 0);
}

// The banner has to go before the setting is stored, and the shared traffic list makes that order
// visible.
TEST(AdController, BuyingNoAdsHidesTheBannerFirstThenStoresOne) {
    AdsRig rig;
    rig.addFacade();
    rig.frames(2);
    AdController::ShowBanner();
    rig.frames(2);
    EXPECT_TRUE(rig.world.mediation().bannerVisible());
    rig.traffic.clear();
    AdController::OnBuyNoAds();
    // Guards the two index reads below and shows that the purchase does nothing else.
    ASSERT_EQ(rig.traffic.size(), 2u);
    EXPECT_EQ(rig.traffic[0], "call:hideBanner");
    EXPECT_EQ(rig.traffic[1], "prefs:SHOW_ADS=1");
    EXPECT_FALSE(rig.world.mediation().bannerVisible());

    // From now on nothing reaches the SDK but hiding.
    rig.traffic.clear();
    AdController::ShowBanner();
    AdController::ShowInterstitial();
    AdController::ForceIncentivized([] {});
    rig.frames(2);
    // The streamed front() is evaluated only when the expectation fails, which is when the list
    // has an entry.
    EXPECT_TRUE(rig.traffic.empty()) << rig.traffic.front();
    AdController::HideBanner();
    EXPECT_EQ(rig.count("call:hideBanner"), 1);
}

TEST(AdController, AfterARestartWithNoAdsBoughtNoAdapterComes) {
    AdsRig rig;
    rig.addFacade();
    rig.frames(2);
    AdController::OnBuyNoAds();
    // A new run: the same store, a fresh facade.
    AdController::_instance.reset();
    // This facade finds the SHOW_ADS = 1 left by the purchase, so it makes no adapter.
    AdController* facade = rig.addFacade();
    rig.traffic.clear();
    rig.frames(2);
    EXPECT_FALSE(facade->_mainAdNetwork);
    EXPECT_EQ(rig.count("call:init"), 0);
}

TEST(AdController, InterstitialShownWhenReadyElseLoadedAndTheNextLoadedAfterAShow) {
    AdsRig rig;
    // Half a second is 30 frames: after the first two the preloaded advert is still on its way,
    // and the 40 frames further down are enough for it to arrive.
    rig.world.mediation().loadLatency = 0.5f;
    rig.addFacade();
    rig.frames(2);   // set-up asked for one; it is not there yet
    rig.traffic.clear();
    AdController::ShowInterstitial();
    // Not ready, so the request turns into a load and shows nothing.
    EXPECT_EQ(rig.traffic, (std::vector<std::string>{"call:isInterstitialReady", "call:loadInterstitial"}));
    rig.frames(40);
    ASSERT_GE(rig.count("event:interstitialReady"), 1);
    rig.traffic.clear();
    AdController::ShowInterstitial();
    EXPECT_EQ(rig.traffic, (std::vector<std::string>{"call:isInterstitialReady", "call:showInterstitial"}));
    EXPECT_TRUE(rig.world.mediation().interstitialShowing());
    rig.frames(2);
    int shown = rig.indexOf("event:interstitialShowSucceeded");
    ASSERT_GE(shown, 0);
    // The search starts at the show event, so an earlier load request cannot satisfy it: the next
    // advert is asked for once the current one has been shown.
    EXPECT_GT(rig.indexOf("call:loadInterstitial", shown), shown);
    EXPECT_NE(std::find(rig.logLines.begin(), rig.logLines.end(), AdBrightwave::framed("OnInterstitialAdShowSucceededEvent")), rig.logLines.end());
}

TEST(AdController, OfflineEachFailedBannerLoadIsRetriedOnceAndAFailedInterstitialLoadIsOnlyLogged) {
    AdsRig rig(std::nullopt, AdMode::Offline);
    // A load fails after about six frames, so the 60 frames below leave room for roughly ten
    // failures; the test asks for at least five and does not depend on exact timing.
    rig.world.mediation().loadLatency = 0.1f;
    rig.addFacade();
    rig.frames(2);
    AdController::ShowBanner();
    rig.frames(60);   // a second of failures
    int failures = rig.count("event:bannerLoadFailed");
    EXPECT_GE(failures, 5);
    // Each failure starts one new load, so the latest is still pending: nine failures would mean
    // ten requests.
    EXPECT_EQ(rig.count("call:loadBanner"), failures + 1) << "the first request plus one retry per failure";
    EXPECT_EQ(rig.count("event:interstitialLoadFailed"), 1);
    EXPECT_EQ(rig.count("call:loadInterstitial"), 1) << "no retry until the next request";
    EXPECT_NE(std::find(rig.logLines.begin(), rig.logLines.end(), AdBrightwave::framed("OnInterstitialAdLoadFailedEvent")), rig.logLines.end());
    EXPECT_NE(std::find(rig.logLines.begin(), rig.logLines.end(), AdBrightwave::framed("OnBannerAdLoadFailedEvent")), rig.logLines.end());
}

// The second reward must leave the first counter at 1, which shows that a newer action replaces
// the older one and is not added to it.
TEST(AdController, ARewardCallsOnlyTheActionOfTheLatestVideoShownAndKeepsIt) {
    AdsRig rig;
    rig.addFacade();
    rig.frames(3);   // a rewarded video becomes available
    int first = 0, second = 0;
    AdController::ForceIncentivized([&] { ++first; });
    rig.frames(90);  // shown, rewarded, and the next one available
    EXPECT_EQ(first, 1);
    AdController::ForceIncentivized([&] { ++second; });
    rig.frames(90);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(rig.count("event:rewardedVideoRewarded"), 2);
}

// NoFill gives the adapter no video to show. The action must then be dropped, or a later reward
// would run a callback from a request that never showed anything.
TEST(AdController, ForceIncentivizedWithNoVideoAvailableKeepsNoAction) {
    AdsRig rig(std::nullopt, AdMode::NoFill);
    rig.addFacade();
    rig.frames(3);
    int called = 0;
    AdController::ForceIncentivized([&] { ++called; });
    EXPECT_EQ(rig.count("call:showRewardedVideo"), 0);
    auto* adapter = rig.world.findObjectOfType<AdBrightwave>();
    // Stops the test before the next line would read through a null pointer.
    ASSERT_NE(adapter, nullptr);
    EXPECT_FALSE(adapter->OnRewardedCompleted);
}

// The operations are found by their text names, so renaming a method breaks these calls at run
// time and not at compile time.
TEST(AdController, MessagesByNameRunTheFacadeOperations) {
    AdsRig rig;
    AdController* facade = rig.addFacade();
    rig.frames(3);   // set-up, then the preloaded interstitial arrives
    rig.traffic.clear();
    facade->gameObject().sendMessage("ShowBanner");
    facade->gameObject().sendMessage("ShowInterstitial");
    facade->gameObject().sendMessage("HideBanner");
    // The interstitial takes the show path and not the load path because the preloaded one arrived
    // during the three frames above.
    EXPECT_EQ(rig.traffic, (std::vector<std::string>{"call:loadBanner", "call:isInterstitialReady", "call:showInterstitial", "call:hideBanner"}));
}

// A single frame is enough, and the readiness query stands for the request because it is the first
// call that ShowInterstitial makes.
TEST(AdManager, AsksForAnInterstitialBeforeItsFirstFrame) {
    AdsRig rig;
    rig.addFacade();
    rig.frames(2);
    rig.traffic.clear();
    rig.world.createObject("Ads On Entry")->addComponent<AdManager>();
    rig.frames(1);
    EXPECT_EQ(rig.count("call:isInterstitialReady"), 1);
}

TEST(AdBrightwave, ApplicationPauseIsForwardedToTheSdk) {
    AdsRig rig;
    rig.addFacade();
    rig.frames(2);
    rig.traffic.clear();
    rig.world.setApplicationPaused(true);
    rig.world.setApplicationPaused(false);
    // Pausing and resuming each give one call, so the SDK hears about both changes.
    EXPECT_EQ(rig.count("call:onApplicationPause"), 2);
}

}  // namespace

}  // namespace ad_controller_test
}  // namespace
