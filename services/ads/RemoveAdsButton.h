// The options' "Remove ads" control: its click (RemoveAds) asks the kept ad
// controller to turn advertisements off for good. Once they are off the control
// hides itself, also in later runs.
#pragma once

#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/Reflection.h"

class RemoveAdsButton : public rt::Behaviour {
    RT_TYPE(RemoveAdsButton, rt::Behaviour)
public:
    void RemoveAds();

protected:
    void OnEnable() override;
};
