// The vehicle controller: drives a car on Bullet's raycast vehicle. It sits on the
// vehicle's root object next to its Rigidbody; the wheels are WheelCollider
// components on child objects (each wheel object marks the top of its suspension).
//
// Driving: an engine whose force follows a torque curve over the fraction of top
// speed and stops at the top speed, brakes, reverse below walking pace, steering
// whose angle narrows with speed, a handbrake that locks and loosens the wheels
// marked for it, anti-roll bars between paired wheels, and downforce. Only the
// registered player vehicle, and only while it is controllable with its engine
// running, reads the player's input (Vertical, Horizontal, Handbrake); any other
// vehicle stands on its brakes.
//
// Recovery: a driven vehicle upside down, on its side, or pushed on without
// moving, for recoverAfter seconds, is set back on its wheels where it stands
// (lifted a little, its heading kept, at rest); the player's "Recover" button
// does it at once. Either way at most once per recoverCooldown seconds, so that
// it is a way back onto the wheels and not out of a crowd.
//
// For the game: Spawn a copy of a template, Register/Deregister the player
// vehicle, the active player vehicle, LoadCustomization (the paint colour kept in
// the store under "<vehicle name>_PaintColor"), low-beam headlights (objects shown
// or hidden), the chassis object, and CreateSoundSource for positional sounds that
// remove themselves.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/audio/AudioClip.h"
#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/Handle.h"

namespace rt {

class Rigidbody;
class AudioSource;
class WheelCollider;
struct VehicleRig;

// A positional sound made by VehicleController::CreateSoundSource; the defaults
// make a one-shot that plays at once and removes its object when it has played.
struct SoundSourceDef {
    std::string name;         // of the child object
    std::string clip;         // the clip's name
    float volume = 1;         // 0..1
    float minDistance = 1;    // full volume up to here
    float maxDistance = 500;  // silent from here on
    bool loop = false;
    bool playNow = true;
    bool removeWhenFinished = true;  // a looped sound stays whatever this says
    std::string group;               // of the mix (AudioMix); empty: "effects"
};

class VehicleController : public Behaviour {
    RT_TYPE(VehicleController, Behaviour)
public:
    VehicleController();
    ~VehicleController() override;

    // --- design-time settings
    Ref<GameObject> chassis;           // the body that parts attach to; this object when unset
    float engineAcceleration = 7;      // m/s² at full throttle from standstill on flat ground
    // Engine force by the fraction of top speed: [fraction, factor] points, in order.
    std::vector<Vec2> torqueCurve{{0, 1}, {0.5f, 0.9f}, {0.85f, 0.6f}, {1, 0.3f}};
    float topSpeed = 140;              // km/h
    float reverseSpeed = 30;           // km/h
    float brakeDeceleration = 11;      // m/s²
    float handbrakeDeceleration = 7;   // m/s²
    float handbrakeGrip = 0.45f;       // grip of the handbrake wheels while it is on
    float rollingResistance = 0.5f;    // m/s² while coasting
    float steerAngle = 34;             // degrees, at standstill
    float highSpeedSteerAngle = 9;     // degrees, at top speed
    float steerSpeed = 150;            // degrees per second towards the wanted angle
    float antiRoll = 6;                // per unit of mass and of suspension difference
    float downforce = 0.004f;          // extra grip per (m/s)², per unit of mass
    AudioClip engineSound;             // looped while the engine runs
    float engineVolume = 0.6f;
    float minEnginePitch = 0.7f;
    float maxEnginePitch = 2.1f;
    std::vector<Ref<GameObject>> lowBeamHeadlights;  // shown while the low beams are on
    bool lowBeamHeadlightsOn = false;
    Color paintColor{0.8f, 0.1f, 0.1f, 1};
    // Objects painted with paintColor (the colour field of their renderers).
    std::vector<Ref<GameObject>> paintTargets;
    float recoverAfter = 3;     // seconds stuck before the vehicle is set back on its wheels
    float recoverCooldown = 8;  // seconds of game time from one recovery to the next
    // Registers as the player vehicle, controllable with the engine running, at
    // its start (free-drive and test scenes; the game's scenes spawn and register).
    bool playerOnStart = false;

    // --- the operations the game uses
    // A copy of `original`'s object at the pose, named as the original so that keys
    // made from the name are the same in every scene.
    static VehicleController* Spawn(VehicleController& original, Vec3 position, Quat rotation,
                                    bool registerAsPlayerVehicle, bool isControllable, bool engineRunning);
    static void RegisterPlayerVehicle(VehicleController& vehicle, bool isControllable, bool engineRunning);
    static void DeregisterPlayerVehicle();
    // The vehicle the player drives or looks at (the garage sets it directly).
    static VehicleController* activePlayerVehicle();
    static void SetActivePlayerVehicle(VehicleController* vehicle);

    void LoadCustomization();
    void SetPaintColor(Color color, bool save = true);
    void SetLowBeamHeadlights(bool on);
    GameObject& chassisObject() const;

    // A positional sound as a child object with an AudioSource (see SoundSourceDef).
    static GameObject* CreateSoundSource(GameObject& parent, const SoundSourceDef& def);

    // --- state
    bool canControl() const { return controllable; }
    void SetCanControl(bool on) { controllable = on; }
    bool engineRunning() const { return engineOn; }
    void SetEngineRunning(bool on);
    bool isPlayerVehicle() const;
    float speed() const;         // km/h along the vehicle's forward axis (negative in reverse)
    float throttle() const { return throttleInput; }  // -1..1 as applied
    float steering() const { return steerInput; }
    float engineRpm() const { return rpmFraction; }   // 0..1
    const std::vector<WheelCollider*>& wheels() const;

    // Sets the vehicle back on its wheels now, saying `why` in the log; false (and
    // nothing done) while the last recovery is less than recoverCooldown ago.
    bool Recover(const char* why);
    bool CanRecover() const;
    // Drives from code instead of the player's input (tests, a computer driver);
    // ignored while the vehicle obeys the player.
    void SetInputs(float throttle, float steer, bool handbrake);

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend struct VehicleRig;
    // Before each physics step: the inputs, then the steps below in order.
    void PreStep(float dt);
    void DriveWheels(VehicleRig& r, float dt, float absKmh);
    void HoldChassis(VehicleRig& r);
    void ReportWheels(VehicleRig& r, float dt);
    void UpdateEngineNote(float absKmh, float dt);
    void ReadInputs();
    void UpdateEngineSound();
    void WatchForRecovery();
    bool BuildRig();

    std::unique_ptr<VehicleRig> rig;
    Ref<Rigidbody> body;
    Ref<AudioSource> engineSource;
    bool controllable = false;
    bool engineOn = false;
    float throttleInput = 0;
    float brakeInput = 0;
    float steerInput = 0;
    bool handbrakeInput = false;
    float codeThrottle = 0, codeSteer = 0;
    bool codeHandbrake = false;
    float steerDegrees = 0;  // the wheels' angle now
    float rpmFraction = 0;
    int preStepListener = 0;
    float stuckSeconds = 0;       // upside down, on a side or wedged, so far
    double lastRecovery = -1e9;   // game time of the last recovery
};

void RegisterVehicleTypes();

}  // namespace rt
