// The ad controller on the local test network: a remote settings manager holding
// the settings the controller copies (its own start-up is not run), and helpers to
// start the controller and to wait for its loads.
#pragma once

#include "platform/ads/Ads.h"
#include "platform/runtime/core/Scene.h"
#include "services/ads/AdsController.h"
#include "services/remote/MainRemoteManager.h"
#include "tests/platform/ads/AdsFixture.h"

namespace ads::test {

class ControllerFixture : public AdsFixture {
protected:
    ControllerFixture() {
        RegisterRemoteTypes();
        RegisterAdsTypes();
        StartEngine();
    }

    // The settings every format on, unit ids named after their format.
    void StartEngine(TestNetworkConfig config = FastConfig(), uint64_t seed = 7) {
        AdsFixture::StartEngine(std::move(config), seed);
        rt::GameObject* host = engine->CreateObject("MainRemoteManager");
        mrm = host->AddComponent<MainRemoteManager>();
        mrm->SetEnabled(false);  // its fetches are not part of these tests
        MainRemoteManager::MRM = mrm;
        mrm->AdmobActive = true;
        mrm->AdmobAppId = "app";
        mrm->AdmobBanner = "u-banner";
        mrm->AdmobBannerActive = true;
        mrm->AdmobBannerPosition = "Bottom";
        mrm->AdmobBannerSize = "BANNER";
        mrm->AdmobGecis = "u-interstitial";
        mrm->AdmobGecisActive = true;
        mrm->AdmobReward = "u-rewarded";
        mrm->AdmobRewardActive = true;
        mrm->AdmobRewardGecis = "u-rewarded-interstitial";
        mrm->AdmobRewardGecisActive = true;
        mrm->AdmobAppOpen = "u-app-open";
        mrm->AdmobAppOpenActive = true;
        mrm->AppOpenShowPauseGame = true;
        mrm->AppOpenShowStartGame = true;
        mrm->AppOpenSessionCountForStartGame = 5;
    }

    // A controller that has started (its first frame has run).
    AdsController& StartController() {
        controller = engine->CreateObject("AdsController")->AddComponent<AdsController>();
        Frame();
        return *controller;
    }
    // Started, initialised, and every full-screen format loaded.
    AdsController& ReadyController() {
        StartController();
        EXPECT_TRUE(RunUntil(
            [&] {
                return controller->interstitial() && controller->interstitial()->IsLoaded() && controller->rewarded() &&
                       controller->rewarded()->IsLoaded() && controller->appOpen() && controller->rewardedInterstitial();
            },
            2));
        return *controller;
    }
    // The extras of the last request of a format.
    std::map<std::string, std::string> LastExtras(AdFormat format) {
        const auto& requests = network().requests();
        for (auto it = requests.rbegin(); it != requests.rend(); ++it)
            if (it->format == format) return it->request.extras;
        ADD_FAILURE() << "no request of " << AdFormatName(format);
        return {};
    }

    MainRemoteManager* mrm = nullptr;
    AdsController* controller = nullptr;
};

}  // namespace ads::test
