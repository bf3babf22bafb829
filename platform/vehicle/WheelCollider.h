// A wheel of a vehicle: where the wheel sits (its object), how big it is and how
// its suspension and tyre behave. It has no shape of its own: the vehicle
// controller on a parent casts a ray for it each physics step and reports back
// what the wheel touches.
#pragma once

#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/Handle.h"

namespace rt {

class VehicleController;

class WheelCollider : public Behaviour {
    RT_TYPE(WheelCollider, Behaviour)
public:
    float radius = 0.4f;
    float suspensionDistance = 0.3f;   // travel below the wheel's object at rest
    float suspensionStiffness = 30;    // spring per unit of compression, per unit of the car's mass
    float dampingCompression = 2.4f;
    float dampingRelaxation = 2.8f;
    float maxSuspensionForce = 50000;
    float frictionSlip = 2.5f;         // tyre grip; higher slides less
    float rollInfluence = 0.1f;        // 1 rolls like a real car, lower keeps the body flatter
    bool steering = false;             // turned by the steering input
    bool powered = false;              // driven by the engine
    bool handbrake = false;            // locked by the handbrake
    Ref<GameObject> model;             // the visible wheel, turned and spun to match

    // What the vehicle controller found in the last step.
    bool isGrounded() const { return grounded; }
    float rpm() const { return wheelRpm; }
    float steerAngle() const { return steerDegrees; }  // degrees, positive to the right
    float compression() const { return suspensionCompression; }  // 0 extended .. 1 fully compressed
    Vec3 contactPoint() const { return contact; }

private:
    friend class VehicleController;
    bool grounded = false;
    float wheelRpm = 0;
    float steerDegrees = 0;
    float suspensionCompression = 0;
    Vec3 contact{0};
};

}  // namespace rt
