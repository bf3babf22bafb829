#include "menu/Turntable.h"

#include "platform/runtime/core/Math.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Transform.h"
#include "platform/vehicle/VehicleController.h"

RT_REFLECT(Turntable) {
    t.Field("degreesPerSecond", &Turntable::degreesPerSecond);
    t.Field("radius", &Turntable::radius);
    t.Method("Turn", &Turntable::Turn);
}

void Turntable::Update() {
    // Real time: the showroom keeps turning while a panel has paused the game's clock.
    Turn(degreesPerSecond * engine().time().unscaledDeltaTime);
}

void Turntable::Turn(float degrees) {
    if (degrees == 0) return;
    const rt::Quat turn = glm::angleAxis(glm::radians(degrees), rt::math::Up);
    rt::Transform& disc = transform();
    disc.SetRotation(turn * disc.rotation());

    rt::VehicleController* vehicle = rt::VehicleController::activePlayerVehicle();
    if (!vehicle) return;
    rt::Transform& body = vehicle->transform();
    const rt::Vec3 centre = disc.position();
    rt::Vec3 offset = body.position() - centre;
    if (offset.x * offset.x + offset.z * offset.z > radius * radius) return;
    // Moving the transform teleports the vehicle's body along with it.
    body.SetPositionAndRotation(centre + turn * offset, turn * body.rotation());
}
