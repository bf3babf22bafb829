// The physics layer on Bullet's discrete dynamics world: bodies and their shapes
// behind checked handles, one step at a time, contact pairs collected after each
// step (each pair of shapes once, as begin, stay or end), layer filtering from a
// 32x32 collision matrix, sphere overlap and the explosion impulse.
//
// It knows nothing of game objects; PhysicsSystem maps components onto it. Bullet
// types appear only as forward declarations for the platform's own users (the
// vehicle controller).
//
// Rules kept here:
// - Removing a shape or a body ends its contact pairs at once: the ended pairs
//   are returned to the caller, never left to point at a removed shape.
// - Two shapes meet only when their layers meet in the matrix, they belong to
//   different bodies, at least one of them is on a dynamic body, and they are not
//   both triggers.
// - A trigger shape reports overlaps with every shape inside it on every step.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/runtime/physics/PhysicsTypes.h"

class btDiscreteDynamicsWorld;
class btRigidBody;
class btCollisionObject;

namespace rt {

struct PhysicsWorldState;

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void SetGravity(Vec3 g);
    Vec3 gravity() const;
    // masks[i] bit j set: layers i and j meet. Applies to existing bodies too.
    void SetLayerMasks(const std::array<unsigned, 32>& masks);
    const std::array<unsigned, 32>& layerMasks() const;

    // --- bodies
    BodyId CreateBody(const BodyDef& def);
    // Removes the body and its shapes; their contact pairs end into `ended`.
    void DestroyBody(BodyId body, std::vector<ContactEvent>* ended = nullptr);
    bool IsValid(BodyId body) const;
    int BodyCount() const;
    Rigidbody* Owner(BodyId body) const;

    BodyKind Kind(BodyId body) const;
    void SetKind(BodyId body, BodyKind kind);
    void SetMass(BodyId body, float mass);
    float Mass(BodyId body) const;
    void SetDrag(BodyId body, float drag, float angularDrag);
    void SetUseGravity(BodyId body, bool on);
    void SetFreeze(BodyId body, unsigned positionAxes, unsigned rotationAxes);
    void SetCenterOfMass(BodyId body, Vec3 local);

    // The pose of the body's frame (not of its centre of mass).
    Vec3 Position(BodyId body) const;
    Quat Rotation(BodyId body) const;
    // Moves the body at once and wakes it (a teleport; velocities are kept).
    void Teleport(BodyId body, Vec3 position, Quat rotation);
    // Where a kinematic body will be after the next step; its velocity follows.
    void MoveKinematic(BodyId body, Vec3 position, Quat rotation);

    Vec3 Velocity(BodyId body) const;
    void SetVelocity(BodyId body, Vec3 v);
    Vec3 AngularVelocity(BodyId body) const;
    void SetAngularVelocity(BodyId body, Vec3 w);
    // The velocity of the body's material at a world point.
    Vec3 PointVelocity(BodyId body, Vec3 worldPoint) const;
    Vec3 WorldCenterOfMass(BodyId body) const;
    void AddForce(BodyId body, Vec3 force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(BodyId body, Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(BodyId body, Vec3 torque, ForceMode mode = ForceMode::Force);
    // An explosion at `centre`: bodies within `radius` of it (measured to the
    // nearest point of their solid shapes' bounds; 0 means any distance) are
    // pushed along the line from (centre - up * upwardsModifier) to their centre of
    // mass, with strength × (1 - distance / radius).
    void AddExplosion(BodyId body, float strength, Vec3 centre, float radius, float upwardsModifier,
                      ForceMode mode = ForceMode::Force);
    void Sleep(BodyId body);
    void WakeUp(BodyId body);
    bool IsSleeping(BodyId body) const;
    // Keeps the body awake whatever its speed (a driven vehicle).
    void SetNeverSleep(BodyId body, bool on);

    // --- shapes
    ShapeId AddShape(BodyId body, const ShapeDef& def);
    void RemoveShape(ShapeId shape, std::vector<ContactEvent>* ended = nullptr);
    bool IsValid(ShapeId shape) const;
    BodyId BodyOf(ShapeId shape) const;
    Collider* Owner(ShapeId shape) const;
    bool IsTrigger(ShapeId shape) const;
    int Layer(ShapeId shape) const;
    void SetLayer(ShapeId shape, int layer);
    // Moves the shape within its body (the collider object moved under the body).
    void SetPlacement(ShapeId shape, Vec3 localPosition, Quat localRotation, Vec3 scale);
    Bounds ShapeBounds(ShapeId shape) const;
    const std::vector<ShapeId>& Shapes(BodyId body) const;

    // --- stepping and contacts
    // One step of `dt` seconds; afterwards Events() holds the step's contact changes.
    void Step(float dt);
    const std::vector<ContactEvent>& Events() const;
    const std::vector<ContactPoint>& Points() const;
    long long StepCount() const;

    // --- queries
    // Shapes whose volume overlaps the sphere, in a stable order, each once.
    std::vector<ShapeId> OverlapSphere(Vec3 centre, float radius, unsigned layerMask = ~0u,
                                       bool includeTriggers = true) const;

    // The nearest solid (and, when asked, trigger) shape between `from` and `to`
    // whose layer is in `layerMask`, skipping the shapes of `ignore`. Boxes are hit
    // exactly, however large.
    std::optional<RayHit> Raycast(Vec3 from, Vec3 to, unsigned layerMask = ~0u, BodyId ignore = {},
                                  bool includeTriggers = false) const;

    // --- for platform code that drives Bullet directly (the vehicle controller)
    btDiscreteDynamicsWorld& bullet();
    btRigidBody* BulletBody(BodyId body) const;
    // The body whose solid or trigger object this is, or an empty handle.
    BodyId BodyOfObject(const btCollisionObject* object) const;

private:
    std::unique_ptr<PhysicsWorldState> s;
};

}  // namespace rt
