// A control that offers a rewarded advertisement in exchange for something: its
// click (ShowAd) asks the ad controller to show the rewarded ad, and OnRewardEarned
// is invoked once for that show when the player has earned the reward, whatever
// the order in which the SDK reports reward and closing. What the reward is, is
// bound to OnRewardEarned in the scene (the wave-over panel doubles the coins).
#pragma once

#include <cstdint>

#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/HookEvent.h"
#include "platform/runtime/core/Reflection.h"

class AdsController;

class RewardedAdOffer : public rt::Behaviour {
    RT_TYPE(RewardedAdOffer, rt::Behaviour)
public:
    rt::HookEvent OnRewardEarned;  // at most once per show

    // Shows the rewarded advertisement (bound to the control's click).
    void ShowAd();
    // True while a show this control asked for has not been settled.
    bool waiting() const { return showOpen; }

protected:
    void Update() override;
    void OnDisable() override;

private:
    void Listen(AdsController& controller);
    void StopListening();
    void Earned();
    void Closed();
    void FailedToShow();

    rt::Ref<AdsController> listenedTo;
    uint64_t earnedListener = 0, closedListener = 0, failedListener = 0;
    bool showOpen = false;  // a show was asked for and has not failed
    bool paid = false;      // this show's reward has been paid
    bool closed = false;    // this show's ad has been closed
};
