#include "platform/vehicle/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/core/Time.h"
#include "platform/runtime/input/Input.h"
#include "platform/runtime/input/InputScript.h"
#include "platform/runtime/input/InputSystem.h"
#include "platform/vehicle/VehicleController.h"

namespace rt {

namespace {

AutopilotHooks& Hooks() {
    static AutopilotHooks h;
    return h;
}
std::string& StartPath() {
    static std::string path;
    return path;
}

// Tuning of the driver, in one place.
constexpr float kFullLockDegrees = 25;   // steering is full beyond this angle to the target
constexpr float kStuckSpeed = 3;         // km/h: pushing slower than this is being stuck
constexpr float kStuckSeconds = 1.2f;
constexpr float kReverseSeconds = 3.0f;  // long enough to leave room for a run-up
constexpr float kCloseBehind = 12;       // units: a target this near and behind is backed onto
constexpr double kStartRetry = 5;        // seconds between presses of the start control

}  // namespace

// The input system must exist before the frame loop walks the systems.
Autopilot::Autopilot(Engine& e) : engine(e) { InputSystem::Of(engine); }

void Autopilot::SetHooks(AutopilotHooks hooks) { Hooks() = std::move(hooks); }
const AutopilotHooks& Autopilot::hooks() { return Hooks(); }
void Autopilot::SetStartControl(std::string path) { StartPath() = std::move(path); }

std::vector<Vec3> Autopilot::Targets() const {
    if (Hooks().targets) return Hooks().targets();
    std::vector<Vec3> out;
    const int enemyLayer = engine.project().NameToLayer("Enemy");
    for (GameObject* o : engine.Objects())
        if (o->activeInHierarchy() && !o->IsPendingDestroy() && (o->layer == enemyLayer || o->CompareTag("Enemy")) &&
            !o->transform().parent())
            out.push_back(o->transform().position());
    return out;
}

void Autopilot::PressStart() {
    if (Hooks().start) {
        Hooks().start();
        return;
    }
    if (!StartPath().empty()) {
        if (GameObject* o = FindObjectByPath(engine, StartPath())) ClickInterfaceObject(*o);
        else log::Warning("Autopilot: no start control at \"{}\"", StartPath());
        return;
    }
    Input::SetButton("Submit", true);
    tapping = true;
}

void Autopilot::Drive(float throttle, float steer) {
    lastThrottle = std::clamp(throttle, -1.0f, 1.0f);
    lastSteer = std::clamp(steer, -1.0f, 1.0f);
    Input::SetAxis("Vertical", lastThrottle);
    Input::SetAxis("Horizontal", lastSteer);
}

void Autopilot::PollInput() {
    if (tapping) {
        Input::SetButton("Submit", false);
        tapping = false;
    }
    const float dt = Time::deltaTime();
    VehicleController* car = VehicleController::activePlayerVehicle();
    // No car of the player's yet (a session registers it when the countdown ends),
    // or one that is not handed over: press start now and then until it comes.
    if (!car || !car->canControl() || !car->engineRunning()) {
        state = Mode::Starting;
        Drive(0, 0);
        const double now = engine.time().unscaledTime;
        if (now >= nextStartPress && Time::timeScale() > 0) {
            nextStartPress = now + kStartRetry;
            PressStart();
        }
        return;
    }
    nextStartPress = 0;

    const Transform& tf = car->transform();
    const Vec3 pos = tf.position();
    const float speed = car->speed();

    if (reverseLeft > 0) {
        reverseLeft -= dt;
        // Blocked this way too (a corner, a zombie behind): go the other way.
        if (std::abs(speed) < kStuckSpeed) escapeStuckTime += dt;
        else escapeStuckTime = 0;
        if (escapeStuckTime > kStuckSeconds) {
            escapeStuckTime = 0;
            escapeThrottle = -escapeThrottle;
            reverseSteer = -reverseSteer;
            reverseLeft = kReverseSeconds;
        }
        state = escapeThrottle < 0 ? Mode::Reversing : Mode::Chasing;
        Drive(escapeThrottle, reverseSteer);
        return;
    }
    escapeStuckTime = 0;

    // The nearest target, measured on the ground.
    const std::vector<Vec3> targets = Targets();
    const Vec3* best = nullptr;
    float bestDistance = 0;
    for (const Vec3& t : targets) {
        const float d = glm::length(Vec2(t.x - pos.x, t.z - pos.z));
        if (!best || d < bestDistance) {
            best = &t;
            bestDistance = d;
        }
    }

    float throttle = 0.5f, steer = 0.35f;  // cruise in a wide circle while nothing is about
    state = Mode::Cruising;
    if (best) {
        state = Mode::Chasing;
        const Vec3 to = *best - pos;
        const Vec3 fwd = tf.forward();
        // Signed angle on the ground, positive when the target is to the right.
        const float angle =
            glm::degrees(std::atan2(fwd.z * to.x - fwd.x * to.z, fwd.x * to.x + fwd.z * to.z));
        throttle = 1;
        steer = angle / kFullLockDegrees;
        if (std::abs(angle) > 100 && bestDistance < kCloseBehind) {
            // Too close behind to turn onto, and backing up would only push into
            // it: drive off on full lock and come round for a run at speed.
            reverseLeft = kReverseSeconds;
            escapeThrottle = 1;
            reverseSteer = angle > 0 ? 1.0f : -1.0f;
            Drive(escapeThrottle, reverseSteer);
            return;
        }
    }

    // Pushing without getting anywhere: against a wall or a prop.
    if (throttle > 0.4f && std::abs(speed) < kStuckSpeed) stuckTime += dt;
    else stuckTime = 0;
    if (stuckTime > kStuckSeconds) {
        stuckTime = 0;
        reverseLeft = kReverseSeconds;
        escapeThrottle = -1;
        reverseSteer = steer > 0 ? -1.0f : 1.0f;
        state = Mode::Reversing;
        Drive(escapeThrottle, reverseSteer);
        return;
    }
    Drive(throttle, steer);
}

}  // namespace rt
