// The garage's turntable: turns its own object (the disc) slowly about the up axis,
// and the shown vehicle with it when the vehicle stands on the disc, so the player
// sees every side of it. The vehicle is the active player vehicle; one that has been
// driven off the disc (or a disc without one) is left alone.
#pragma once

#include "platform/runtime/core/Component.h"

class Turntable : public rt::Behaviour {
    RT_TYPE(Turntable, rt::Behaviour)
public:
    float degreesPerSecond = 10;  // about the up axis, as a positive yaw turns
    float radius = 4;             // metres from the centre within which a vehicle rides along

    // Turns the disc, and the vehicle on it, by `degrees` now.
    void Turn(float degrees);

protected:
    void Update() override;
};
