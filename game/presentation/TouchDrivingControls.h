// On-screen driving controls for touch screens: throttle, brake, left, right,
// handbrake and recover (back on the wheels). The pad shows while the interface wants touch controls (the latest
// press came from a finger, or the player asked for them); a held control sets the
// vehicle's input axes and handbrake button. Only changes are written, so the
// keyboard, a controller and the autopilot keep their say while no finger drives.
#pragma once

#include <string>

#include "platform/runtime/core/Component.h"

namespace rt {
class Selectable;
}

class TouchDrivingControls : public rt::Behaviour {
    RT_TYPE(TouchDrivingControls, rt::Behaviour)
public:
    rt::Ref<rt::GameObject> pad;  // holds the controls; shown only when wanted
    rt::Ref<rt::Selectable> throttle;
    rt::Ref<rt::Selectable> brake;
    rt::Ref<rt::Selectable> left;
    rt::Ref<rt::Selectable> right;
    rt::Ref<rt::Selectable> handbrake;
    rt::Ref<rt::Selectable> recover;  // optional
    std::string verticalAxis = "Vertical";
    std::string horizontalAxis = "Horizontal";
    std::string handbrakeButton = "Handbrake";
    std::string recoverButton = "Recover";

protected:
    void Update() override;
    void OnDisable() override;

private:
    void Send(float vertical, float horizontal, bool handbrakeHeld, bool recoverHeld = false);

    float sentVertical = 0;
    float sentHorizontal = 0;
    bool sentHandbrake = false;
    bool sentRecover = false;
};
