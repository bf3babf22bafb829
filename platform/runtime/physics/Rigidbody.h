// A rigid body on its object: the object's colliders and those of its children
// (up to the next Rigidbody) move together under physics. Moving the object's
// transform from code teleports the body and wakes it; a kinematic body follows
// its transform and pushes others without being pushed.
//
// Every setting works before the body is in the world too; it is kept and
// applied when the body joins.
#pragma once

#include "platform/runtime/core/Component.h"
#include "platform/runtime/physics/PhysicsTypes.h"

namespace rt {

class PhysicsSystem;
class PhysicsWorld;

template <> struct FieldCodec<AxisSet> {
    static constexpr FieldKind kind = FieldKind::Other;
    static bool Read(AxisSet& v, const Json& j, ReadContext& ctx);
    static Json Write(const AxisSet& v);
};

class Rigidbody : public Behaviour {
    RT_TYPE(Rigidbody, Behaviour)
public:
    float mass() const { return def.mass; }
    void SetMass(float m);
    float drag() const { return def.drag; }
    void SetDrag(float d);
    float angularDrag() const { return def.angularDrag; }
    void SetAngularDrag(float d);
    bool useGravity() const { return def.useGravity; }
    void SetUseGravity(bool on);
    bool isKinematic() const { return kinematic; }
    void SetIsKinematic(bool on);
    unsigned freezePosition() const { return def.freezePosition.bits; }
    unsigned freezeRotation() const { return def.freezeRotation.bits; }
    void SetFreezePosition(unsigned axes);
    void SetFreezeRotation(unsigned axes);
    Vec3 centerOfMass() const { return def.centerOfMass; }
    void SetCenterOfMass(Vec3 local);
    Vec3 worldCenterOfMass() const;

    Vec3 velocity() const;
    void SetVelocity(Vec3 v);
    Vec3 angularVelocity() const;  // radians per second
    void SetAngularVelocity(Vec3 w);
    Vec3 GetPointVelocity(Vec3 worldPoint) const;
    Vec3 position() const;
    Quat rotation() const;

    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    // Pushes the body away from `position` with `force` falling off linearly to 0
    // at `radius` (distance measured to the nearest point of the body's collider
    // bounds; radius 0 means no fall-off). The push points from `position` lowered
    // by `upwardsModifier` to the body's centre of mass, so a positive value lifts.
    void AddExplosionForce(float force, Vec3 position, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;
    // Keeps the body awake whatever its speed (a driven vehicle).
    void SetNeverSleep(bool on);

    // The body in the physics world, for platform code; empty while not in it.
    BodyId bodyId() const { return body; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsSystem;
    BodyDef Describe() const;
    PhysicsWorld* WorldIfPlaced() const;

    // What the body is made from when it joins the world, with the physics layer's
    // defaults: the settings write into it, and so do velocities given while the
    // body is not in the world (its kind, pose and owner are filled in on joining).
    BodyDef def;
    bool kinematic = false;  // else dynamic
    bool sleepWhenPlaced = false;
    bool neverSleep = false;

    BodyId body;
    // The pose the object was last given by or gave to the body: a body still
    // there is not written back again.
    Vec3 writtenPosition{0};
    Quat writtenRotation{1, 0, 0, 0};
    int listIndex = -1;
    bool waiting = false;
};

}  // namespace rt
