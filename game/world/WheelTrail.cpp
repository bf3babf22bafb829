/*
 * Turns the ground contacts of the active player vehicle's wheels into tread decals and dust
 * puffs. LateUpdate picks the vehicle, Follow walks its wheels, and Mark lays one decal when a
 * wheel has covered a full segment. Each wheel keeps its own record between frames: where its
 * current mark starts, whether it slid since then, and the fraction of a puff still owed.
 */
#include "game/world/WheelTrail.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/core/Math.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Transform.h"
#include "platform/runtime/render/DecalLayer.h"
#include "platform/runtime/render/ParticleSystem.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/WheelCollider.h"

RT_REFLECT(WheelTrail) {
    t.Field("layer", &WheelTrail::layer);
    t.Field("dust", &WheelTrail::dust);
    t.Field("groundHeight", &WheelTrail::groundHeight);
    t.Field("treadWidth", &WheelTrail::treadWidth);
    t.Field("segmentLength", &WheelTrail::segmentLength);
    t.Field("minimumSpeed", &WheelTrail::minimumSpeed);
    t.Field("rollColor", &WheelTrail::rollColor);
    t.Field("skidColor", &WheelTrail::skidColor);
    t.Field("skidSpeed", &WheelTrail::skidSpeed);
    t.Field("dustPerMetre", &WheelTrail::dustPerMetre);
    t.Field("dustSpeed", &WheelTrail::dustSpeed);
    t.Field("skidDust", &WheelTrail::skidDust);
}

namespace {
// How far above the floor a contact still counts as the floor (suspension travel, bumps).
constexpr float kFloorTolerance = 0.25f;
}  // namespace

// Crossing up with the unit heading gives a unit sideways axis, so the dot product is the sideways
// distance in metres. With the default limit of 2.5, 0.05 m sideways in 0.02 s just counts as a
// slide.
bool WheelTrail::Slides(rt::Vec3 travel, rt::Vec3 heading, float seconds) const {
    if (seconds <= 0) return false;
    const rt::Vec3 flat{travel.x, 0, travel.z};
    const rt::Vec3 side = glm::cross(rt::math::Up, heading);
    return std::abs(glm::dot(flat, side)) / seconds >= skidSpeed;
}

void WheelTrail::LateUpdate() {
    rt::VehicleController* vehicle = rt::VehicleController::activePlayerVehicle();
    if (vehicle != following.Get()) {
        following = vehicle;
        // Dropping the records keeps a mark from stretching from the old vehicle's wheels to the
        // new one's.
        wheels.clear();
    }
    const float seconds = engine().time().delta();
    // Follow divides by the frame time, so a frame in which time stands still is left out.
    if (vehicle && seconds > 0) Follow(*vehicle, seconds);
}

void WheelTrail::Follow(const rt::VehicleController& vehicle, float seconds) {
    const auto& colliders = vehicle.wheels();
    wheels.resize(colliders.size());
    const rt::Transform& chassis = vehicle.transform();
    for (size_t i = 0; i < colliders.size(); ++i) {
        const rt::WheelCollider& wheel = *colliders[i];
        Wheel& state = wheels[i];
        const rt::Vec3 contact = wheel.contactPoint();
        const bool onFloor = wheel.isActiveAndEnabled() && wheel.isGrounded() && contact.y <= groundHeight + kFloorTolerance;
        if (!onFloor) {
            // Lifting off ends the current mark; the next touch starts a new one at the landing
            // point instead of bridging the jump.
            state.down = false;
            continue;
        }
        const rt::Vec3 at{contact.x, groundHeight, contact.z};
        if (!state.down) {
            state.down = true;
            state.from = at;
            state.sliding = false;
            continue;
        }
        // The tyre points along the chassis, turned by its steering angle.
        rt::Vec3 heading = chassis.forward();
        heading.y = 0;
        if (glm::length(heading) < 1e-4f) continue;
        heading = glm::normalize(heading);
        const float steer = glm::radians(wheel.steerAngle());
        // Turns the heading about the vertical axis: facing +z, a steering angle of 90 degrees
        // gives +x.
        heading = rt::Vec3(heading.x * std::cos(steer) + heading.z * std::sin(steer), 0,
                           heading.z * std::cos(steer) - heading.x * std::sin(steer));

        const rt::Vec3 travel = at - state.from;
        const float distance = glm::length(travel);
        // With the default segment of 0.8 m the limit is 4.8 m.
        if (distance > segmentLength * 6) {
            state.from = at;  // teleported or respawned: no mark across the gap
            continue;
        }
        const float speed = distance / seconds;
        const bool sliding = Slides(travel, heading, seconds) || state.sliding;

        if (dust) {
            const float rolling = std::clamp(speed / std::max(dustSpeed, 0.1f), 0.0f, 1.0f);
            state.dustOwed += distance * dustPerMetre * rolling * (sliding ? skidDust : 1.0f);
            // Only whole puffs are emitted: 2.3 owed emits 2 and keeps 0.3.
            const int puffs = int(state.dustOwed);
            if (puffs > 0) {
                state.dustOwed -= float(puffs);
                dust->transform().SetPosition(at + rt::Vec3(0, 0.15f, 0) - heading * 0.3f);
                dust->Emit(puffs);
            }
        }
        // Stored before Mark runs, because Mark picks its colour from it.
        state.sliding = sliding;
        if (distance >= std::max(segmentLength, 0.1f)) {
            if (speed >= minimumSpeed || sliding) Mark(state, at);
            // The start moves on even when no mark was laid, so a slow stretch stays bare.
            state.from = at;
            state.sliding = false;
        }
    }
}

void WheelTrail::Mark(Wheel& state, rt::Vec3 to) {
    if (!layer) return;
    const rt::Vec3 travel = to - state.from;
    const float length = glm::length(travel);
    rt::Decal mark;
    mark.position = (state.from + to) * 0.5f;
    // Yaw is measured from +z towards +x: travel along +x gives 90 degrees.
    mark.yaw = glm::degrees(std::atan2(travel.x, travel.z));
    mark.size = rt::Vec2(treadWidth, length + treadWidth * 0.5f);  // overlaps the next one, no gaps in curves
    mark.color = state.sliding ? skidColor : rollColor;
    mark.shape = rt::DecalShape::Tread;
    layer->Add(mark);
}
