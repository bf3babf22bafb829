// The autopilot (--autopilot): plays as a player would, through the same inputs
// (the Vertical and Horizontal axes). It presses the scene's start control every
// few seconds while it has no controllable player vehicle, then steers for the
// best target (near, ahead, not deep in a crowd) and rams it at full throttle,
// backs out when it is stuck against something or its target is too close behind
// to turn onto, brakes hard to throw off a zombie hanging on, drives out of crowds
// and steers round walls. It knows where its weapons reach: a target already
// inside a working weapon is left to it (not braked off, not fled from), targets
// are chased to the nearest weapon rather than to the middle of the car, and a
// slow car brings a near target alongside a weapon that works standing still.
//
// Platform code knows no game classes, so the game tells it what to chase and how
// to start, through AutopilotHooks:
//   rt::AutopilotHooks hooks;
//   hooks.targets = [] { return positions of the living zombies; };
//   hooks.start = [] { press the start control; };
//   hooks.weapons = [] { the boxes the car's working weapons reach; };
//   rt::Autopilot::SetHooks(engine, std::move(hooks));  // game::Install does this
// Without hooks it chases active objects on the "Enemy" layer or with the "Enemy"
// tag, and starts by tapping the "Submit" button.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/core/Engine.h"

namespace rt {

// Where one of the car's working weapons reaches: a box in the car's own frame
// (x to the right, y up, z forward), and whether it does anything while the car
// is slow.
struct WeaponReach {
    Vec3 center{0};
    Vec3 halfSize{0};
    bool needsSpeed = true;
};

struct AutopilotHooks {
    std::function<std::vector<Vec3>()> targets;  // world positions worth ramming
    std::function<void()> start;                 // presses the scene's start control
    std::function<float()> health;               // the car's health, 0 to 1 (none: always whole)
    std::function<std::vector<WeaponReach>()> weapons;  // none: the car has no weapons
};

class VehicleController;

class Autopilot : public EngineSystem {
public:
    explicit Autopilot(Engine& engine);

    // Hooks belong to the engine they are set on (every scene of it) and end with it.
    static void SetHooks(Engine& engine, AutopilotHooks hooks);
    static const AutopilotHooks& hooks(Engine& engine);
    // The default start control: the interface object at `path` is clicked
    // instead of tapping "Submit".
    static void SetStartControl(Engine& engine, std::string path);

    void PollInput() override;

    // What it decided in the last frame, for tests and the overlay.
    enum class Mode { Starting, Chasing, Cruising, Avoiding, Braking, Reversing, Escaping };
    Mode mode() const { return state; }
    float throttle() const { return lastThrottle; }
    float steer() const { return lastSteer; }

private:
    std::vector<Vec3> Targets() const;
    void PressStart();
    void Drive(float throttle, float steer);
    void SetAxis(const char* axis, float value, float& sent);
    void SetButton(const char* button, bool held);
    unsigned Obstacles(const VehicleController& car) const;
    // Whether the point `local` (in the car's frame) is inside one of `reach`, those
    // needing speed only counted when `moving`.
    static bool InReach(const std::vector<WeaponReach>& reach, Vec3 local, bool moving);
    // How far the point is from the nearest of `reach` on the ground (from the
    // middle of the car without weapons).
    static float DistanceToReach(const std::vector<WeaponReach>& reach, Vec3 local);
    void BackOut(float steer, double now);
    // Taps the "Recover" button once the car has lain tipped over for a while, as
    // a player would rather than wait for the car to right itself.
    void RecoverWhenTipped(bool tipped, float dt);

    // The decisions of one frame, in the order PollInput takes them.
    struct Sight;
    struct Target;
    void WaitForCar(double now);
    bool KeepManoeuvre(const Sight& s);
    bool Escape(const Sight& s);
    Target ChooseTarget(const Sight& s) const;
    bool Chase(const Sight& s, const Target& best, float& throttle, float& steer);
    void AvoidObstacles(const Sight& s, const Target& best, float& throttle, float& steer);
    bool Unstick(const Sight& s, float throttle, float steer);

    Engine& engine;
    Mode state = Mode::Starting;
    float lastThrottle = 0, lastSteer = 0;
    float stuckTime = 0;     // game seconds of pushing without moving
    float reverseLeft = 0;   // game seconds of backing out still to go
    float reverseSteer = 0;
    int retries = 0;         // backing out again soon after the last time: turn the other way
    float clingTime = 0;     // game seconds a target has kept alongside at speed
    float brakeLeft = 0;     // game seconds of hard braking still to go
    float escapeLeft = 0;    // game seconds of driving out of a crowd still to go
    double lastReverse = -100;  // unscaled time the last backing out began
    Vec2 escapeDirection{0}; // on the ground (x, z)
    int escapes = 0;         // flights from crowds since the last kill
    size_t lastTargetCount = 0;  // zombies left at the last decision: fewer now means a kill
    double nextStartPress = 0;  // unscaled time of the next press of the start control
    bool tapping = false;       // "Submit" is held from the last press
    bool recovering = false;    // "Recover" is held from the last press
    float tippedTime = 0;       // game seconds the car has lain tipped over
    float sentThrottle = 0, sentSteer = 0;  // the axes as last set
};

}  // namespace rt
