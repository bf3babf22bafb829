// The advertising content of a wave scene, as the player meets it: the trigger's
// banner, the double-the-coins offer on the wave-over panel paying the wave's
// points once more, the interstitial on the panel's next control, and the Remove
// ads control of the options.
#include <SDL.h>
#include <gtest/gtest.h>

#include "game/session/QX_API.h"
#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_PlayerManager.h"
#include "platform/ads/AdsSystem.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Transform.h"
#include "platform/runtime/input/InputScript.h"
#include "platform/runtime/input/InputSystem.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/vehicle/Autopilot.h"
#include "platform/runtime/ui/Selectable.h"
#include "platform/runtime/ui/Text.h"
#include "platform/runtime/ui/UiSystem.h"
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
    // Wave 1 won, its result panel up, with an interstitial loaded to show at its
    // next control.
    void WinWaveOneWithAnInterstitialLoaded() {
        StartController();
        controller->RequestAndLoadInterstitialAd();
        ASSERT_TRUE(Settle([&] { return controller->interstitial()->IsLoaded(); }));
        LoadScene("Level_Wave01");
        Settle([] { return false; }, 0.5);
        WinWithScore(10);
    }
    void WinWithScore(int score) {
        QX_GamePlayManager::Instance(*engine)->playerVehicle->currentScore = float(score);
        QX_GamePlayManager::Instance(*engine)->FinishGame(true);
        Settle([] { return false; }, 0.2);
    }

    // A player's key or controller button, pressed for one frame and let go in the
    // next: it reaches the input table and the interface in the frame's input step,
    // as the window hands them over.
    void Press(const SDL_Event& down) {
        SDL_Event up = down;
        if (down.type == SDL_KEYDOWN) up.type = SDL_KEYUP;
        else up.type = SDL_CONTROLLERBUTTONUP;
        for (const SDL_Event* e : std::initializer_list<const SDL_Event*>{&down, &up}) {
            feeder->queue.push_back(*e);
            engine->Frame(0.02);
        }
    }
    static SDL_Event Key(SDL_Scancode key, SDL_Keycode sym) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = key;
        e.key.keysym.sym = sym;
        return e;
    }
    static SDL_Event Pad(SDL_GameControllerButton button) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.button = Uint8(button);
        return e;
    }
    // A finger's tap at the centre of an interface object, as the window gives it.
    void Tap(const std::string& path) {
        rt::UiSystem& ui = *engine->GetSystem<rt::UiSystem>();
        const auto rect = ui.ScreenRect(*rt::FindObjectByPath(*engine, path));
        ASSERT_TRUE(rect) << path << " is not on screen";
        ui.PointerDown(rect->center(), 1);
        ui.PointerUp(rect->center(), 1);
        engine->Frame(0.02);
    }

    struct Feeder : rt::EngineSystem {
        explicit Feeder(rt::Engine& engine) : engine(engine) {}
        void PollInput() override {
            for (const SDL_Event& e : queue) {
                rt::InputSystem::Of(engine).HandleEvent(e);
                engine.RequireSystem<rt::UiSystem>().HandleEvent(e);
            }
            queue.clear();
        }
        rt::Engine& engine;
        std::vector<SDL_Event> queue;
    };

    AdsSystem* sdk = nullptr;
    AdsController* controller = nullptr;
    Feeder* feeder = engine->AddSystem(std::make_unique<Feeder>(*engine));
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
    ASSERT_NO_FATAL_FAILURE(WinWaveOneWithAnInterstitialLoaded());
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

// While the interstitial is up a human's Enter, controller A or touch goes to the
// advertisement alone: nothing presses the result panel's controls again while the
// next wave loads, nor the next wave's start behind the ad. The Enter that closes
// the ad closes only the ad; the next one starts the wave.
TEST_F(WaveContent, APlayersKeysUnderTheInterstitialReachOnlyTheAdvertisement) {
    sdk->network().Configure().displayTime = 30;  // stays until closed, as a player sees it
    sdk->network().Configure().closeAfter = 1;
    ASSERT_NO_FATAL_FAILURE(WinWaveOneWithAnInterstitialLoaded());
    const SDL_Event enter = Key(SDL_SCANCODE_RETURN, SDLK_RETURN);
    ASSERT_EQ(engine->GetSystem<rt::UiSystem>()->selected(), rt::FindObjectByPath(*engine, "Canvas/WaveOver/Next")->GetComponent<rt::Selectable>());
    Press(enter);  // NEXT WAVE, by the key
    ASSERT_EQ(sdk->network().onScreen(), controller->interstitial().get());
    // Under the ad, while wave 1's result panel is still there and once wave 2 has loaded.
    Press(enter);
    Press(Pad(SDL_CONTROLLER_BUTTON_A));
    Press(Key(SDL_SCANCODE_N, SDLK_n));
    ASSERT_TRUE(Settle([&] { return engine->scenes().GetActiveScene().name() == "Level_Wave02"; }));
    Settle([] { return false; }, 0.3);
    EXPECT_EQ(log.Count("Loading Next Game"), 1u) << "NEXT WAVE acted once";
    for (const SDL_Event& e : {enter, Pad(SDL_CONTROLLER_BUTTON_A), Key(SDL_SCANCODE_RETURN, SDLK_RETURN)}) Press(e);
    Tap("Canvas/Entrance/Start");
    QX_GamePlayManager* session = QX_GamePlayManager::Instance(*engine);
    EXPECT_FALSE(session->HasCountDownStarted()) << "the wave started behind the advertisement";
    EXPECT_EQ(sdk->network().onScreen(), controller->interstitial().get());
    // The close control is offered and takes the selection; Enter closes the ad and
    // nothing else.
    ASSERT_TRUE(Settle([&] {
        const rt::GameObject* close = rt::FindObjectByPath(*engine, "TestAd/Close");
        return close && close->activeInHierarchy();
    }));
    Press(enter);
    EXPECT_EQ(sdk->network().onScreen(), nullptr) << "Enter closes the advertisement";
    EXPECT_FALSE(session->HasCountDownStarted()) << "the Enter that closed the ad started the wave";
    EXPECT_EQ(engine->GetSystem<rt::UiSystem>()->selected(),
              rt::FindObjectByPath(*engine, "Canvas/Entrance/Start")->GetComponent<rt::Selectable>());
    Press(enter);
    EXPECT_TRUE(session->HasCountDownStarted()) << "the next Enter starts the wave";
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
