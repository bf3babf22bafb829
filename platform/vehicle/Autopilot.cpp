#include "platform/vehicle/Autopilot.h"

#include <algorithm>
#include <cstdint>
#include <cmath>

#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/input/Input.h"
#include "platform/runtime/input/InputScript.h"
#include "platform/runtime/input/InputSystem.h"
#include "platform/runtime/physics/PhysicsSystem.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/runtime/core/Engine.h"

namespace rt {

namespace {

// What the game told the driver, kept by the engine it was told in.
struct AutopilotSettings {
    AutopilotHooks hooks;
    std::string startPath;
};
AutopilotHooks& Hooks(Engine& engine) { return engine.Registry<AutopilotSettings>().hooks; }
std::string& StartPath(Engine& engine) { return engine.Registry<AutopilotSettings>().startPath; }

// Tuning of the driver, in one place.
constexpr float kFullLockDegrees = 25;   // steering is full beyond this angle to the target
constexpr float kStuckSpeed = 3;         // km/h: pushing slower than this is being stuck
constexpr float kStuckSeconds = 1.2f;
constexpr float kReverseSeconds = 1.5f;
constexpr float kCloseBehind = 12;       // units: a target this near and behind is backed onto
constexpr double kStartRetry = 5;        // seconds between presses of the start control
constexpr double kFirstPressDelay = 1;   // seconds of looking before the first press
constexpr float kClingDistance = 3.5f;   // units: a target this near at speed hangs on
constexpr float kClingSeconds = 1.0f;
constexpr float kBrakeSeconds = 0.8f;
constexpr float kLookAhead = 6;          // units ahead checked for walls, plus some by speed
constexpr float kHalfWidth = 1.0f;       // units either side of the middle that rays check
constexpr float kCrowdRadius = 8;        // units: targets this near count as a crowd around the car
constexpr int kCrowd = 3;
constexpr float kSlowInCrowd = 15;       // km/h
constexpr float kEscapeSeconds = 2;
constexpr float kLowHealth = 0.4f;       // below this share of health crowds are kept away from
constexpr float kWaryCrowdRadius = 14;   // units: what counts as a crowd then
constexpr int kWaryCrowd = 2;
constexpr int kEscapesWithoutKill = 4;   // flights from crowds without a kill before going in anyway
constexpr float kWarySpeed = 35;         // km/h: slower than this among them is too slow
constexpr float kTipping = 0.55f;        // the car's up axis this low (cosine) is tipping over
constexpr double kRetryWindow = 4;       // seconds: backing out again within it turns the other way
constexpr float kWeaponSpeed = 11;       // km/h: weapons needing speed work above it (10, and some)
constexpr float kWideAngle = 50;         // degrees: a target further round than this is hard to turn onto
constexpr float kTurnSpeed = 45;         // km/h: faster than this the car cannot turn onto it
constexpr float kRamSpeed = 20;          // km/h: slower than this a ram does nothing
constexpr float kReachMargin = 0.6f;     // units: a zombie's half width, added round every reach
constexpr float kSideReach = 6;          // units: a target this near is brought alongside when slow
constexpr float kTippedSeconds = 1.5f;   // lying tipped over this long, the car asks to be recovered

// The targets bucketed in squares a crowd radius wide, so that counting the
// targets near one looks at the nine squares around it instead of at all of them.
class CrowdGrid {
public:
    explicit CrowdGrid(const std::vector<Vec3>& targets) : targets(targets) {
        cells.reserve(targets.size());
        for (size_t i = 0; i < targets.size(); ++i) cells.emplace_back(Key(Cell(targets[i].x), Cell(targets[i].z)), i);
        std::sort(cells.begin(), cells.end());
    }
    // How many targets (itself included) lie within the crowd radius of `t` on the
    // ground, counting no further than `enough`.
    int Near(const Vec3& t, int enough) const {
        int count = 0;
        const long long cx = Cell(t.x), cz = Cell(t.z);
        for (long long x = cx - 1; x <= cx + 1; ++x)
            for (long long z = cz - 1; z <= cz + 1; ++z) {
                const uint64_t key = Key(x, z);
                auto it = std::lower_bound(cells.begin(), cells.end(), std::pair<uint64_t, size_t>(key, 0));
                for (; it != cells.end() && it->first == key; ++it) {
                    const Vec3& u = targets[it->second];
                    count += glm::length(Vec2(u.x - t.x, u.z - t.z)) < kCrowdRadius;
                    if (count >= enough) return count;
                }
            }
        return count;
    }

private:
    static long long Cell(float v) { return (long long)std::floor(v / kCrowdRadius); }
    static uint64_t Key(long long x, long long z) { return (uint64_t(uint32_t(x)) << 32) | uint32_t(z); }
    const std::vector<Vec3>& targets;
    std::vector<std::pair<uint64_t, size_t>> cells;
};

}  // namespace

// The driver presses the engine's input: an engine without input cannot have one.
Autopilot::Autopilot(Engine& e) : engine(e) { engine.RequireSystem<InputSystem>(); }

void Autopilot::SetHooks(Engine& engine, AutopilotHooks hooks) { Hooks(engine) = std::move(hooks); }
const AutopilotHooks& Autopilot::hooks(Engine& engine) { return Hooks(engine); }
void Autopilot::SetStartControl(Engine& engine, std::string path) { StartPath(engine) = std::move(path); }

std::vector<Vec3> Autopilot::Targets() const {
    if (Hooks(engine).targets) return Hooks(engine).targets();
    std::vector<Vec3> out;
    const int enemyLayer = engine.project().NameToLayer("Enemy");
    for (GameObject* o : engine.Objects())
        if (o->activeInHierarchy() && !o->IsPendingDestroy() && (o->layer == enemyLayer || o->CompareTag("Enemy")) &&
            !o->transform().parent())
            out.push_back(o->transform().position());
    return out;
}

void Autopilot::PressStart() {
    if (Hooks(engine).start) {
        Hooks(engine).start();
        return;
    }
    if (!StartPath(engine).empty()) {
        if (GameObject* o = FindObjectByPath(engine, StartPath(engine))) ClickInterfaceObject(*o);
        else log::Warning("Autopilot: no start control at \"{}\"", StartPath(engine));
        return;
    }
    SetButton("Submit", true);
    tapping = true;
}

// What the driver presses reaches the game as a player's input would, and a
// recording of the run holds it.
void Autopilot::SetAxis(const char* axis, float value, float& sent) {
    Input::SetAxis(engine, axis, value);
    if (value == sent) return;
    sent = value;
    if (auto* recorder = engine.GetSystem<InputRecorder>()) recorder->RecordAxis(axis, value);
}

void Autopilot::SetButton(const char* button, bool held) {
    Input::SetButton(engine, button, held);
    if (auto* recorder = engine.GetSystem<InputRecorder>()) recorder->RecordButton(button, held);
}

void Autopilot::Drive(float throttle, float steer) {
    lastThrottle = std::clamp(throttle, -1.0f, 1.0f);
    lastSteer = std::clamp(steer, -1.0f, 1.0f);
    SetAxis("Vertical", lastThrottle, sentThrottle);
    SetAxis("Horizontal", lastSteer, sentSteer);
}

// Backs out, swinging the nose by `steer`; stuck again soon after, it swings the
// other way, so that a corner or a prop is not pushed into over and over.
void Autopilot::BackOut(float steer, double now) {
    retries = now - lastReverse < kRetryWindow ? retries + 1 : 0;
    lastReverse = now;
    reverseLeft = kReverseSeconds;
    reverseSteer = retries % 2 ? -steer : steer;
    state = Mode::Reversing;
    Drive(-1, reverseSteer);
}

void Autopilot::RecoverWhenTipped(bool tipped, float dt) {
    tippedTime = tipped ? tippedTime + dt : 0;
    if (tippedTime < kTippedSeconds) return;
    tippedTime = 0;
    SetButton("Recover", true);
    recovering = true;
}

// What the driver sees of its car and the targets in one frame.
struct Autopilot::Sight {
    VehicleController& car;
    const Transform& tf;
    float dt;
    double now;
    Vec3 pos, fwd;
    Mat4 toCar;  // points in the car's frame, for the weapons' boxes: one inverse for the frame
    float speed;
    std::vector<Vec3> targets;
    std::vector<WeaponReach> reach;
    bool moving = false;  // fast enough for the weapons that need speed
    bool wary = false;    // low on health: crowds are kept further away
    Vec3 InCar(Vec3 p) const { return Vec3(toCar * Vec4(p, 1)); }
};

// The target chosen this frame, with its distance on the ground; none while cruising.
struct Autopilot::Target {
    const Vec3* at = nullptr;
    float distance = 0;
};

void Autopilot::PollInput() {
    if (tapping) {
        SetButton("Submit", false);
        tapping = false;
    }
    if (recovering) {
        SetButton("Recover", false);
        recovering = false;
    }
    const float dt = engine.time().delta();
    const double now = engine.time().unscaledTime;
    VehicleController* car = VehicleController::activePlayerVehicle();
    if (!car || !car->canControl() || !car->engineRunning()) {
        WaitForCar(now);
        return;
    }
    if (state == Mode::Starting) state = Mode::Cruising;
    const Transform& tf = car->transform();
    RecoverWhenTipped(tf.up().y < kTipping, dt);
    Sight sight{*car, tf, dt, now, tf.position(), tf.forward(), tf.worldToLocal(), car->speed(), {}, {}, false, false};
    if (KeepManoeuvre(sight)) return;

    sight.targets = Targets();
    sight.reach = Hooks(engine).weapons ? Hooks(engine).weapons() : std::vector<WeaponReach>{};
    sight.moving = std::abs(sight.speed) >= kWeaponSpeed;
    // Fleeing the same crowd again and again without a kill gets nowhere (the
    // wave never ends): past a few times the car goes in after all, until its
    // next kill.
    if (sight.targets.size() < lastTargetCount) escapes = 0;
    lastTargetCount = sight.targets.size();
    sight.wary = Hooks(engine).health && Hooks(engine).health() < kLowHealth && escapes < kEscapesWithoutKill;
    if (Escape(sight)) return;

    const Target best = ChooseTarget(sight);
    float throttle = 0.6f, steer = 0.3f;  // cruise in a wide circle while nothing is about
    state = Mode::Cruising;
    if (best.at && Chase(sight, best, throttle, steer)) return;
    AvoidObstacles(sight, best, throttle, steer);
    if (Unstick(sight, throttle, steer)) return;
    Drive(throttle, steer);
}

// No car in hand (sessions spawn the car unregistered until the countdown ends):
// after a look at the screen, press start now and then until one comes. The hook
// decides whether pressing makes sense in the scene.
void Autopilot::WaitForCar(double now) {
    if (state != Mode::Starting) nextStartPress = now + kFirstPressDelay;
    state = Mode::Starting;
    Drive(0, 0);
    if (now >= nextStartPress && engine.time().timeScale > 0) {
        nextStartPress = now + kStartRetry;
        PressStart();
    }
}

// Goes on backing out or braking while either has time left; true when it did.
bool Autopilot::KeepManoeuvre(const Sight& s) {
    if (reverseLeft > 0) {
        reverseLeft -= s.dt;
        state = Mode::Reversing;
        Drive(-1, reverseSteer);
        return true;
    }
    if (brakeLeft > 0 && s.speed > kStuckSpeed) {
        brakeLeft -= s.dt;
        state = Mode::Braking;
        Drive(-1, 0);
        return true;
    }
    brakeLeft = 0;
    return false;
}

// Crowds hold the car like a wall and strike it from all sides: when slow among
// several, drive out on the side away from them. A car low on health keeps away
// from smaller crowds further off, and at higher speed. True while escaping.
bool Autopilot::Escape(const Sight& s) {
    const bool fleeing = escapes < kEscapesWithoutKill;
    const float crowdRadius = s.wary ? kWaryCrowdRadius : kCrowdRadius;
    Vec2 away(0);
    int crowd = 0;
    for (const Vec3& t : s.targets) {
        const Vec2 d(s.pos.x - t.x, s.pos.z - t.z);
        const float len = glm::length(d);
        // One inside a working weapon is being dealt with, unless the car is
        // too weak to stay and let it.
        if (len < crowdRadius && len > 1e-3f && (s.wary || !InReach(s.reach, s.InCar(t), s.moving))) {
            ++crowd;
            away += d / (len * len);
        }
    }
    const bool crowded = s.wary ? crowd >= kWaryCrowd && std::abs(s.speed) < kWarySpeed
                                : crowd >= kCrowd && std::abs(s.speed) < kSlowInCrowd;
    if (escapeLeft <= 0 && crowded && fleeing && glm::length(away) > 1e-6f) {
        escapeLeft = kEscapeSeconds;
        escapeDirection = glm::normalize(away);
        ++escapes;
    }
    if (escapeLeft <= 0) return false;
    escapeLeft -= s.dt;
    state = Mode::Escaping;
    const Vec3& fwd = s.fwd;
    const float angle = glm::degrees(std::atan2(fwd.z * escapeDirection.x - fwd.x * escapeDirection.y,
                                                fwd.x * escapeDirection.x + fwd.z * escapeDirection.y));
    // Pinned on the way out (a wall, or the crowd itself on that side): try the
    // way a quarter turn further round each time.
    if (std::abs(s.speed) < kStuckSpeed) stuckTime += s.dt;
    else stuckTime = 0;
    if (stuckTime > kStuckSeconds) {
        stuckTime = 0;
        escapeLeft = kEscapeSeconds;
        escapeDirection = Vec2(-escapeDirection.y, escapeDirection.x);
    }
    // Out backwards when the way out is behind, swinging the tail towards it.
    if (std::abs(angle) > 110) Drive(-1, angle > 0 ? -1.0f : 1.0f);
    else Drive(1, angle / kFullLockDegrees);
    return true;
}

// The best target: near the weapons' reach, ahead rather than behind, and not deep
// in a crowd. Neighbours only add to a score, so they are counted only for a
// target that could still beat the best so far, and only as far as it still could.
Autopilot::Target Autopilot::ChooseTarget(const Sight& s) const {
    const CrowdGrid grid(s.targets);
    const Vec3& fwd = s.fwd;
    Target best;
    float bestScore = 0;
    for (const Vec3& t : s.targets) {
        const Vec3 to = t - s.pos;
        const float d = glm::length(Vec2(to.x, to.z));
        const float angle = std::abs(glm::degrees(std::atan2(fwd.z * to.x - fwd.x * to.z, fwd.x * to.x + fwd.z * to.z)));
        const float near = DistanceToReach(s.reach, s.InCar(t)) * (1 + angle / 120);
        if (best.at && near >= bestScore) continue;
        // With n neighbours the score is near + (n - 1) * crowd, below the best only
        // for n < room; counting stops one past it, clear of rounding.
        const float crowd = s.wary ? 12.0f : 4.0f;
        const float room = best.at ? (bestScore - near) / crowd + 1 : float(s.targets.size());
        const int neighbours = grid.Near(t, int(std::min(std::ceil(room), float(s.targets.size()))) + 1);
        const float score = near + float(neighbours - 1) * crowd;
        if (!best.at || score < bestScore) {
            best = {&t, d};
            bestScore = score;
        }
    }
    return best;
}

// Steers for the target at full throttle. True when it chose to back onto it or
// to brake a clinging one off instead (and drove so).
bool Autopilot::Chase(const Sight& s, const Target& best, float& throttle, float& steer) {
    state = Mode::Chasing;
    const Vec3& fwd = s.fwd;
    const Vec3 to = *best.at - s.pos;
    // Signed angle on the ground, positive when the target is to the right.
    const float angle = glm::degrees(std::atan2(fwd.z * to.x - fwd.x * to.z, fwd.x * to.x + fwd.z * to.z));
    throttle = 1;
    steer = angle / kFullLockDegrees;
    // Too fast to turn onto a target well off to the side: the car would circle it
    // for good. Ease off, and brake when it lies far round, so that the turn tightens.
    if (std::abs(angle) > kWideAngle && s.speed > kTurnSpeed) throttle = std::abs(angle) > 80 ? -0.5f : 0.0f;
    const Vec3 local = s.InCar(*best.at);
    // Too slow to ram: a near target ahead is met with a weapon that works standing
    // still, the car heading so that the weapon's box runs onto it.
    if (std::abs(s.speed) < kRamSpeed && best.distance < kSideReach && local.z > 0) {
        const WeaponReach* side = nullptr;
        for (const WeaponReach& w : s.reach)
            if (!w.needsSpeed && std::abs(w.center.x) > 0.5f && (w.center.x > 0) == (local.x > 0) &&
                local.z - w.center.z > 0.5f && (!side || std::abs(w.center.z - local.z) < std::abs(side->center.z - local.z)))
                side = &w;
        // The car's frame has x to the right; the angle is the one to the point the
        // weapon has to reach, as seen from the weapon.
        if (side) steer = glm::degrees(std::atan2(local.x - side->center.x, local.z - side->center.z)) / kFullLockDegrees;
    }
    if (std::abs(angle) > 100 && best.distance < kCloseBehind) {
        // Too close to turn onto: back up, swinging the nose round to it.
        reverseLeft = kReverseSeconds;
        reverseSteer = angle > 0 ? -1.0f : 1.0f;
        state = Mode::Reversing;
        Drive(-1, reverseSteer);
        return true;
    }
    // A target that keeps alongside at speed hangs on to the car: a hard stop
    // throws it off in front, ready to be rammed again. One inside a working weapon
    // is left to it.
    if (best.distance < kClingDistance && s.speed > 15 && !InReach(s.reach, local, s.moving)) clingTime += s.dt;
    else clingTime = 0;
    if (clingTime > kClingSeconds) {
        clingTime = 0;
        brakeLeft = kBrakeSeconds;
        state = Mode::Braking;
        Drive(-1, 0);
        return true;
    }
    return false;
}

// The way to the target (or ahead, cruising) blocked by a wall or a prop: head for
// the nearest clear direction beside it, favouring the freer side.
void Autopilot::AvoidObstacles(const Sight& s, const Target& best, float& throttle, float& steer) {
    const Vec3& fwd = s.fwd;
    const Vec3& pos = s.pos;
    const Vec2 f2 = glm::normalize(Vec2(fwd.x, fwd.z) + Vec2(1e-6f, 0));
    const Vec2 want = best.at ? glm::normalize(Vec2(best.at->x - pos.x, best.at->z - pos.z) + Vec2(1e-6f, 0)) : f2;
    const float look = kLookAhead + std::max(0.0f, s.speed) / 3.6f * 0.8f;
    const float reach = best.at ? std::min(look, best.distance) : look;
    const unsigned mask = Obstacles(s.car);
    // The rays see the world as the last physics step left it: what they look for
    // (walls and props) moves by physics, and syncing every object moved since (a
    // whole horde, by its walk) would only bring forward the work of the next step's sync.
    PhysicsSystem& physics = PhysicsSystem::Of(engine);
    // Three rays: the middle and the two front corners of the car.
    auto clear = [&](Vec2 dir) {
        const Vec2 side(dir.y, -dir.x);
        float nearest = reach;
        if (reach <= 0) return nearest;
        const Vec3 along = Vec3(dir.x, 0, dir.y) / glm::length(Vec3(dir.x, 0, dir.y));
        for (float offset : {-kHalfWidth, 0.0f, kHalfWidth}) {
            const Vec3 from(pos.x + side.x * offset, pos.y + 0.6f, pos.z + side.y * offset);
            if (const auto hit = physics.world().Raycast(from, from + along * reach, mask))
                nearest = std::min(nearest, hit->fraction * reach);
        }
        return nearest;
    };
    if (clear(want) >= reach) return;
    auto turned = [&](float degrees) {
        const float r = glm::radians(degrees);
        return Vec2(want.x * std::cos(r) + want.y * std::sin(r), -want.x * std::sin(r) + want.y * std::cos(r));
    };
    Vec2 chosen = want;
    for (float step : {20.0f, 40.0f, 60.0f, 80.0f, 100.0f}) {
        const float right = clear(turned(step)), left = clear(turned(-step));
        if (right >= reach || left >= reach) {
            chosen = turned(right >= left ? step : -step);
            break;
        }
    }
    const float angle = glm::degrees(std::atan2(f2.y * chosen.x - f2.x * chosen.y, f2.x * chosen.x + f2.y * chosen.y));
    state = Mode::Avoiding;
    steer = angle / kFullLockDegrees;
    throttle = std::min(throttle, 0.7f);
}

// Pushing without getting anywhere (against a wall or a prop), or tipping onto a
// side: back out and try again, another way when it keeps happening. True when
// it backs out.
bool Autopilot::Unstick(const Sight& s, float throttle, float steer) {
    const bool tipping = s.tf.up().y < kTipping;
    if ((throttle > 0.4f && std::abs(s.speed) < kStuckSpeed) || tipping) stuckTime += s.dt;
    else stuckTime = 0;
    if (stuckTime <= kStuckSeconds) return false;
    stuckTime = 0;
    BackOut(steer > 0 ? -1.0f : 1.0f, s.now);
    return true;
}

bool Autopilot::InReach(const std::vector<WeaponReach>& reach, Vec3 local, bool moving) {
    for (const WeaponReach& w : reach) {
        if (w.needsSpeed && !moving) continue;
        const Vec3 d = glm::abs(local - w.center) - w.halfSize;
        // Zombies stand on the ground, weapons hang on the car: height is left out.
        if (d.x <= kReachMargin && d.z <= kReachMargin) return true;
    }
    return false;
}

float Autopilot::DistanceToReach(const std::vector<WeaponReach>& reach, Vec3 local) {
    float nearest = glm::length(Vec2(local.x, local.z));
    for (const WeaponReach& w : reach) {
        const Vec3 d = glm::max(glm::abs(local - w.center) - w.halfSize, Vec3(0));
        nearest = std::min(nearest, glm::length(Vec2(d.x, d.z)));
    }
    return nearest;
}

// What the car can run into and is not worth ramming: the layers its own meets,
// without the targets' and the ground's.
unsigned Autopilot::Obstacles(const VehicleController& car) const {
    const Project& project = engine.project();
    unsigned mask = project.CollisionMaskOf(car.gameObject().layer);
    for (const char* name : {"Enemy", "Ground", "Player", "Weapon", "WheelCollider"})
        if (const int layer = project.NameToLayer(name); layer >= 0) mask &= ~(1u << layer);
    return mask;
}

}  // namespace rt
