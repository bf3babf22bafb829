// The physics backend of the engine: puts Rigidbody and Collider components into a
// PhysicsWorld, steps it once per fixed step (after the FixedUpdate pass), writes
// the bodies' poses back to their transforms, and delivers the step's contact
// callbacks through ContactDispatch.
//
// Delivery rules:
// - Collision and trigger callbacks go to every behaviour (enabled or not, as in
//   engines of this kind) on the collider's object and, when different, on its
//   rigidbody's object; both sides of a pair are told. A behaviour whose class
//   leaves a callback as the default is called once and skipped afterwards; a
//   contact nobody on either side takes is not built at all.
// - A collider that leaves the world ends its pairs at once: the other side gets
//   its exit callback then, while the leaving collider still exists. A pair whose
//   begin has not been delivered yet ends silently.
// - Before each step, transforms moved from code teleport their bodies (waking
//   them), kinematic bodies follow their transforms, static colliders follow
//   their objects, and changed layers are applied.
#pragma once

#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/physics/Collision.h"
#include "platform/runtime/physics/PhysicsWorld.h"

namespace rt {

class Collider;
class Rigidbody;

class PhysicsSystem : public EngineSystem {
public:
    explicit PhysicsSystem(Engine& engine);
    ~PhysicsSystem() override;

    // The engine's physics system; MissingSystem when the engine was built without one.
    static PhysicsSystem& Of(Engine& engine);

    PhysicsWorld& world() { return physics; }
    void FixedStep(float dt) override;
    // Places waiting bodies and colliders and follows moved transforms; queries
    // and components call it so that they see the world as the objects are now.
    void Sync();

    // Called by the components.
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Refresh(Collider& collider);
    Collider* ColliderOf(ShapeId shape) const { return physics.Owner(shape); }

    // Called each step after the world has caught up with the objects and before
    // it steps (vehicles cast their wheel rays and push their bodies here).
    int AddPreStepListener(std::function<void(float dt)> listener);
    void RemovePreStepListener(int id);

private:
    using Removed = std::vector<std::pair<ShapeId, Collider*>>;

    template <typename T> static void SwapRemove(std::vector<T*>& list, T& item);
    static Rigidbody* OwningBody(GameObject& object);  // nearest registered, on it or above
    void ApplyLayerMatrix();
    void PlaceBody(Rigidbody& body);
    void PlaceCollider(Collider& collider);
    void Unplace(Collider& collider);
    ShapeDef DescribePlaced(Collider& collider, Rigidbody* body) const;
    void FollowTransforms();
    void WriteBack();
    void Deliver(const std::vector<ContactEvent>& events, const std::vector<ContactPoint>& points);
    void EndRemoved(const std::vector<ContactEvent>& ended, const Removed& removed);
    void Send(ContactPhase phase, bool trigger, Collider& self, Collider& other, Collision* collision);
    // Whether a behaviour on the collider's receivers may still take this callback.
    static bool Wanted(ContactPhase phase, bool trigger, Collider& self);

    Engine& engine;
    PhysicsWorld physics;
    std::array<unsigned, 32> masks{};
    std::vector<Rigidbody*> bodies;        // registered (enabled on active objects)
    std::vector<Collider*> colliders;      // registered
    std::vector<Rigidbody*> waitingBodies;
    std::vector<Collider*> waitingColliders;
    bool syncing = false;
    std::vector<std::pair<int, std::function<void(float)>>> preStep;
    int nextPreStep = 1;
    bool inPreStep = false;

    // The step's contacts as delivered, and the records each side of a pair is
    // handed, kept with their room from step to step.
    std::vector<ContactEvent> stepEvents;
    std::vector<ContactPoint> stepPoints;
    Collision collisionA, collisionB;

    // The batch being delivered, so that removals can tell which begins are still due.
    const std::vector<ContactEvent>* delivering = nullptr;
    size_t deliverCursor = 0;
};

}  // namespace rt
