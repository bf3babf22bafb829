// The scene ad trigger: placed in scenes that show advertisements. When its scene
// starts it restores normal game speed, asks the ad controller for a banner and,
// in the main menu, gives the main-menu app-open advertisement its chance.
// Showgecis shows an interstitial and is bound to controls.
#pragma once

#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/Reflection.h"

class AdsManager : public rt::Behaviour {
    RT_TYPE(AdsManager, rt::Behaviour)
public:
    // Shows an interstitial when the ad controller exists.
    void Showgecis();

protected:
    void Start() override;
};
