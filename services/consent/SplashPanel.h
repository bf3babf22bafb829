// A splash panel of the remote settings manager: once shown, it hides itself after
// `seconds` of real time in which the game ran (never while a consent popup holds
// the game still), so the garage comes into view.
#pragma once

#include "platform/runtime/core/Component.h"

class SplashPanel : public rt::Behaviour {
    RT_TYPE(SplashPanel, rt::Behaviour)
public:
    float seconds = 2.5f;

protected:
    void OnEnable() override;
    void Update() override;

private:
    float shownFor = 0;  // real seconds while the time scale was above 0
};
