// The ad controller against the local test network: start-up and the loads per
// ready adapter, the settings it copies, "RemoveAds", the switches checked when
// showing, and the mended faults (consent read at every request, callbacks on the
// main thread, replaced ads released, one full-screen ad at a time).
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "platform/runtime/services/PrefsStore.h"
#include "tests/services/ads/ControllerFixture.h"

namespace ads::test {
namespace {

using Controller = ControllerFixture;

TEST_F(Controller, StartsTheSdkAndLoadsEveryFormatOncePerReadyAdapterWhateverTheSwitches) {
    TestNetworkConfig config = FastConfig();
    // The adapter that is not ready sits between two that are, so stopping at it would show as one
    // request per format, and counting it would show as three.
    config.adapters = {{"First", true}, {"Sleepy", false}, {"Second", true}};
    StartEngine(config);
    // The master switch is off before the controller starts. It stops ads from being shown, but
    // the loads counted below still have to happen.
    mrm->AdmobActive = false;
    ReadyController();
    EXPECT_TRUE(log.InOrder({"Adapter: First is initialized.", "Adapter: Sleepy not ready.", "Adapter: Second is initialized."}));
    Run(0.2);
    for (AdFormat f : {AdFormat::Interstitial, AdFormat::AppOpen, AdFormat::Rewarded, AdFormat::RewardedInterstitial})
        EXPECT_EQ(network().RequestCount(f), 2u) << AdFormatName(f);
    // The loads run in the listed order.
    const auto& r = network().requests();
    // Guards the four index reads that follow.
    ASSERT_GE(r.size(), 4u);
    EXPECT_EQ(r[0].format, AdFormat::Interstitial);
    EXPECT_EQ(r[1].format, AdFormat::AppOpen);
    EXPECT_EQ(r[2].format, AdFormat::Rewarded);
    EXPECT_EQ(r[3].format, AdFormat::RewardedInterstitial);
    EXPECT_EQ(network().requestConfiguration().testDeviceIds,
              (std::vector<std::string>{"SIMULATOR", controller->AndroidTestDeviceId}));

    // With the master switch off nothing is ever shown.
    controller->ShowInterstitialAd();
    controller->ShowRewardedAd();
    controller->ShowRewardedInterstitialAd();
    controller->ShowAppOpenAd();
    controller->RequestBannerAd();
    // Leaving and returning to the application is tried as well, since an ad could also appear
    // without a direct call to show one.
    engine->SetApplicationPaused(true);
    engine->SetApplicationPaused(false);
    Run(0.2);
    EXPECT_EQ(network().onScreen(), nullptr);
    // The banner must not even be requested, so its requests are counted instead of looking at the
    // screen.
    EXPECT_EQ(network().RequestCount(AdFormat::Banner), 0u);
}

TEST_F(Controller, CopiesTheBannerPlaceAndSizeFromTheSettings) {
    struct Case {
        const char* position;
        const char* size;
        AdPosition expectedPosition;
        AdSize expectedSize;
    };
    // The match is exact: of these positions only "Top" gives the top, while "top" and an empty
    // string fall to the bottom. The sizes do not all map to their namesakes: FULL_BANNER gives
    // the medium rectangle and LEADERBOARD the plain banner.
    const Case cases[] = {
        {"Top", "SMART_BANNER", AdPosition::Top, AdSize::SmartBanner()},
        {"top", "FULL_BANNER", AdPosition::Bottom, AdSize::MediumRectangle()},
        {"Bottom", "LEADERBOARD", AdPosition::Bottom, AdSize::Banner()},
        {"", "BANNER", AdPosition::Bottom, AdSize::Banner()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.position) + " " + c.size);
        // A new engine for each case, with the settings written before the controller starts,
        // because it copies them then.
        StartEngine();
        mrm->AdmobBannerPosition = c.position;
        mrm->AdmobBannerSize = c.size;
        StartController().RequestBannerAd();
        ASSERT_TRUE(controller->banner());
        EXPECT_EQ(controller->banner()->position(), c.expectedPosition);
        EXPECT_EQ(controller->banner()->size(), c.expectedSize);
        EXPECT_EQ(controller->banner()->unitId(), "u-banner");
        EXPECT_EQ(controller->IOSBannerId, "u-banner");
    }
}

TEST_F(Controller, StoredRemoveAdsLeavesOnlyTheRewardedFormat) {
    // Stored before the controller starts, so this covers reading the value at start-up. The next
    // test covers the call on a running controller.
    rt::Prefs::SetInt(*engine, "RemoveAds", 1);
    ReadyController();
    // The switches are joined with "or", so a single one left on fails the check.
    EXPECT_FALSE(controller->BannerActive || controller->InterstitialActive || controller->RewardedInterstitialActive ||
                 controller->AppOpenActive || controller->NativeBannerActive);
    EXPECT_TRUE(controller->RewardedActive);
    controller->RequestBannerAd();
    controller->ShowInterstitialAd();
    controller->ShowRewardedInterstitialAd();
    Run(0.1);
    EXPECT_FALSE(controller->banner());
    EXPECT_EQ(network().onScreen(), nullptr);
    // The screen was empty just before, so the ad seen now comes from this call.
    controller->ShowRewardedAd();
    EXPECT_EQ(network().onScreen(), controller->rewarded().get());
}

TEST_F(Controller, RemoveAdsIsStoredAndTakesTheBannerAway) {
    ReadyController().RequestBannerAd();
    // Waits until the banner is really in the scene. Otherwise its absence at the end could just
    // mean that it had never finished loading.
    ASSERT_TRUE(RunUntil([&] { return engine->Find("TestBanner") != nullptr; }, 1));
    controller->RemoveAds();
    EXPECT_EQ(rt::Prefs::GetInt(*engine, "RemoveAds", 0), 1);
    // The controller lets go of the banner at once, while its scene object is given a few frames
    // to disappear.
    EXPECT_FALSE(controller->banner());
    Run(0.1);
    EXPECT_EQ(engine->Find("TestBanner"), nullptr);
    controller->ShowInterstitialAd();
    EXPECT_EQ(network().onScreen(), nullptr);
}

TEST_F(Controller, AnInterstitialShownBeforeInitialisationIsLoadedInstead) {
    // Initialisation is made to last half a second, so that the show call below arrives before it
    // has finished.
    network().Configure().initLatency = 0.5f;
    StartController();
    EXPECT_EQ(network().RequestCount(AdFormat::Interstitial), 0u);
    controller->ShowInterstitialAd();
    // The early call turns into exactly one load, and nothing is put on screen.
    EXPECT_EQ(network().RequestCount(AdFormat::Interstitial), 1u);
    EXPECT_EQ(network().onScreen(), nullptr);
}

TEST_F(Controller, EveryRequestCarriesTheConsentStoredAtThatMoment) {
    ReadyController();
    // No answer yet: non-personalised.
    EXPECT_EQ(LastExtras(AdFormat::Interstitial), (std::map<std::string, std::string>{{"npa", "1"}}));
    EXPECT_EQ(network().requests().front().request.keywords, std::vector<std::string>{"game"});
    // The stored value is the reverse of consent: 0 after the player agrees, 1 for
    // non-personalised ads. The controller has been running for a while, so a value remembered
    // from its start would still say 1.
    rt::Prefs::SetInt(*engine, "npa", 0);  // the player consents after the controller started
    controller->RequestBannerAd();
    EXPECT_EQ(LastExtras(AdFormat::Banner).at("npa"), "0");
    // Switched back and tested on another format, so neither a value kept from the banner request
    // nor a check in that one path would be enough.
    rt::Prefs::SetInt(*engine, "npa", 1);
    controller->RequestAndLoadRewardedAd();
    EXPECT_EQ(LastExtras(AdFormat::Rewarded).at("npa"), "1");
}

TEST_F(Controller, SdkCallbacksReachTheHookEventsOnTheMainThread) {
    ReadyController();
    // The test body drives the frames, so its own thread is the one on which listeners are
    // expected to run.
    const auto main = std::this_thread::get_id();
    std::vector<std::string> seen;
    auto record = [&](rt::HookEvent& hook, const char* name) {
        // The thread id and the name are captured by value because the listener outlives this call
        // of record, whose parameters are gone by the time an event arrives. Only the vector,
        // which lives in the test, is captured by reference.
        hook.AddListener([&seen, main, name](const rt::Value&) {
            EXPECT_EQ(std::this_thread::get_id(), main) << name;
            seen.push_back(name);
        });
    };
    record(controller->InterstitialOnAdLoadedEvent, "loaded");
    record(controller->InterstitialOnAdOpeningEvent, "opening");
    record(controller->InterstitialOnAdClosedEvent, "closed");
    controller->RequestAndLoadInterstitialAd();
    ASSERT_TRUE(RunUntil([&] { return controller->interstitial()->IsLoaded(); }, 1));
    // One more frame lets the loaded event reach its listener before the show starts, which the
    // expected order depends on.
    Frame();
    controller->ShowInterstitialAd();
    // Nothing here closes the ad. The test waits up to 4 s for it to close by itself.
    ASSERT_TRUE(RunUntil([&] { return seen.size() >= 3; }, 4));
    EXPECT_EQ(seen, (std::vector<std::string>{"loaded", "opening", "closed"}));
}

TEST_F(Controller, AReplacedAdIsReleasedAndItsEventsAreIgnored) {
    ReadyController();
    int loaded = 0;
    controller->RewardedAdOnAdLoadedEvent.AddListener([&](const rt::Value&) { ++loaded; });
    controller->RequestAndLoadRewardedAd();
    // Holding a share keeps the old ad alive after the controller drops it, so its state can still
    // be read.
    const std::shared_ptr<RewardedAd> replaced = controller->rewarded();
    // Requested again without a frame in between, so the first load is still under way when it is
    // replaced. Both loads could finish later, yet only one event may be counted.
    controller->RequestAndLoadRewardedAd();
    EXPECT_TRUE(replaced->IsDestroyed());
    Run(0.2);
    EXPECT_EQ(loaded, 1);

    // The same for app-open: a second successful load releases the first.
    const std::shared_ptr<AppOpenAd> first = controller->appOpen();
    controller->RequestAndLoadAppOpenAd();
    // Unlike the rewarded ad, which is released at the second request, the old app-open ad stays
    // until its successor has loaded.
    ASSERT_TRUE(RunUntil([&] { return controller->appOpen() != first; }, 1));
    EXPECT_TRUE(first->IsDestroyed());
    EXPECT_FALSE(controller->appOpen()->IsDestroyed());
}

// One full-screen ad on screen at a time is the controller's own rule, not left
// to the SDK (a real one may stack them): while one is up, another show never
// reaches the SDK, and a rewarded one reports its failed show. Once the first
// has closed, the second shows.
TEST_F(Controller, OneFullScreenAdIsOnScreenAtATime) {
    // Both functions take the controller as an argument because each case starts a new engine and
    // controller; a captured one would be stale.
    struct Format {
        const char* name;  // as the controller's refusal names it
        std::function<void(AdsController&)> show;
        std::function<const Ad*(AdsController&)> ad;
    };
    const Format interstitial{"interstitial", [](AdsController& c) { c.ShowInterstitialAd(); },
                              [](AdsController& c) -> const Ad* { return c.interstitial().get(); }};
    const Format rewarded{"rewarded", [](AdsController& c) { c.ShowRewardedAd(); },
                          [](AdsController& c) -> const Ad* { return c.rewarded().get(); }};
    const Format rewardedInterstitial{"rewarded interstitial", [](AdsController& c) { c.ShowRewardedInterstitialAd(); },
                                      [](AdsController& c) -> const Ad* { return c.rewardedInterstitial().get(); }};
    const Format appOpen{"app-open", [](AdsController& c) { c.ShowAppOpenAd(); },
                         [](AdsController& c) -> const Ad* { return c.appOpen().get(); }};
    // The interstitial is tried against each of the other formats, then two pairs begin with a
    // different ad, so the rule is not tied to what is shown first.
    const std::pair<const Format*, const Format*> cases[] = {
        {&interstitial, &rewarded}, {&interstitial, &rewardedInterstitial}, {&interstitial, &appOpen},
        {&rewarded, &interstitial}, {&appOpen, &rewarded},
    };
    for (const auto& [first, second] : cases) {
        SCOPED_TRACE(std::string(first->name) + " then " + second->name);
        StartEngine();
        AdsController& c = ReadyController();
        int failedToShow = 0;
        c.RewardedAdOnAdFailedToShowEvent.AddListener([&](const rt::Value&) { ++failedToShow; });
        first->show(c);
        ASSERT_EQ(network().onScreen(), first->ad(c));
        // Hides the fixture's log of the same name and starts after the first show, so only
        // messages from the second attempt are searched.
        rt::LogCapture log;
        second->show(c);
        Run(0.1);
        EXPECT_EQ(network().onScreen(), first->ad(c));
        EXPECT_TRUE(log.Contains(std::string("Ads: ") + second->name + " not shown: the "));
        EXPECT_FALSE(log.Contains("Another full-screen ad is already showing")) << "the SDK was not asked";
        // Only the rewarded format is expected to raise this event: interstitial then rewarded
        // gives 1, rewarded then interstitial gives 0.
        EXPECT_EQ(failedToShow, second == &rewarded ? 1 : 0);

        network().CloseCreative();
        Run(0.1);
        ASSERT_EQ(network().onScreen(), nullptr);
        // No new load is requested, so the refused show must have left the second ad loaded and
        // usable.
        second->show(c);
        EXPECT_EQ(network().onScreen(), second->ad(c));
    }

    // A show that the SDK fails does not hold the screen.
    StartEngine();
    AdsController& c = ReadyController();
    // Set once the ads have loaded, so it is the show that fails and not the load. A controller
    // that marked the screen as taken before the failure would then refuse the rewarded ad.
    network().Configure().interstitial.showFailureRate = 1;
    c.ShowInterstitialAd();
    Run(0.1);
    ASSERT_EQ(network().onScreen(), nullptr);
    c.ShowRewardedAd();
    EXPECT_EQ(network().onScreen(), c.rewarded().get());
}

TEST_F(Controller, PlayGameAndTheRewardedCountdown) {
    ReadyController();
    engine->time().SetScale(0);
    controller->PlayGame();
    EXPECT_EQ(engine->time().timeScale, 1);
    mrm->AdmobShowBetweenAds = 30;
    // The interval was changed after the controller started, so the reset has to read the current
    // setting.
    controller->resetRewardedCount();
    EXPECT_EQ(mrm->CountDownfoRewardBetween, 30);
}

}  // namespace
}  // namespace ads::test
