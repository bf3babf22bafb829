/*
 * Exposes a wheel's tuning values and its visible model by name through the reflection system, so
 * they can be reached without code that knows the class.
 */
#include "platform/vehicle/WheelCollider.h"

#include "platform/runtime/core/GameObject.h"

namespace rt {

// The controller's per-step results (ground contact, rpm, angle, compression) are left out; they
// are output, not settings.
RT_REFLECT(WheelCollider) {
    t.Field("radius", &WheelCollider::radius);
    t.Field("suspensionDistance", &WheelCollider::suspensionDistance);
    t.Field("suspensionStiffness", &WheelCollider::suspensionStiffness);
    t.Field("dampingCompression", &WheelCollider::dampingCompression);
    t.Field("dampingRelaxation", &WheelCollider::dampingRelaxation);
    t.Field("maxSuspensionForce", &WheelCollider::maxSuspensionForce);
    t.Field("frictionSlip", &WheelCollider::frictionSlip);
    t.Field("rollInfluence", &WheelCollider::rollInfluence);
    t.Field("steering", &WheelCollider::steering);
    t.Field("powered", &WheelCollider::powered);
    t.Field("handbrake", &WheelCollider::handbrake);
    t.Field("model", &WheelCollider::model);
}

}  // namespace rt
