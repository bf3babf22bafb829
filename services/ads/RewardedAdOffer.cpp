#include "services/ads/RewardedAdOffer.h"

#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/ui/Button.h"
#include "services/ads/AdsController.h"

RT_REFLECT(RewardedAdOffer) {
    t.Field("OnRewardEarned", &RewardedAdOffer::OnRewardEarned);
    t.Method("ShowAd", &RewardedAdOffer::ShowAd);
}

void RewardedAdOffer::ShowAd() {
    AdsController* controller = AdsController::_adsController.Get();
    if (!controller || !controller->RewardedActive || !controller->AdmobActive) {
        rt::log::Info("Rewarded offer: no rewarded advertisement can be shown now");
        return;
    }
    // A new show: whatever the last one still owes is forgotten.
    Listen(*controller);
    showOpen = true;
    paid = closed = false;
    controller->ShowRewardedAd();
}

void RewardedAdOffer::Listen(AdsController& controller) {
    if (listenedTo.Get() == &controller) return;
    StopListening();
    listenedTo = &controller;
    // The controller outlives the scene; the handles keep a destroyed offer out.
    rt::Ref<RewardedAdOffer> self(this);
    earnedListener = controller.RewardedAdOnUserEarnedRewardEvent.AddListener([self](const rt::Value&) {
        if (RewardedAdOffer* o = self.Get()) o->Earned();
    });
    closedListener = controller.RewardedAdOnAdClosedEvent.AddListener([self](const rt::Value&) {
        if (RewardedAdOffer* o = self.Get()) o->Closed();
    });
    failedListener = controller.RewardedAdOnAdFailedToShowEvent.AddListener([self](const rt::Value&) {
        if (RewardedAdOffer* o = self.Get()) o->FailedToShow();
    });
}

void RewardedAdOffer::StopListening() {
    if (AdsController* c = listenedTo.Get()) {
        c->RewardedAdOnUserEarnedRewardEvent.RemoveListener(earnedListener);
        c->RewardedAdOnAdClosedEvent.RemoveListener(closedListener);
        c->RewardedAdOnAdFailedToShowEvent.RemoveListener(failedListener);
    }
    listenedTo.Reset();
}

void RewardedAdOffer::Earned() {
    // The reward may come before or after the close; it is paid on its first report.
    if (!showOpen || paid) return;
    paid = true;
    OnRewardEarned.Invoke(engine());
    if (closed) showOpen = false;
}

void RewardedAdOffer::Closed() {
    if (!showOpen) return;
    closed = true;
    // Once paid the show is settled; otherwise a late reward is still honoured.
    if (paid) showOpen = false;
}

void RewardedAdOffer::FailedToShow() {
    if (!showOpen || paid) return;
    showOpen = false;
}

void RewardedAdOffer::Update() {
    // The control only reacts while a rewarded advertisement can be shown.
    if (auto* button = GetComponent<rt::Button>()) {
        const AdsController* c = AdsController::_adsController.Get();
        button->interactable = c && c->RewardedActive && c->AdmobActive;
    }
}

void RewardedAdOffer::OnDisable() {
    StopListening();
    showOpen = false;
}
