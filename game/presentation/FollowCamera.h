// A plain follow camera for wave scenes: stays behind and above the player vehicle
// and looks at it, easing towards its place so that bumps do not shake the view.
#pragma once

#include "platform/runtime/core/Component.h"

class FollowCamera : public rt::Behaviour {
    RT_TYPE(FollowCamera, rt::Behaviour)
public:
    float distance = 12;   // behind the vehicle, world units
    float height = 6;      // above the vehicle
    float lookHeight = 1;  // the point looked at, above the vehicle's origin
    float smoothing = 4;   // how fast the camera catches up, per second

protected:
    void LateUpdate() override;
};
