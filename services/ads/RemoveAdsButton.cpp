#include "services/ads/RemoveAdsButton.h"

#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/services/PrefsStore.h"
#include "services/ads/AdsController.h"

RT_REFLECT(RemoveAdsButton) { t.Method("RemoveAds", &RemoveAdsButton::RemoveAds); }

void RemoveAdsButton::OnEnable() {
    if (rt::Prefs::GetInt(engine(), "RemoveAds", 0) == 1) gameObject().SetActive(false);
}

void RemoveAdsButton::RemoveAds() {
    AdsController* controller = AdsController::_adsController.Get();
    if (!controller) {
        // Before the controller has started there is nothing to turn off yet; the
        // player can try again in a moment.
        rt::log::Info("Remove ads: the ad controller has not started yet");
        return;
    }
    controller->RemoveAds();
    gameObject().SetActive(false);
}
