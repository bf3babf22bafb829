// [SECTION] The raycast vehicle rig
// [SECTION] Lifecycle
// [SECTION] The game's operations
// [SECTION] Driving each physics step
// [SECTION] Wheels, sound and lights each frame
#include "platform/vehicle/VehicleController.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/runtime/audio/AudioSource.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/input/Input.h"
#include "platform/runtime/physics/PhysicsSystem.h"
#include "platform/runtime/physics/Rigidbody.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/vehicle/SoundLifetime.h"
#include "platform/vehicle/WheelCollider.h"

namespace rt {

// Drives a car on Bullet's raycast vehicle. A physics pre-step listener turns input into throttle,
// brake and steering, hands them to the wheels, lets Bullet move the car, then adds stabilising
// forces and copies the wheel state back. The frame update places the wheel models, rights a
// stranded car and tunes the engine sound from what the last step left behind. One shared
// reference names the player's car, which reads the input axes; another car obeys the values code
// has set. The Bullet rig is built on the first step that needs it and rebuilt when the body or a
// wheel in it changes.
RT_REFLECT(VehicleController) {
    t.Field("chassis", &VehicleController::chassis);
    t.Field("engineAcceleration", &VehicleController::engineAcceleration);
    t.Field("torqueCurve", &VehicleController::torqueCurve);
    t.Field("topSpeed", &VehicleController::topSpeed);
    t.Field("reverseSpeed", &VehicleController::reverseSpeed);
    t.Field("brakeDeceleration", &VehicleController::brakeDeceleration);
    t.Field("handbrakeDeceleration", &VehicleController::handbrakeDeceleration);
    t.Field("handbrakeGrip", &VehicleController::handbrakeGrip);
    t.Field("rollingResistance", &VehicleController::rollingResistance);
    t.Field("steerAngle", &VehicleController::steerAngle);
    t.Field("highSpeedSteerAngle", &VehicleController::highSpeedSteerAngle);
    t.Field("steerSpeed", &VehicleController::steerSpeed);
    t.Field("antiRoll", &VehicleController::antiRoll);
    t.Field("downforce", &VehicleController::downforce);
    t.Field("engineSound", &VehicleController::engineSound);
    t.Field("engineVolume", &VehicleController::engineVolume);
    t.Field("minEnginePitch", &VehicleController::minEnginePitch);
    t.Field("maxEnginePitch", &VehicleController::maxEnginePitch);
    t.Field("lowBeamHeadlights", &VehicleController::lowBeamHeadlights);
    t.Field("lowBeamHeadlightsOn", &VehicleController::lowBeamHeadlightsOn);
    t.Field("paintColor", &VehicleController::paintColor);
    t.Field("paintTargets", &VehicleController::paintTargets);
    t.Field("playerOnStart", &VehicleController::playerOnStart);
    t.Method("SetLowBeamHeadlights", &VehicleController::SetLowBeamHeadlights);
    t.Method("SetEngineRunning", &VehicleController::SetEngineRunning);
    t.Method("LoadCustomization", &VehicleController::LoadCustomization);
}

namespace {

// Shared by the whole program rather than held per engine or scene, so registering a car replaces
// whichever was registered before.
Ref<VehicleController> activeVehicle;

btVector3 Bt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 Glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// Linear between the points; flat beyond the ends.
float CurveAt(const std::vector<Vec2>& curve, float x) {
    // A car without a torque curve pulls with its full acceleration at any speed below its limit.
    if (curve.empty()) return 1;
    // The search below takes the first point at or beyond x, so the points must be in ascending x.
    if (x <= curve.front().x) return curve.front().y;
    for (size_t i = 1; i < curve.size(); ++i)
        if (x <= curve[i].x) {
            const float span = curve[i].x - curve[i - 1].x;
            // With points (0, 1) and (1, 0.4), x = 0.5 gives t = 0.5 and a result of 0.7. Points
            // almost on top of each other would blow up the division, so the later one's value is
            // taken.
            const float t = span > 1e-6f ? (x - curve[i - 1].x) / span : 1;
            return curve[i - 1].y + (curve[i].y - curve[i - 1].y) * t;
        }
    return curve.back().y;
}

// Writes #rrggbbaa, the form LoadCustomization reads back: (1, 0.5, 0, 1) becomes "#ff8000ff".
// Clamping first keeps a channel outside 0 to 1 from spilling past two hex digits.
std::string ColorToText(Color c) {
    auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return fmt::format("#{:02x}{:02x}{:02x}{:02x}", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] The raycast vehicle rig
// ---------------------------------------------------------------------------

// Wheel rays that skip the vehicle itself, triggers, and layers the wheels' layer
// does not meet.
struct WheelRays : public btVehicleRaycaster {
    PhysicsWorld* world = nullptr;
    BodyId self;
    // Replaced on each step by PreStep, before Bullet casts the rays.
    unsigned mask = ~0u;

    // Bullet takes a null return as no ground under the wheel, and any other pointer as contact.
    // The three result fields matter only on a hit.
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        const auto hit = world->Raycast(Glm(from), Glm(to), mask, self);
        if (!hit) return nullptr;
        result.m_hitPointInWorld = Bt(hit->point);
        result.m_hitNormalInWorld = Bt(hit->normal);
        // The share of the ray travelled before the hit; Bullet works out the spring's present
        // length from it.
        result.m_distFraction = hit->fraction;
        return world->BulletBody(hit->body);
    }
};

// What belongs to one Bullet vehicle and is thrown away with it. The vehicle keeps a pointer to
// the rays, so they are declared before it and thus destroyed after it.
struct VehicleRig {
    WheelRays rays;
    btRaycastVehicle::btVehicleTuning tuning;
    std::unique_ptr<btRaycastVehicle> vehicle;
    // Compared with the Rigidbody's current Bullet body on each step, to notice that the body was
    // replaced.
    btRigidBody* chassis = nullptr;
    // Same order as the raw pointers below and as Bullet's wheel indices. These references can
    // tell that a wheel is gone, so PreStep checks them before it uses the pointers.
    std::vector<Ref<WheelCollider>> wheelRefs;
    std::vector<WheelCollider*> wheels;
    std::vector<std::pair<int, int>> antiRollPairs;  // left, right
    float mass = 1;
};

// The old rig goes first, so a failed build leaves none, and the users of the rig must cope with
// null. The new one is stored once it is complete.
bool VehicleController::BuildRig() {
    rig.reset();
    Rigidbody* rb = body.Get();
    PhysicsSystem* physics = engine().GetSystem<PhysicsSystem>();
    if (!rb || !physics) return false;
    btRigidBody* chassisBody = physics->world().BulletBody(rb->bodyId());
    if (!chassisBody) return false;

    auto r = std::make_unique<VehicleRig>();
    r->chassis = chassisBody;
    // Forces and brake impulses are scaled by the mass; the floor of 1 keeps them from vanishing
    // on a body with next to none.
    r->mass = std::max(rb->mass(), 1.0f);
    r->rays.world = &physics->world();
    r->rays.self = rb->bodyId();
    // Bullet keeps the address of the rays. The rig therefore lives on the heap, where moving its
    // owning pointer at the end leaves that address valid.
    r->vehicle = std::make_unique<btRaycastVehicle>(r->tuning, chassisBody, &r->rays);
    r->vehicle->setCoordinateSystem(0, 1, 2);  // right x, up y, forward z

    const Vec3 bodyPos = transform().position();
    const Quat toBody = glm::inverse(transform().rotation());
    const Vec3 com = rb->centerOfMass();
    for (WheelCollider* w : gameObject().GetComponentsInChildren<WheelCollider>()) {
        if (!w->enabled()) continue;
        // Bullet measures wheels from the centre of mass, not from the object's origin. A wheel
        // 1.4 ahead of the origin on a car whose centre of mass is 0.2 ahead gets z = 1.2, and its
        // sign decides whether it counts as a front wheel.
        const Vec3 local = toBody * (w->transform().position() - bodyPos) - com;
        const bool front = local.z > 0;
        // The ray points down and the axle to the left. Both floors guard divisions: Extension
        // divides by the rest length, and Bullet divides by the radius to turn the wheel.
        btWheelInfo& info = r->vehicle->addWheel(Bt(local), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                                 std::max(0.01f, w->suspensionDistance), std::max(0.05f, w->radius),
                                                 r->tuning, front);
        info.m_suspensionStiffness = w->suspensionStiffness;
        info.m_wheelsDampingCompression = w->dampingCompression;
        info.m_wheelsDampingRelaxation = w->dampingRelaxation;
        info.m_frictionSlip = w->frictionSlip;
        info.m_maxSuspensionForce = w->maxSuspensionForce;
        // Bullet wants this in centimetres: 0.3 becomes 30. Travel equal to the rest length lets
        // the spring be pressed in completely.
        info.m_maxSuspensionTravelCm = std::max(0.01f, w->suspensionDistance) * 100;
        info.m_rollInfluence = w->rollInfluence;
        r->wheelRefs.emplace_back(w);
        r->wheels.push_back(w);
    }
    // Anti-roll bars join wheels at the same distance along the car on either side.
    const int n = int(r->wheels.size());
    // Both orders of two wheels are tried, but the test on the signs of x accepts just the one
    // with the left wheel first, so a pair is entered once. Wheels on the centre line join no
    // pair.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const btVector3& a = r->vehicle->getWheelInfo(i).m_chassisConnectionPointCS;
            const btVector3& b = r->vehicle->getWheelInfo(j).m_chassisConnectionPointCS;
            if (a.x() < 0 && b.x() > 0 && std::abs(a.z() - b.z()) < 0.3f) r->antiRollPairs.emplace_back(i, j);
        }
    rig = std::move(r);
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] Lifecycle
// ---------------------------------------------------------------------------

VehicleController::VehicleController() = default;
// Defined here, where VehicleRig is a complete type, so that the rig can be deleted.
VehicleController::~VehicleController() = default;

void VehicleController::Awake() {
    body = GetComponent<Rigidbody>();
    if (!body) log::Error("Vehicle \"{}\" has no Rigidbody: it cannot drive", gameObject().name);
    // Brings the light objects into line with the stored flag before the car is used.
    SetLowBeamHeadlights(lowBeamHeadlightsOn);
}

void VehicleController::OnEnable() {
    PhysicsSystem& physics = PhysicsSystem::Of(engine());
    // The listener captures this object, so OnDisable must remove it by the number kept here.
    preStepListener = physics.AddPreStepListener([this](float dt) { PreStep(dt); });
    // Bullet does not move a sleeping body, so a car that had dozed off while parked would not
    // answer the throttle.
    if (Rigidbody* rb = body.Get()) rb->SetNeverSleep(true);
}

void VehicleController::Start() {
    // Comes before the sound is made, because registering switches the engine on and playNow below
    // reads that flag.
    if (playerOnStart) RegisterPlayerVehicle(*this, true, true);
    if (engineSound) {
        GameObject* sound = CreateSoundSource(gameObject(), {.name = "EngineSound",
                                                             .clip = engineSound.name(),
                                                             .volume = engineVolume,
                                                             .minDistance = 4,
                                                             .maxDistance = 80,
                                                             .loop = true,
                                                             .playNow = engineOn,
                                                             .removeWhenFinished = false,
                                                             .group = "engine"});
        engineSource = sound->GetComponent<AudioSource>();
    }
}

void VehicleController::OnDisable() {
    // Unlike OnEnable, this copes with a physics system that is not there.
    if (PhysicsSystem* physics = engine().GetSystem<PhysicsSystem>()) physics->RemovePreStepListener(preStepListener);
    preStepListener = 0;
    // The rig points at the Bullet body, which may be replaced while the car is disabled; the
    // first step after enabling builds a new one.
    rig.reset();
}

void VehicleController::OnDestroy() {
    // Another car may have been registered since, and must stay so when this one goes.
    if (activeVehicle == this) activeVehicle = nullptr;
}

// ---------------------------------------------------------------------------
// [SECTION] The game's operations
// ---------------------------------------------------------------------------

VehicleController* VehicleController::Spawn(VehicleController& original, Vec3 position, Quat rotation,
                                            bool registerAsPlayerVehicle, bool isControllable, bool engineRunning) {
    // The copy wakes under the original's name: components on it read stored keys
    // made from the name as soon as they are enabled (a loadout's weapon wear).
    // A template is copied inactive, renamed, then activated.
    GameObject& from = original.gameObject();
    // An original that is no template, or is already inactive, skips the detour; its copy is still
    // renamed, but its active state is left as Instantiate made it.
    const bool wakeLater = from.IsTemplate() && from.activeSelf();
    if (wakeLater) from.SetActive(false);
    VehicleController* copy = original.Instantiate(original, position, rotation);
    // Restored before the null check, so that a failed copy does not leave the template switched
    // off.
    if (wakeLater) from.SetActive(true);
    if (!copy) return nullptr;
    copy->gameObject().name = from.name;
    if (wakeLater) copy->gameObject().SetActive(true);
    copy->SetEngineRunning(engineRunning);
    copy->controllable = isControllable;
    // Besides repeating the two flags, this takes control away from the previous player car.
    if (registerAsPlayerVehicle) RegisterPlayerVehicle(*copy, isControllable, engineRunning);
    return copy;
}

void VehicleController::RegisterPlayerVehicle(VehicleController& vehicle, bool isControllable, bool engineRunning) {
    // The old car keeps its engine state but is no longer driven, so ReadInputs puts it on its
    // brakes.
    if (VehicleController* old = activeVehicle.Get(); old && old != &vehicle) old->controllable = false;
    activeVehicle = &vehicle;
    vehicle.controllable = isControllable;
    vehicle.SetEngineRunning(engineRunning);
}

void VehicleController::DeregisterPlayerVehicle() {
    if (VehicleController* v = activeVehicle.Get()) v->controllable = false;
    activeVehicle = nullptr;
}

VehicleController* VehicleController::activePlayerVehicle() { return activeVehicle.Get(); }
// Moves the reference and nothing else: control and engine stay as they are on both cars, unlike
// with RegisterPlayerVehicle.
void VehicleController::SetActivePlayerVehicle(VehicleController* vehicle) { activeVehicle = vehicle; }
bool VehicleController::isPlayerVehicle() const { return activeVehicle == this; }

void VehicleController::LoadCustomization() {
    // The key comes from the object's name, so cars with the same name share their paint, and
    // renaming a car loses touch with its stored colour.
    const std::string key = gameObject().name + "_PaintColor";
    if (!Prefs::HasKey(engine(), key)) {
        // Nothing stored: the car's own colour is applied to the targets but not saved, so the key
        // stays absent.
        SetPaintColor(paintColor, false);
        return;
    }
    Color c = paintColor;
    ReadContext ctx;
    ctx.mode = ReadContext::Mode::Lenient;
    ctx.source = "the stored " + key;
    // The colour is not saved again, having just come from the store. When it cannot be read, the
    // targets are left as they are.
    if (FieldCodec<Color>::Read(c, Json(Prefs::GetString(engine(), key)), ctx)) SetPaintColor(c, false);
    else log::Warning("The stored paint colour \"{}\" of {} is not a colour; keeping the template's",
                      Prefs::GetString(engine(), key), gameObject().name);
}

void VehicleController::SetPaintColor(Color color, bool save) {
    paintColor = color;
    // Renderers keep their material colour in a field named "color".
    for (const Ref<GameObject>& target : paintTargets) {
        GameObject* o = target.Get();
        if (!o) continue;
        for (const auto& comp : o->components()) {
            const FieldInfo* f = comp->Type().FindField("color");
            // The kind is checked before the cast below, which would otherwise write a colour over
            // a field of some other type that happens to have this name.
            if (f && f->kind == FieldKind::Color) {
                *static_cast<Color*>(f->address(comp.get())) = color;
                // The write went straight to the field's memory, so the component has to be told
                // before it can act on it.
                comp->OnFieldsWritten();
            }
        }
    }
    if (save) Prefs::SetString(engine(), gameObject().name + "_PaintColor", ColorToText(color));
}

void VehicleController::SetLowBeamHeadlights(bool on) {
    lowBeamHeadlightsOn = on;
    for (const Ref<GameObject>& light : lowBeamHeadlights)
        if (GameObject* o = light.Get()) o->SetActive(on);
}

GameObject& VehicleController::chassisObject() const {
    GameObject* c = chassis.Get();
    return c ? *c : gameObject();
}

// Sets the flag alone. The brakes follow at the next physics step through ReadInputs, and the
// sound at the next frame through UpdateEngineSound.
void VehicleController::SetEngineRunning(bool on) { engineOn = on; }

GameObject* VehicleController::CreateSoundSource(GameObject& parent, const SoundSourceDef& def) {
    GameObject* o = parent.engine().CreateObject(def.name, parent.scene());
    o->transform().SetParent(&parent.transform(), false);
    auto* source = o->AddComponent<AudioSource>();
    // Whether it plays at once is left to playNow.
    source->playOnAwake = false;
    source->clip = AudioClip(def.clip);
    source->volume = std::clamp(def.volume, 0.0f, 1.0f);
    source->loop = def.loop;
    source->spatialBlend = 1;
    source->minDistance = def.minDistance;
    source->maxDistance = def.maxDistance;
    source->group = def.group;
    if (def.playNow) source->Play();
    // A loop has no end to wait for, so it gets no remover. With an audio system running,
    // SoundLifetime also removes a source that has not been started, so a sound meant to start
    // later needs removeWhenFinished off, as the engine sound has.
    if (def.removeWhenFinished && !def.loop) o->AddComponent<SoundLifetime>();
    return o;
}

// Signed km/h along the car's nose: 10 units a second forward gives 36, backing gives a negative
// value, and a purely sideways slide gives 0.
float VehicleController::speed() const {
    const Rigidbody* rb = body.Get();
    if (!rb) return 0;
    return glm::dot(rb->velocity(), transform().forward()) * 3.6f;
}

// The reference points into the current rig, which a physics step or disabling may replace or
// drop, so callers should fetch it afresh instead of keeping it. Without a rig it refers to a
// shared empty list.
const std::vector<WheelCollider*>& VehicleController::wheels() const {
    static const std::vector<WheelCollider*> none;
    return rig ? rig->wheels : none;
}

// The values stay in force until the next call, and count while the car is controllable, has its
// engine on and is not the player's.
void VehicleController::SetInputs(float throttle, float steer, bool handbrake) {
    codeThrottle = std::clamp(throttle, -1.0f, 1.0f);
    codeSteer = std::clamp(steer, -1.0f, 1.0f);
    codeHandbrake = handbrake;
}

// ---------------------------------------------------------------------------
// [SECTION] Driving each physics step
// ---------------------------------------------------------------------------

void VehicleController::ReadInputs() {
    // Losing either one parks the car, whoever was driving it.
    const bool driven = controllable && engineOn;
    float v = 0, h = 0;
    bool hb = false;
    if (driven && isPlayerVehicle()) {
        v = Input::GetAxis(engine(), "Vertical");
        h = Input::GetAxis(engine(), "Horizontal");
        hb = Input::GetButton(engine(), "Handbrake");
    } else if (driven) {
        v = codeThrottle;
        h = codeSteer;
        hb = codeHandbrake;
    }
    // Stored before the early return below: for an undriven car it is 0, so the wheels swing back
    // to straight.
    steerInput = h;
    handbrakeInput = hb;
    if (!driven) {
        // Parked, waiting for the start, or handed back: it stands on its brakes.
        throttleInput = 0;
        brakeInput = 1;
        return;
    }
    // Pulling back brakes while rolling forward and reverses once nearly stopped,
    // and the other way round.
    const float kmh = speed();
    throttleInput = 0;
    brakeInput = 0;
    if (v > 0) {
        // Full throttle at -10 km/h brakes fully; at -2 km/h it already drives forward. The 3 km/h
        // margin spares the car a complete stop before it changes direction.
        if (kmh < -3) brakeInput = v;
        else throttleInput = v;
    } else if (v < 0) {
        // The brake is a positive amount while reverse throttle stays negative: -0.5 at 20 km/h
        // brakes by 0.5, and at 2 km/h it drives backwards at half throttle.
        if (kmh > 3) brakeInput = -v;
        else throttleInput = v;
    }
}

void VehicleController::PreStep(float dt) {
    Rigidbody* rb = body.Get();
    PhysicsSystem* physics = engine().GetSystem<PhysicsSystem>();
    if (!rb || !physics) return;
    btRigidBody* chassisBody = physics->world().BulletBody(rb->bodyId());
    // A rig is out of date when the Rigidbody has another Bullet body, or when one of its wheels
    // has been destroyed or disabled.
    bool stale = !rig || rig->chassis != chassisBody;
    if (rig)
        for (const Ref<WheelCollider>& w : rig->wheelRefs) stale = stale || !w || !w->isActiveAndEnabled();
    if (stale && !BuildRig()) return;
    VehicleRig& r = *rig;
    // Read again on each step, so a change of mass takes effect without a rebuild.
    r.mass = std::max(rb->mass(), 1.0f);
    const int n = int(r.wheels.size());
    // The first wheel is read just below, and DriveWheels divides by the count.
    if (n == 0) return;

    // The wheels' layer decides what their rays can land on.
    const int layer = std::clamp(r.wheels[0]->gameObject().layer, 0, 31);
    // The first wheel's layer stands for the whole car.
    r.rays.mask = engine().project().CollisionMaskOf(layer);

    ReadInputs();
    const float kmh = speed();
    const float absKmh = std::abs(kmh);

    // Steering narrows with speed and turns at steerSpeed.
    const float reach = math::Lerp(steerAngle, highSpeedSteerAngle, absKmh / std::max(1.0f, topSpeed));
    // With 30 degrees at rest and 10 at top speed, half the top speed allows 20. At a steerSpeed
    // of 100 and a step of 0.02 s the wheels turn 2 degrees per step towards that.
    steerDegrees = math::MoveTowards(steerDegrees, steerInput * reach, steerSpeed * dt);

    DriveWheels(r, dt, absKmh);
    // Bullet casts the rays here and turns the values just set into impulses. HoldChassis and
    // ReportWheels must come after it, or they would work with the previous step's contacts.
    r.vehicle->updateVehicle(dt);
    HoldChassis(r);
    ReportWheels(r, dt);
    UpdateEngineNote(absKmh, dt);
}

namespace {
// How far a wheel's spring is out, as a share of its rest length (1 off the ground).
float Extension(const btRaycastVehicle& vehicle, int i) {
    const btWheelInfo& info = vehicle.getWheelInfo(i);
    // A spring with a rest length of 0.3 pressed to 0.12 gives 0.4.
    return info.m_raycastInfo.m_isInContact ? info.m_raycastInfo.m_suspensionLength / info.getSuspensionRestLength()
                                            : 1.0f;
}
}  // namespace

// Engine force from the torque curve (none at the top speed) to the powered
// wheels, the brakes, the handbrake's grip and the steering.
void VehicleController::DriveWheels(VehicleRig& r, float dt, float absKmh) {
    const int n = int(r.wheels.size());
    const float limit = throttleInput >= 0 ? topSpeed : reverseSpeed;
    float engineForce = 0;
    // Past the limit the engine stops pushing but does not brake. A mass of 1200, an acceleration
    // of 8, a curve value of 0.5 and full throttle give 4800, or 2400 for each of two powered
    // wheels. Reverse throttle makes the force negative.
    if (throttleInput != 0 && absKmh < limit)
        engineForce = r.mass * engineAcceleration * CurveAt(torqueCurve, absKmh / std::max(1.0f, topSpeed)) *
                      throttleInput;
    int powered = 0, handbraked = 0;
    for (WheelCollider* w : r.wheels) {
        powered += w->powered;
        handbraked += w->handbrake;
    }
    // Bullet's brake is an impulse per step, hence the dt: 1200 * 10 * 0.02 shared by 4 wheels is
    // 60 each at full brake.
    const float brakeImpulse = r.mass * brakeDeceleration * dt / float(n) * brakeInput;
    // Rolling resistance acts once the throttle is released, and so also on a parked car.
    const float coastImpulse = throttleInput == 0 ? r.mass * rollingResistance * dt / float(n) : 0;
    // Shared among the handbrake wheels alone; the count is tested first, so a car without such
    // wheels causes no division by zero.
    const float handbrakeImpulse =
        handbraked > 0 && handbrakeInput ? r.mass * handbrakeDeceleration * dt / float(handbraked) : 0;
    for (int i = 0; i < n; ++i) {
        WheelCollider& w = *r.wheels[size_t(i)];
        btWheelInfo& info = r.vehicle->getWheelInfo(i);
        const bool locked = w.handbrake && handbrakeInput;
        // Bullet disregards the brake on a wheel that has engine force, so a braking or locked
        // wheel must get none.
        const bool pushing = w.powered && powered > 0 && !locked && brakeInput == 0;
        r.vehicle->applyEngineForce(pushing ? engineForce / float(powered) : 0, i);
        r.vehicle->setBrake(brakeImpulse + coastImpulse + (locked ? handbrakeImpulse : 0), i);
        // With x to the right, Bullet's positive angle turns the wheel to the right.
        r.vehicle->setSteeringValue(w.steering ? glm::radians(steerDegrees) : 0, i);
        // Worked out from the wheel's own value each time, so the grip returns when the handbrake
        // is released instead of shrinking step by step.
        info.m_frictionSlip = w.frictionSlip * (locked ? handbrakeGrip : 1);
        // Copied on each step so that changes made while driving count; the damping and travel set
        // in BuildRig wait for a rebuild.
        info.m_suspensionStiffness = w.suspensionStiffness;
    }
}

// Anti-roll (the more extended side is pulled down, the other pushed up) and
// downforce while on the ground.
void VehicleController::HoldChassis(VehicleRig& r) {
    const btTransform& frame = r.chassis->getCenterOfMassTransform();
    const btVector3 up = frame.getBasis().getColumn(1);
    for (auto [left, right] : r.antiRollPairs) {
        // Left out at 0.9 and right at 0.5 give 0.4 * antiRoll * mass: the left side is pulled
        // down and the right pushed up. Leaning the other way flips the sign and both directions.
        const float force = (Extension(*r.vehicle, left) - Extension(*r.vehicle, right)) * antiRoll * r.mass;
        const btWheelInfo& l = r.vehicle->getWheelInfo(left);
        const btWheelInfo& rr = r.vehicle->getWheelInfo(right);
        // A wheel in the air has no ground to work against, so its side gets no force, though its
        // full extension still counts in the difference.
        if (l.m_raycastInfo.m_isInContact)
            r.chassis->applyForce(-up * force, l.m_raycastInfo.m_hardPointWS - r.chassis->getCenterOfMassPosition());
        if (rr.m_raycastInfo.m_isInContact)
            r.chassis->applyForce(up * force, rr.m_raycastInfo.m_hardPointWS - r.chassis->getCenterOfMassPosition());
    }
    int grounded = 0;
    for (int i = 0; i < int(r.wheels.size()); ++i) grounded += r.vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact;
    if (grounded > 0) {
        const btScalar v = r.chassis->getLinearVelocity().length();
        // Grows with the square of the speed and acts along the car's own down axis, so it presses
        // the car onto a slope too. At 20 units a second a downforce of 0.01 adds an acceleration
        // of 4, whatever the mass.
        r.chassis->applyCentralForce(-up * (r.mass * downforce * v * v));
    }
}

// What the wheels report.
void VehicleController::ReportWheels(VehicleRig& r, float dt) {
    for (int i = 0; i < int(r.wheels.size()); ++i) {
        WheelCollider& w = *r.wheels[size_t(i)];
        const btWheelInfo& info = r.vehicle->getWheelInfo(i);
        w.grounded = info.m_raycastInfo.m_isInContact;
        // Radians turned in this step, made into turns per minute: 0.2 in 0.02 s is 10 a second,
        // about 95 rpm.
        w.wheelRpm = dt > 0 ? info.m_deltaRotation / dt * 60 / (2 * std::numbers::pi_v<float>) : 0;
        w.steerDegrees = w.steering ? steerDegrees : 0;
        w.suspensionCompression = w.grounded ? 1 - Extension(*r.vehicle, i) : 0;
        // A point on the ground only while grounded is set.
        w.contact = Glm(info.m_raycastInfo.m_contactPointWS);
    }
}

// A pretend gearbox for the engine note: five gears over the top speed.
void VehicleController::UpdateEngineNote(float absKmh, float dt) {
    const float fraction = std::clamp(absKmh / std::max(1.0f, topSpeed), 0.0f, 1.0f);
    // Capped so that the top speed is the end of the fifth gear, with inGear at 1, and not the
    // start of a sixth.
    const float gear = std::min(4.0f, std::floor(fraction * 5));
    const float inGear = fraction * 5 - gear;
    // At half the top speed, 2.5 gears give inGear 0.5 and a target of 0.625. Near standstill the
    // first term lets the engine rev on the throttle, up to 0.55, while idling rests at 0.25.
    const float target = engineOn ? std::max(0.15f + 0.4f * std::abs(throttleInput) * (fraction < 0.02f),
                                             0.25f + 0.75f * inGear)
                                  : 0;
    // At 3 a second the full range takes a third of a second, so the note glides down on a gear
    // change instead of jumping.
    rpmFraction = math::MoveTowards(rpmFraction, target, 3 * dt);
}

// ---------------------------------------------------------------------------
// [SECTION] Wheels, sound and lights each frame
// ---------------------------------------------------------------------------

void VehicleController::Update() {
    if (rig) {
        for (int i = 0; i < int(rig->wheels.size()); ++i) {
            GameObject* model = rig->wheels[size_t(i)]->model.Get();
            if (!model) continue;
            // True asks for the chassis pose from its motion state, if it has one, rather than
            // from the last physics step, which keeps the wheels in place on a smoothly drawn
            // body.
            rig->vehicle->updateWheelTransform(i, true);
            const btTransform& t = rig->vehicle->getWheelTransformWS(i);
            const btQuaternion q = t.getRotation();
            // Quat takes w first.
            model->transform().SetPositionAndRotation(Glm(t.getOrigin()), Quat(q.w(), q.x(), q.y(), q.z()));
        }
    }
    WatchForRecovery();
    UpdateEngineSound();
}

// ---------------------------------------------------------------------------
// [SECTION] Recovery
// ---------------------------------------------------------------------------

namespace {
// A cosine of 0.5 is a tilt of 60 degrees.
constexpr float kOnItsSide = 0.5f;    // the up axis this low (cosine): on its side
constexpr float kUpsideDown = -0.3f;  // and this low: upside down
constexpr float kWedgedSpeed = 2;     // km/h: pushing on slower than this is wedged
constexpr float kPushing = 0.3f;      // throttle that counts as pushing on
constexpr float kLift = 1.2f;         // units the vehicle is set down above where it was
}  // namespace

void VehicleController::WatchForRecovery() {
    // A car nobody may drive is left as it lies, and time spent that way does not count towards a
    // recovery.
    if (!controllable || !engineOn) {
        stuckSeconds = 0;
        return;
    }
    // During the cooldown Recover refuses and returns false, and the watch carries on below.
    if (isPlayerVehicle() && Input::GetButtonDown(engine(), "Recover") && Recover("asked for")) return;
    const float up = transform().up().y;
    // Upside down is tested first, since such a car would pass the test for lying on its side as
    // well.
    const char* why = up < kUpsideDown ? "upside down"
                      : up < kOnItsSide ? "on its side"
                      : std::abs(throttleInput) > kPushing && std::abs(speed()) < kWedgedSpeed ? "wedged"
                                                                                                : nullptr;
    // The time runs on when one reason gives way to another, but a single frame without a reason
    // sets it back to zero.
    stuckSeconds = why ? stuckSeconds + engine().time().delta() : 0;
    // If the cooldown refuses, the time is kept, so this tries again each frame while the reason
    // lasts.
    if (why && stuckSeconds >= recoverAfter) Recover(why);
}

bool VehicleController::CanRecover() const { return engine().time().now() - lastRecovery >= recoverCooldown; }

bool VehicleController::Recover(const char* why) {
    if (!CanRecover()) return false;
    lastRecovery = engine().time().now();
    stuckSeconds = 0;
    Transform& tf = transform();
    // The heading on the ground; straight up or down, the roof's way round.
    Vec3 ahead = tf.forward();
    ahead.y = 0;
    // A car standing on its nose or tail has almost no forward direction on the ground, but its up
    // axis then lies nearly flat and can stand in.
    if (glm::length(ahead) < 0.1f) ahead = Vec3(tf.up().x, 0, tf.up().z);
    // Normalising a zero vector would give no usable heading, so world forward is the last resort.
    if (glm::length(ahead) < 1e-3f) ahead = Vec3(0, 0, 1);
    ahead = glm::normalize(ahead);
    const Quat heading = math::LookRotation(ahead);
    // Pitch and roll are dropped and the heading kept: forward (0.6, -0.8, 0) becomes (1, 0, 0).
    // The lift gives the wheels room above the ground.
    tf.SetPositionAndRotation(tf.position() + Vec3(0, kLift, 0), heading);
    if (Rigidbody* rb = body.Get()) {
        // Otherwise the old fall or spin would carry on from the new pose and could tip the car
        // again.
        rb->SetVelocity(Vec3(0));
        rb->SetAngularVelocity(Vec3(0));
    }
    log::Info("Vehicle recovered: {} set back on its wheels ({})", gameObject().name, why);
    return true;
}

void VehicleController::UpdateEngineSound() {
    AudioSource* s = engineSource.Get();
    if (!s) return;
    // The player's own engine is heard at a steady level wherever the camera (and
    // with it the listener) trails behind; other vehicles' engines are placed.
    s->spatialBlend = isPlayerVehicle() ? 0.0f : 1.0f;
    // For a pitch range of 0.8 to 2, an idling engine at 0.25 sounds at 1.1.
    s->pitch = math::Lerp(minEnginePitch, maxEnginePitch, rpmFraction);
    s->volume = engineVolume * (0.6f + 0.4f * std::abs(throttleInput));
    // The loop is matched to the engine flag here, so SetEngineRunning needs no access to the
    // sound.
    if (engineOn && !s->isPlaying()) s->Play();
    else if (!engineOn && s->isPlaying()) s->Stop();
}

}  // namespace rt
