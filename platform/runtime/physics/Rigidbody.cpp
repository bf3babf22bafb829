/*
 * Keeps a body's settings in a definition that exists whether or not the body is in the physics
 * world, and passes changes on while it is there. Setters for lasting settings write the
 * definition first, then ask WorldIfPlaced for the world, which may place a waiting body on the
 * spot. Pose and motion are read from the world when the body is placed, otherwise from the
 * transform or the definition. Forces act on a placed body and are not stored for later. The axis
 * codec and the reflected fields give the same settings a serialized form.
 */
#include "platform/runtime/physics/Rigidbody.h"

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/physics/PhysicsSystem.h"

namespace rt {

bool FieldCodec<AxisSet>::Read(AxisSet& v, const Json& j, ReadContext& ctx) {
    if (j.is_number_unsigned() && j.get<unsigned>() <= AllAxes) {
        v.bits = j.get<unsigned>();
        return true;
    }
    if (!j.is_string()) {
        ctx.Problem("expected axes such as \"xz\", found " + detail::JsonTypeName(j));
        return false;
    }
    // Bits gather in a local so that a bad letter leaves v unchanged. Letters may come in either
    // case and order, and repeats do no harm: "zxx" gives AxisX | AxisZ.
    unsigned bits = 0;
    for (char c : j.get<std::string>()) {
        if (c == 'x' || c == 'X') bits |= AxisX;
        else if (c == 'y' || c == 'Y') bits |= AxisY;
        else if (c == 'z' || c == 'Z') bits |= AxisZ;
        else {
            ctx.Problem("unknown axis '" + std::string(1, c) + "' in " + j.dump() + " (use x, y and z)");
            return false;
        }
    }
    v.bits = bits;
    return true;
}

// The order is fixed, so a set read from "zx" is written back as "xz".
Json FieldCodec<AxisSet>::Write(const AxisSet& v) {
    std::string s;
    if (v.bits & AxisX) s += 'x';
    if (v.bits & AxisY) s += 'y';
    if (v.bits & AxisZ) s += 'z';
    return s;
}

// The fields bind to members, not to the setters. isKinematic has its own flag, which Describe
// turns into the definition's kind.
RT_REFLECT(Rigidbody) {
    t.Field("mass", &Rigidbody::def, &BodyDef::mass);
    t.Field("drag", &Rigidbody::def, &BodyDef::drag);
    t.Field("angularDrag", &Rigidbody::def, &BodyDef::angularDrag);
    t.Field("useGravity", &Rigidbody::def, &BodyDef::useGravity);
    t.Field("isKinematic", &Rigidbody::kinematic);
    t.Field("freezePosition", &Rigidbody::def, &BodyDef::freezePosition);
    t.Field("freezeRotation", &Rigidbody::def, &BodyDef::freezeRotation);
    t.Field("centerOfMass", &Rigidbody::def, &BodyDef::centerOfMass);
    t.Method("Sleep", &Rigidbody::Sleep);
    t.Method("WakeUp", &Rigidbody::WakeUp);
}

void Rigidbody::OnEnable() { PhysicsSystem::Of(engine()).Add(*this); }

// Accepts a null system, so disabling also works when the engine has no physics system.
void Rigidbody::OnDisable() {
    if (PhysicsSystem* s = engine().GetSystem<PhysicsSystem>()) s->Remove(*this);
}

// Works on a copy: kind and owner are filled in afresh on each call, and def keeps its own values.
BodyDef Rigidbody::Describe() const {
    BodyDef d = def;
    d.kind = kinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
    d.owner = const_cast<Rigidbody*>(this);
    return d;
}

// The world holding this body, after placing it when it waits; null while the
// body is not in the world (its object inactive, the component disabled).
PhysicsWorld* Rigidbody::WorldIfPlaced() const {
    PhysicsSystem* s = engine().GetSystem<PhysicsSystem>();
    if (!s) return nullptr;
    // Sync comes before the handle test because a waiting body may only become valid there. Even a
    // const getter such as velocity() can therefore trigger a Sync.
    if (waiting) s->Sync();
    if (!s->world().IsValid(body)) return nullptr;
    return &s->world();
}

void Rigidbody::SetMass(float m) {
    // Stored before WorldIfPlaced, so a waiting body placed by that call is already described with
    // the new mass.
    def.mass = m;
    if (PhysicsWorld* w = WorldIfPlaced()) w->SetMass(body, m);
}
void Rigidbody::SetDrag(float d) {
    def.drag = d;
    // The world takes both drags together, so the unchanged one is passed again from def.
    if (PhysicsWorld* w = WorldIfPlaced()) w->SetDrag(body, def.drag, def.angularDrag);
}
void Rigidbody::SetAngularDrag(float d) {
    def.angularDrag = d;
    if (PhysicsWorld* w = WorldIfPlaced()) w->SetDrag(body, def.drag, def.angularDrag);
}
void Rigidbody::SetUseGravity(bool on) {
    def.useGravity = on;
    if (PhysicsWorld* w = WorldIfPlaced()) w->SetUseGravity(body, on);
}
void Rigidbody::SetIsKinematic(bool on) {
    if (kinematic == on) return;
    kinematic = on;
    if (PhysicsWorld* w = WorldIfPlaced()) {
        // The body starts from where its object is now.
        w->Teleport(body, transform().position(), transform().rotation());
        w->SetKind(body, on ? BodyKind::Kinematic : BodyKind::Dynamic);
    }
}
void Rigidbody::SetFreezePosition(unsigned axes) {
    // Bits outside the three axes are dropped.
    def.freezePosition.bits = axes & AllAxes;
    if (PhysicsWorld* w = WorldIfPlaced()) w->SetFreeze(body, freezePosition(), freezeRotation());
}
void Rigidbody::SetFreezeRotation(unsigned axes) {
    def.freezeRotation.bits = axes & AllAxes;
    if (PhysicsWorld* w = WorldIfPlaced()) w->SetFreeze(body, freezePosition(), freezeRotation());
}
void Rigidbody::SetCenterOfMass(Vec3 local) {
    def.centerOfMass = local;
    if (PhysicsWorld* w = WorldIfPlaced()) w->SetCenterOfMass(body, local);
}
Vec3 Rigidbody::worldCenterOfMass() const {
    if (PhysicsWorld* w = WorldIfPlaced()) return w->WorldCenterOfMass(body);
    return transform().TransformPoint(def.centerOfMass);
}

Vec3 Rigidbody::velocity() const {
    if (PhysicsWorld* w = WorldIfPlaced()) return w->Velocity(body);
    return def.velocity;
}
void Rigidbody::SetVelocity(Vec3 v) {
    // Goes to one place only: a placed body's velocity leaves def.velocity as it was.
    if (PhysicsWorld* w = WorldIfPlaced()) w->SetVelocity(body, v);
    else def.velocity = v;
}
Vec3 Rigidbody::angularVelocity() const {
    if (PhysicsWorld* w = WorldIfPlaced()) return w->AngularVelocity(body);
    return def.angularVelocity;
}
void Rigidbody::SetAngularVelocity(Vec3 v) {
    if (PhysicsWorld* w = WorldIfPlaced()) w->SetAngularVelocity(body, v);
    else def.angularVelocity = v;
}
Vec3 Rigidbody::GetPointVelocity(Vec3 worldPoint) const {
    if (PhysicsWorld* w = WorldIfPlaced()) return w->PointVelocity(body, worldPoint);
    // Outside the world the point and any spin are ignored.
    return def.velocity;
}
Vec3 Rigidbody::position() const {
    if (PhysicsWorld* w = WorldIfPlaced()) return w->Position(body);
    return transform().position();
}
Quat Rigidbody::rotation() const {
    if (PhysicsWorld* w = WorldIfPlaced()) return w->Rotation(body);
    return transform().rotation();
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    if (PhysicsWorld* w = WorldIfPlaced()) w->AddForce(body, force, mode);
}
void Rigidbody::AddRelativeForce(Vec3 localForce, ForceMode mode) {
    // Turned by the body's rotation in the world: at 90 degrees about y, a local (0, 0, 10) pushes
    // along (10, 0, 0).
    if (PhysicsWorld* w = WorldIfPlaced()) w->AddForce(body, w->Rotation(body) * localForce, mode);
}
void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
    if (PhysicsWorld* w = WorldIfPlaced()) w->AddForceAtPosition(body, force, worldPoint, mode);
}
void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
    if (PhysicsWorld* w = WorldIfPlaced()) w->AddTorque(body, torque, mode);
}
void Rigidbody::AddExplosionForce(float force, Vec3 position, float radius, float upwardsModifier, ForceMode mode) {
    if (PhysicsWorld* w = WorldIfPlaced()) w->AddExplosion(body, force, position, radius, upwardsModifier, mode);
}

void Rigidbody::Sleep() {
    if (PhysicsWorld* w = WorldIfPlaced()) w->Sleep(body);
    else sleepWhenPlaced = true;
}
void Rigidbody::WakeUp() {
    // Cleared first, since WorldIfPlaced may place a waiting body and an earlier sleep request
    // must be gone by then.
    sleepWhenPlaced = false;
    if (PhysicsWorld* w = WorldIfPlaced()) w->WakeUp(body);
}
bool Rigidbody::IsSleeping() const {
    if (PhysicsWorld* w = WorldIfPlaced()) return w->IsSleeping(body);
    // Outside the world this reports the pending request.
    return sleepWhenPlaced;
}
void Rigidbody::SetNeverSleep(bool on) {
    neverSleep = on;
    // Does not go through WorldIfPlaced, so setting this never triggers a Sync; a waiting body
    // just keeps the flag.
    PhysicsSystem* s = engine().GetSystem<PhysicsSystem>();
    if (s && s->world().IsValid(body)) s->world().SetNeverSleep(body, on);
}

}  // namespace rt
