// The advertising SDK on its local test network: loads answered on the worker
// thread by fill rate and seed, adapters reported in order, one full-screen ad at
// a time, rewards only for creatives watched to the end, banners at their edge in
// their size, destroyed ads silent, the inspector's page and the settings file.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <vector>

#include "platform/ads/Ads.h"
#include "platform/runtime/core/Transform.h"
#include "platform/runtime/ui/DevOverlay.h"
#include "platform/runtime/ui/UiSystem.h"
#include "tests/platform/ads/AdsFixture.h"

namespace ads::test {
namespace {

// The constructor starts an engine with the fast settings, so each test can use the network at
// once. A test that needs other settings or a clean start calls StartEngine again. That destroys
// the previous engine and its network, so ads have to be created after the last such call.
class TestNetwork : public AdsFixture {
protected:
    TestNetwork() { StartEngine(); }

    // The keyword and the extra sent here are the ones the inspector test looks for in its page.
    // The wait is at most 1 s of engine time. A failed wait is only recorded, because a fatal
    // assertion cannot be used in a function that returns a value, and the ad then comes back
    // unloaded.
    template <typename T> std::shared_ptr<T> Loaded(std::shared_ptr<T> ad) {
        ad->LoadAd(AdRequest::Builder().AddKeyword("game").AddExtra("npa", "1").Build());
        EXPECT_TRUE(RunUntil([&] { return ad->IsLoaded(); }, 1));
        return ad;
    }
    // Gives null both when no creative is on screen and when the creative has no "Close" child, so
    // check the result before using it.
    rt::GameObject* Close() {
        rt::GameObject* root = network().creative();
        rt::Transform* close = root ? root->transform().Find("Close") : nullptr;
        return close ? &close->gameObject() : nullptr;
    }
};

TEST_F(TestNetwork, LoadsAnswerOnTheWorkerAndQueuedWorkRunsOnTheMainThread) {
    const auto main = std::this_thread::get_id();
    // Atomic because the worker thread writes it while the main thread may be reading. ranOn can
    // be plain, since the queued work that sets it runs on the main thread.
    std::atomic<std::thread::id> raisedOn{};
    std::thread::id ranOn{};
    auto ad = std::make_shared<InterstitialAd>("unit-i");
    ad->OnAdLoaded.Add([&] {
        raisedOn = std::this_thread::get_id();
        MobileAds::RunOnNextUpdate([&] { ranOn = std::this_thread::get_id(); });
    });
    ad->LoadAd({});
    // A default thread id stands for no thread, so any other value means the queued work has run.
    ASSERT_TRUE(RunUntil([&] { return ranOn != std::thread::id{}; }, 1));
    EXPECT_EQ(raisedOn.load(), network().workerThread());
    EXPECT_NE(raisedOn.load(), main);
    EXPECT_EQ(ranOn, main);
}

TEST_F(TestNetwork, FillFollowsTheRateAndTheSeed) {
    auto pattern = [&](uint64_t seed) {
        TestNetworkConfig config = FastConfig();
        config.rewarded.fillRate = 0.5f;
        StartEngine(config, seed);
        std::vector<bool> filled;
        // No frame runs between these loads and the reading of requests(), so the result of each
        // one must already be recorded when LoadAd returns. The ads themselves are dropped at
        // once.
        for (int i = 0; i < 24; ++i) std::make_shared<RewardedAd>("unit-r")->LoadAd({});
        for (const auto& r : network().requests()) filled.push_back(r.filled);
        return filled;
    };
    const auto first = pattern(11);
    // Every call to pattern builds a new engine, so seed 11 starts from the beginning both times
    // and has to give the same 24 results.
    EXPECT_EQ(first, pattern(11));
    EXPECT_NE(first, pattern(12));
    const auto hits = std::count(first.begin(), first.end(), true);
    // At a rate of 0.5 about 12 of the 24 loads should be filled; 5 to 19 are accepted. The seed
    // is fixed, so the count does not change from run to run.
    EXPECT_GT(hits, 4);
    EXPECT_LT(hits, 20);

    TestNetworkConfig none = FastConfig();
    none.interstitial.fillRate = 0;
    StartEngine(none);
    std::atomic<int> failed{0};
    auto ad = std::make_shared<InterstitialAd>("unit-i");
    // Adds 1 only for the no-fill code. A failure for another reason would leave the count at 0
    // and the test would notice.
    ad->OnAdFailedToLoad.Add([&](AdError e) { failed += e.code == kErrorNoFill; });
    ad->LoadAd({});
    Run(0.1);
    EXPECT_EQ(failed.load(), 1);
    EXPECT_FALSE(ad->IsLoaded());
}

TEST_F(TestNetwork, InitialisationReportsEveryAdapterInItsOrder) {
    TestNetworkConfig config = FastConfig();
    // The names are not in alphabetical order, so sorting them would change the order given here.
    config.adapters = {{"Zeta", true}, {"Alpha", false}};
    StartEngine(config);
    AdapterStatusMap reported;
    std::atomic<bool> done{false};
    MobileAds::Initialize([&](const InitializationStatus& s) {
        reported = s.getAdapterStatusMap();
        // Must come after the map is stored: whoever reads true here is then certain to see the
        // finished map, which is not atomic itself.
        done = true;
    });
    ASSERT_TRUE(RunUntil([&] { return done.load(); }, 1));
    EXPECT_EQ(reported, (AdapterStatusMap{{"Zeta", AdapterState::Ready}, {"Alpha", AdapterState::NotReady}}));
}

TEST_F(TestNetwork, OnlyOneFullScreenAdIsOnScreenAtATime) {
    auto interstitial = Loaded(std::make_shared<InterstitialAd>("unit-i"));
    auto rewarded = Loaded(std::make_shared<RewardedAd>("unit-r"));
    std::shared_ptr<AppOpenAd> appOpen;
    AppOpenAd::Load("unit-o", rt::ScreenOrientation::LandscapeRight, {},
                    [&](std::shared_ptr<AppOpenAd> ad, std::optional<AdError>) { appOpen = ad; });
    // A failed load hands over no ad, so the pointer stays null and the wait ends after 1 s.
    ASSERT_TRUE(RunUntil([&] { return appOpen != nullptr; }, 1));

    std::atomic<int> opened{0}, rewardedRefused{0}, appOpenRefused{0};
    interstitial->OnAdOpening.Add([&] { ++opened; });
    rewarded->OnAdFailedToShow.Add([&](AdError e) { rewardedRefused += e.code == kErrorAlreadyShowing; });
    appOpen->OnAdFailedToPresentFullScreenContent.Add([&](AdError e) { appOpenRefused += e.code == kErrorAlreadyShowing; });
    // No frame runs between the three calls, so their order alone decides which ad gets the screen
    // and which two are refused.
    interstitial->Show();
    rewarded->Show();
    appOpen->Show();
    Run(0.1);
    EXPECT_EQ(opened.load(), 1);
    EXPECT_EQ(rewardedRefused.load(), 1);
    EXPECT_EQ(appOpenRefused.load(), 1);
    EXPECT_EQ(network().onScreen(), interstitial.get());
    EXPECT_TRUE(rewarded->IsLoaded());  // refused, not spent
}

TEST_F(TestNetwork, ShowingWhatHasNotLoadedFailsToShow) {
    auto rewarded = std::make_shared<RewardedAd>("unit-r");
    std::atomic<int> notReady{0};
    rewarded->OnAdFailedToShow.Add([&](AdError e) { notReady += e.code == kErrorNotReady; });
    // LoadAd was never called for this ad, so the refusal must carry the not-ready code and the
    // screen must stay empty.
    rewarded->Show();
    Run(0.1);
    EXPECT_EQ(notReady.load(), 1);
    EXPECT_EQ(network().onScreen(), nullptr);
}

TEST_F(TestNetwork, RewardsOnlyWhenWatchedToTheEnd) {
    struct Case {
        const char* name;
        double closeAt;  // seconds after the show when the close control is pressed; <0: let it run out
        bool rewarded;
    };
    // FastConfig shows the close control after 1 s and plays for 2 s. One frame of 0.02 s and 1.3
    // s more put the press at about 1.32 s, when the control is there but the reward is not yet
    // earned.
    for (const Case c : {Case{"closed early", 1.3, false}, Case{"played out", -1, true}}) {
        SCOPED_TRACE(c.name);
        StartEngine();
        auto ad = Loaded(std::make_shared<RewardedAd>("unit-r"));
        std::vector<std::string> events;
        // Handlers may run on the network's worker, so additions to the list are guarded.
        std::mutex m;
        auto note = [&](const char* e) {
            std::lock_guard lock(m);
            events.push_back(e);
        };
        ad->OnUserEarnedReward.Add([&](Reward) { note("reward"); });
        ad->OnAdClosed.Add([&] { note("closed"); });
        ad->Show();
        // The creative needs a frame to appear before Close can find its control.
        Frame();
        ASSERT_NE(Close(), nullptr);
        EXPECT_FALSE(Close()->activeSelf());  // no close control before closeAfter
        if (c.closeAt > 0) {
            Run(c.closeAt);
            ASSERT_TRUE(Close()->activeSelf());
            ASSERT_TRUE(engine->GetSystem<rt::UiSystem>()->Click(*Close()));
        }
        // 3 s is enough for the uninterrupted case, which lasts 2 s.
        ASSERT_TRUE(RunUntil([&] { return network().creative() == nullptr; }, 3));
        Run(0.1);
        // The lists are compared in order, so the reward has to arrive before the closing event.
        const std::vector<std::string> expected =
            c.rewarded ? std::vector<std::string>{"reward", "closed"} : std::vector<std::string>{"closed"};
        EXPECT_EQ(events, expected);
        EXPECT_FALSE(ad->IsLoaded());  // a shown ad is spent
    }
}

TEST_F(TestNetwork, BannersAreDrawnAtTheirEdgeInTheirSize) {
    struct Case {
        AdSize size;
        AdPosition position;
        rt::ui::Rect expected;  // pixels on a 1920 x 1080 screen
    };
    // Y counts down from the top. The 320 x 50 banner is centred: (1920 - 320) / 2 = 800, and its
    // top is 1080 - 50 = 1030. The 300 x 250 rectangle starts at x = 810 and y = 830. The smart
    // banner takes the full width.
    const Case cases[] = {
        {AdSize::Banner(), AdPosition::Bottom, {{800, 1030}, {1120, 1080}}},
        {AdSize::SmartBanner(), AdPosition::Top, {{0, 0}, {1920, 50}}},
        {AdSize::MediumRectangle(), AdPosition::Bottom, {{810, 830}, {1110, 1080}}},
    };
    for (const Case& c : cases) {
        StartEngine();
        auto banner = std::make_shared<BannerView>("unit-b", c.size, c.position);
        banner->LoadAd({});
        ASSERT_TRUE(RunUntil([&] { return engine->Find("TestBanner") != nullptr; }, 1));
        Frame();
        rt::Transform* view = engine->Find("TestBanner")->transform().Find("Banner");
        ASSERT_NE(view, nullptr);
        const auto rect = engine->GetSystem<rt::UiSystem>()->ScreenRect(view->gameObject());
        ASSERT_TRUE(rect);
        EXPECT_NEAR(rect->min.x, c.expected.min.x, 0.5);
        EXPECT_NEAR(rect->min.y, c.expected.min.y, 0.5);
        EXPECT_NEAR(rect->max.x, c.expected.max.x, 0.5);
        EXPECT_NEAR(rect->max.y, c.expected.max.y, 0.5);
        banner->Destroy();
        // Two frames are allowed for the view to go, so its removal need not be immediate.
        Frame();
        Frame();
        EXPECT_EQ(engine->Find("TestBanner"), nullptr);
    }
}

TEST_F(TestNetwork, ADestroyedAdRaisesNothingMore) {
    auto ad = std::make_shared<InterstitialAd>("unit-i");
    std::atomic<int> events{0};
    ad->OnAdLoaded.Add([&] { ++events; });
    ad->OnAdFailedToLoad.Add([&](AdError) { ++events; });
    ad->LoadAd({});
    // Destroyed before any frame has run. The 0.2 s that follow are far longer than the load's
    // 0.01 s latency, so a late answer of either kind would be counted.
    ad->Destroy();
    Run(0.2);
    EXPECT_EQ(events.load(), 0);
    EXPECT_EQ(ad->OnAdLoaded.size(), 0u);
}

TEST_F(TestNetwork, TheInspectorListsTheAdsAndTheLastRequests) {
    MobileAds::SetRequestConfiguration({TagForChildDirectedTreatment::Unspecified, {"SIMULATOR", "DEVICE1"}});
    auto ad = Loaded(std::make_shared<InterstitialAd>("unit-inspected"));
    std::string page;
    for (const std::string& line : network().InspectorLines()) page += line + "\n";
    EXPECT_NE(page.find("Test devices: SIMULATOR, DEVICE1"), std::string::npos) << page;
    EXPECT_NE(page.find("Interstitial unit-inspected: loaded"), std::string::npos) << page;
    EXPECT_NE(page.find("Interstitial unit-inspected: keywords [game], extras {npa=1} (filled)"), std::string::npos)
        << page;
    // The inspector is a page of the developer overlay; closing the overlay ends it.
    auto* overlay = engine->AddSystem(std::make_unique<rt::DevOverlay>(*engine));
    int closedWithoutError = 0;
    // An empty optional means the inspector closed normally, and only that is counted. The
    // callback belongs to the closing, so it must not arrive while the page is still open.
    MobileAds::OpenAdInspector([&](std::optional<AdError> e) { closedWithoutError += !e; });
    EXPECT_TRUE(overlay->visible());
    std::string shown;
    for (const std::string& line : overlay->PageLines("Ad inspector")) shown += line + "\n";
    // Nothing is loaded between the two readings, so both must give the same lines.
    EXPECT_EQ(shown, page);
    Run(0.05);
    EXPECT_EQ(closedWithoutError, 0) << "still open";
    overlay->SetVisible(false);
    Run(0.05);
    EXPECT_EQ(closedWithoutError, 1);
}

TEST_F(TestNetwork, WithoutAnOverlayTheInspectorCannotOpen) {
    std::optional<AdError> error;
    bool closed = false;
    MobileAds::OpenAdInspector([&](std::optional<AdError> e) {
        error = e;
        closed = true;
    });
    // This engine was given no DevOverlay. The flag tells a callback with an error apart from one
    // that never came.
    Run(0.05);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(error.has_value());
}

TEST_F(TestNetwork, ABrokenSettingsFileIsReportedAndTheDefaultsHold) {
    const auto file = dataDir / "network.json";
    // One member has the wrong type and the other is valid: the bad one keeps its default and the
    // good one is still read. The temporary stream closes at the end of the statement, so the text
    // is on disk before Load opens the file.
    std::ofstream(file) << R"({"interstitial": {"fillRate": "all"}, "displayTime": 9})";
    const TestNetworkConfig read = TestNetworkConfig::Load(file);
    EXPECT_EQ(read.displayTime, 9);
    EXPECT_EQ(read.interstitial.fillRate, TestFormatConfig{}.fillRate);
    EXPECT_TRUE(log.Contains("interstitial.fillRate")) << "the warning names the member";

    // Opening the stream again empties the file first, so nothing of the earlier settings remains.
    std::ofstream(file) << "{ not json";
    const TestNetworkConfig broken = TestNetworkConfig::Load(file);
    EXPECT_TRUE(log.Contains(file.string()));
    EXPECT_EQ(broken.displayTime, TestNetworkConfig{}.displayTime);
    EXPECT_EQ(broken.adapters.size(), 1u);

    const TestNetworkConfig shipped = TestNetworkConfig::Load(std::filesystem::path(DEADAXLE_ASSETS_DIR) / kTestNetworkConfigPath);
    // The log has been captured since the fixture was built. The wrong member gave a warning, the
    // unreadable file gave the one error, and the shipped file must add none.
    EXPECT_EQ(log.Errors(), 1u) << "only the broken file is an error";
    EXPECT_FALSE(shipped.adapters.empty());
}

}  // namespace
}  // namespace ads::test
