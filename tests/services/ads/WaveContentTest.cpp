// The advertising content of a wave scene, as the player meets it: the trigger's
// banner, the double-the-coins offer on the wave-over panel paying the wave's
// points once more, the interstitial on the panel's next control, and the Remove
// ads control of the options.
#include <gtest/gtest.h>

#include "game/session/QX_API.h"
#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_PlayerManager.h"
#include "platform/ads/AdsSystem.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Transform.h"
#include "platform/runtime/input/InputScript.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/vehicle/Autopilot.h"
#include "platform/runtime/ui/Text.h"
#include "services/ads/AdsController.h"
#include "tests/game/GameTest.h"
#include "tests/platform/ads/AdsFixture.h"

namespace ads::test {
namespace {

class WaveContent : public game::test::GameTest {
protected:
    WaveContent() {
        sdk = &engine->RequireSystem<AdsSystem>();
        TestNetworkConfig& config = sdk->network().Configure();
        config.adapters = {{"TestNetwork", true}};
        config.initLatency = 0.01f;
        for (TestFormatConfig* f : {&config.banner, &config.interstitial, &config.rewarded, &config.rewardedInterstitial,
                                    &config.appOpen})
            *f = {1, 0.01f, 0};
        config.displayTime = 1;
    }

    // The kept controller with every format on, started before the wave as in a run.
    void StartController() {
        controller = engine->CreateObject("AdsController")->AddComponent<AdsController>();
        controller->AdmobActive = controller->BannerActive = controller->InterstitialActive = true;
        controller->RewardedActive = true;
        controller->AndroidRewardedId = "u-rewarded";
        ASSERT_TRUE(Settle([&] { return controller->rewarded() && controller->rewarded()->IsLoaded(); }));
    }
    bool Settle(const std::function<bool()>& done, double limit = 3) {
        for (double t = 0; t < limit && !done(); t += 0.02) {
            engine->Frame(0.02);
            ads::test::SettleNetwork(sdk->network());
        }
        return done();
    }
    bool Click(const std::string& path) {
        rt::GameObject* o = rt::FindObjectByPath(*engine, path);
        return o && rt::ClickInterfaceObject(*o);
    }
    void WinWithScore(int score) {
        QX_GamePlayManager::Instance(*engine)->playerVehicle->currentScore = float(score);
        QX_GamePlayManager::Instance(*engine)->FinishGame(true);
        Settle([] { return false; }, 0.2);
    }

    AdsSystem* sdk = nullptr;
    AdsController* controller = nullptr;
};

TEST_F(WaveContent, TheOfferPaysTheWavesPointsOnceMoreForAWatchedAd) {
    StartController();
    LoadScene("Level_Wave01");
    Settle([] { return false; }, 0.5);
    EXPECT_EQ(sdk->network().RequestCount(AdFormat::Banner), 1u) << "the trigger asks for a banner";
    WinWithScore(120);
    const int paidByTheWave = QX_API::GetCurrency();
    // The label says whether an ad can be watched now, so that the dimmed control
    // of an offer without an ad does not read as a fault.
    const rt::Text& label = *rt::FindObjectByPath(*engine, "Canvas/WaveOver/DoubleCoins/Label")->GetComponent<rt::Text>();
    EXPECT_EQ(label.text, "Watch an ad: +120 coins");
    controller->RewardedActive = false;
    Settle([] { return false; }, 0.1);
    EXPECT_EQ(label.text, "+120 coins: no ad ready yet");
    controller->RewardedActive = true;
    Settle([] { return false; }, 0.1);
    EXPECT_EQ(label.text, "Watch an ad: +120 coins");
    ASSERT_TRUE(Click("Canvas/WaveOver/DoubleCoins"));
    ASSERT_TRUE(Settle([&] { return sdk->network().onScreen() != nullptr; }));
    ASSERT_TRUE(Settle([&] { return sdk->network().onScreen() == nullptr; }));  // plays out headless
    Settle([] { return false; }, 0.2);
    EXPECT_EQ(QX_API::GetCurrency(), paidByTheWave + 120);
    EXPECT_FALSE(rt::FindObjectByPath(*engine, "Canvas/WaveOver/DoubleCoins")->activeSelf()) << "offered once";
}

TEST_F(WaveContent, TheNextControlShowsAnInterstitialOverTheNextWave) {
    StartController();
    controller->RequestAndLoadInterstitialAd();
    ASSERT_TRUE(Settle([&] { return controller->interstitial()->IsLoaded(); }));
    LoadScene("Level_Wave01");
    Settle([] { return false; }, 0.5);
    WinWithScore(10);
    ASSERT_TRUE(Click("Canvas/WaveOver/Next"));
    EXPECT_EQ(sdk->network().onScreen(), controller->interstitial().get());
    Settle([] { return false; }, 0.2);
    EXPECT_EQ(engine->scenes().GetActiveScene().name(), "Level_Wave02");
    EXPECT_NE(engine->Find("TestAd"), nullptr) << "the creative stays over the next scene";
    // A driver presses nothing under it: the next wave's play begins once it is closed.
    rt::Autopilot::hooks(*engine).start();
    EXPECT_FALSE(QX_GamePlayManager::Instance(*engine)->HasCountDownStarted()) << "no play behind the advertisement";
    ASSERT_TRUE(Settle([&] { return sdk->network().onScreen() == nullptr; }));  // headless: it plays out
    rt::Autopilot::hooks(*engine).start();
    EXPECT_TRUE(QX_GamePlayManager::Instance(*engine)->HasCountDownStarted());
}

// An interstitial that loads slowly is not shown when it arrives, in the middle of
// the next wave's play, but at the next result control pressed.
TEST_F(WaveContent, ALateInterstitialWaitsForTheNextResultControl) {
    StartController();
    controller->DestroyInterstitialAd();  // none in hand, and the next load is slow
    sdk->network().Configure().interstitial.latency = 2.5f;
    LoadScene("Level_Wave01");
    Settle([] { return false; }, 0.5);
    WinWithScore(10);
    ASSERT_TRUE(Click("Canvas/WaveOver/Next"));  // nothing loaded yet: the press asks for one
    EXPECT_EQ(sdk->network().onScreen(), nullptr);
    ASSERT_TRUE(Settle([&] { return engine->scenes().GetActiveScene().name() == "Level_Wave02"; }));
    ASSERT_TRUE(Click("Canvas/Entrance/Start"));
    bool coveredPlay = false;
    Settle([&] {
        coveredPlay = coveredPlay || sdk->network().onScreen() != nullptr;
        return controller->interstitial() && controller->interstitial()->IsLoaded() && engine->time().now() > 6;
    }, 10);
    ASSERT_TRUE(controller->interstitial() && controller->interstitial()->IsLoaded()) << "it did load during play";
    EXPECT_FALSE(coveredPlay) << "no full-screen ad during play";
    WinWithScore(10);
    EXPECT_EQ(sdk->network().onScreen(), nullptr) << "the result panel itself shows none";
    ASSERT_TRUE(Click("Canvas/WaveOver/Quit"));
    EXPECT_EQ(sdk->network().onScreen(), controller->interstitial().get()) << "shown at the next control pressed";
}

TEST_F(WaveContent, RemoveAdsInTheOptionsTurnsAdsOffForGood) {
    LoadScene("Level_Wave01");
    rt::FindObjectByPath(*engine, "Canvas/Options")->SetActive(true);  // the pause menu
    ASSERT_TRUE(Click("Canvas/Options/RemoveAds"));  // no controller yet: nothing happens
    EXPECT_EQ(rt::Prefs::GetInt(*engine, "RemoveAds", 0), 0);
    StartController();
    ASSERT_TRUE(Click("Canvas/Options/RemoveAds"));
    EXPECT_EQ(rt::Prefs::GetInt(*engine, "RemoveAds", 0), 1);
    EXPECT_FALSE(controller->BannerActive || controller->InterstitialActive);
    EXPECT_TRUE(controller->RewardedActive);
    LoadScene("Level_Wave02");
    auto* options = rt::FindObjectByPath(*engine, "Canvas/Options");
    options->SetActive(true);
    EXPECT_FALSE(rt::FindObjectByPath(*engine, "Canvas/Options/RemoveAds")->activeSelf()) << "hidden from then on";
}

}  // namespace
}  // namespace ads::test
