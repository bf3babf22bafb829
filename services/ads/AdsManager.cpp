/*
 * Passes scene events on to the kept controller, which is looked up at each call because it can be
 * absent.
 */
#include "services/ads/AdsManager.h"

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Scene.h"
#include "services/ads/AdsController.h"

RT_REFLECT(AdsManager) { t.Method("Showgecis", &AdsManager::Showgecis); }

void AdsManager::Start() {
    // Comes before the controller check, so the clock is restored even when the method returns
    // early.
    engine().time().SetScale(1);
    // Before the controller exists (its first seconds) nothing is asked or retried.
    AdsController* controller = AdsController::_adsController.Get();
    if (!controller) return;
    controller->RequestBannerAd();
    if (engine().scenes().GetActiveScene().name() == "Level_MainMenu") controller->ShowAppOpenStartGame();
}

void AdsManager::Showgecis() {
    if (AdsController* controller = AdsController::_adsController.Get()) controller->ShowInterstitialAd();
}
