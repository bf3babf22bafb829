/*
 * Touches the static type of each vehicle component in one call, discarding the returned values.
 */
#include "platform/vehicle/SoundLifetime.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/WheelCollider.h"

namespace rt {

void RegisterVehicleTypes() {
    (void)VehicleController::StaticType();
    (void)WheelCollider::StaticType();
    (void)SoundLifetime::StaticType();
}

}  // namespace rt
