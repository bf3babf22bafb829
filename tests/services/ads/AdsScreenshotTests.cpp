// Every advertising format drawn in a real window (offscreen) over the garage and
// over a wave: the three banner sizes at their edges, and the interstitial,
// rewarded, rewarded-interstitial and app-open creatives; then the options with
// their Remove ads control and the wave-over panel with its double-the-coins
// offer. Each frame is kept under build/screenshots/ads for a look, and checked
// where its colours say something.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/presentation/QX_UIManager.h"
#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_PlayerManager.h"
#include "platform/ads/AdsSystem.h"
#include "platform/runtime/core/Application.h"
#include "platform/runtime/core/Transform.h"
#include "platform/runtime/render/RenderSystem.h"
#include "platform/runtime/render/Screenshot.h"
#include "platform/runtime/render/Window.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/runtime/ui/UiSystem.h"
#include "services/ads/AdsController.h"
#include "tests/game/GameTest.h"
#include "tests/platform/ads/AdsFixture.h"
#include "tests/platform/runtime/render/TakeScreenshot.h"

namespace ads::test {
namespace {

constexpr double kDt = 0.1;  // software drawing on machines without a GPU: few frames
const rt::Color kCardGold{0.93f, 0.72f, 0.16f, 1};
const rt::Color kBannerBlue{0.16f, 0.55f, 0.86f, 1};

class AdPictures : public game::test::GameTest {
protected:
    AdPictures() : GameTest(Windowed()) {
        window = engine->GetSystem<rt::Window>();
        if (!window) throw std::runtime_error("no window could be opened");
        sdk = &engine->RequireSystem<AdsSystem>();
        TestNetworkConfig& config = sdk->network().Configure();
        config.initLatency = 0.01f;
        for (TestFormatConfig* f : {&config.banner, &config.interstitial, &config.rewarded, &config.rewardedInterstitial,
                                    &config.appOpen}) {
            f->latency = 0.01f;
            f->fillRate = 1;
        }
        config.displayTime = 60;  // a windowed run waits for the close control
    }
    static EngineOptions Windowed() {
        EngineOptions o = game::test::TestOptions({});
        o.headless = false;
        o.window.width = 1280;
        o.window.height = 720;
        o.window.vsync = o.window.pacing = false;
        return o;
    }

    // A kept controller with every format on, as the remote settings would make it.
    AdsController& StartController() {
        rt::GameObject* host = engine->CreateObject("AdsController");
        controller = host->AddComponent<AdsController>();
        engine->Frame(kDt);  // its start copies the garage's remote settings (all off here) first
        controller->AdmobActive = controller->BannerActive = controller->InterstitialActive = true;
        controller->RewardedActive = controller->RewardedInterstitialActive = controller->AppOpenActive = true;
        controller->AndroidBannerId = "dev-banner-OTHER";
        controller->AndroidInterstitialId = "dev-interstitial-OTHER";
        controller->AndroidRewardedId = "dev-rewarded-OTHER";
        controller->AndroidRewardedInterstitialId = "dev-rewarded-interstitial-OTHER";
        controller->AndroidAppOpenId = "dev-app-open-OTHER";
        EXPECT_TRUE(Settle([&] { return AllLoaded(); }));
        return *controller;
    }
    bool AllLoaded() const {
        return controller->interstitial() && controller->interstitial()->IsLoaded() && controller->rewarded() &&
               controller->rewarded()->IsLoaded() && controller->appOpen() && controller->rewardedInterstitial();
    }
    // Frames until `done`, letting the network's worker answer in between.
    bool Settle(const std::function<bool()>& done) {
        for (int i = 0; i < 100 && !done(); ++i) {
            engine->Frame(kDt);
            ads::test::SettleNetwork(sdk->network());
        }
        return done();
    }

    rt::ImageData Shoot(const std::string& what) {
        return rt::test::TakeScreenshot(*engine, *window, "ads/" + what);
    }
    // The share of an object's on-screen rect (shrunk by a margin) close to a colour.
    float Share(const rt::ImageData& img, const std::string& root, const std::string& path, rt::Color c) {
        rt::GameObject* top = engine->Find(root);
        rt::Transform* t = top ? top->transform().Find(path) : nullptr;
        const auto r = t ? engine->GetSystem<rt::UiSystem>()->ScreenRect(t->gameObject()) : std::nullopt;
        if (!r) return 0;
        const float sx = float(img.width) / window->size().x, sy = float(img.height) / window->size().y;
        int hit = 0, all = 0;
        for (int y = int((r->min.y + 3) * sy); y < int((r->max.y - 3) * sy); ++y)
            for (int x = int((r->min.x + 3) * sx); x < int((r->max.x - 3) * sx); ++x) {
                if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
                const uint8_t* p = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
                hit += std::abs(p[0] - int(c.r * 255)) <= 40 && std::abs(p[1] - int(c.g * 255)) <= 40 &&
                       std::abs(p[2] - int(c.b * 255)) <= 40;
                ++all;
            }
        return all ? float(hit) / float(all) : 0;
    }

    // Every format over the scene that is loaded, one picture each.
    void ShootEveryFormat(const std::string& scene) {
        using B = AdsController::BANNERSIZE;
        using P = AdsController::Orientation;
        const std::tuple<const char*, B, P> banners[] = {
            {"banner-bottom", B::BANNER, P::Bottom},
            {"smart-banner-top", B::SMART_BANNER, P::Top},
            {"medium-rectangle-bottom", B::FULL_BANNER, P::Bottom},
        };
        for (const auto& [name, size, position] : banners) {
            controller->bannersize = size;
            controller->BannerPosition = position;
            controller->RequestBannerAd();
            ASSERT_TRUE(Settle([&] { return engine->Find("TestBanner") != nullptr; }));
            engine->Frame(kDt);
            EXPECT_GT(Share(Shoot(scene + "-" + name), "TestBanner", "Banner", kBannerBlue), 0.6f) << name;
        }
        const std::pair<const char*, std::function<void()>> fullScreen[] = {
            {"interstitial", [&] { controller->ShowInterstitialAd(); }},
            {"rewarded", [&] { controller->ShowRewardedAd(); }},
            {"rewarded-interstitial", [&] { controller->ShowRewardedInterstitialAd(); }},
            {"app-open", [&] { controller->ShowAppOpenAd(); }},
        };
        for (const auto& [name, show] : fullScreen) {
            show();
            ASSERT_TRUE(Settle([&] { return sdk->network().creative() != nullptr; })) << name;
            for (int i = 0; i < 35; ++i) engine->Frame(kDt);  // past the close control's delay
            const rt::ImageData shot = Shoot(scene + "-" + name);
            EXPECT_GT(Share(shot, "TestAd", "Creative", kCardGold), 0.6f) << name;
            EXPECT_GT(Share(shot, "TestAd", "Close", {0.9f, 0.9f, 0.92f, 1}), 0.4f) << name;
            ASSERT_TRUE(engine->GetSystem<rt::UiSystem>()->Click(engine->Find("TestAd")->transform().Find("Close")->gameObject()));
            ASSERT_TRUE(Settle([&] { return sdk->network().creative() == nullptr; }));
            controller->AllRequestAds();  // the next format may need a fresh one
            ASSERT_TRUE(Settle([&] { return AllLoaded(); }));
        }
    }

    AdsSystem* sdk = nullptr;
    AdsController* controller = nullptr;
    rt::Window* window = nullptr;
};

TEST_F(AdPictures, EveryFormatOverTheGarageAndOverAWave) {
    LoadScene("Level_MainMenu");
    StartController();
    ShootEveryFormat("garage");

    rt::Prefs::SetInt(*engine, "SelectedWaveIndex", 0);
    LoadScene("Level_Wave01");
    Run(1.5, kDt);
    ShootEveryFormat("wave");

    // The pause menu's options offer to remove the ads.
    controller->DestroyBannerAd();
    auto* hud = engine->FindObjectOfType<QX_UIManager>();
    hud->StartGame();
    Run(0.3, kDt);
    hud->PauseGame();
    Run(0.1, kDt);
    EXPECT_GT(Share(Shoot("wave-options-remove-ads"), "Canvas", "Options/RemoveAds", {0.24f, 0.25f, 0.28f, 1}), 0.5f);
    hud->PauseGame();

    // The wave won: the wave-over panel offers to double the coins.
    QX_GamePlayManager::Instance(*engine)->playerVehicle->currentScore = 120;
    QX_GamePlayManager::Instance(*engine)->FinishGame(true);
    Run(0.3, kDt);
    const rt::ImageData over = Shoot("wave-over-double-coins");
    EXPECT_GT(Share(over, "Canvas", "WaveOver/DoubleCoins", kCardGold), 0.5f);
}

}  // namespace
}  // namespace ads::test
