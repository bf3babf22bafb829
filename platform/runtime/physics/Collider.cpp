/*
 * Ties a collider's enabled state to its membership in the engine's physics system and answers
 * questions from what that system has placed. Placement is deferred, so a query on a collider
 * still marked as waiting syncs the system first.
 */
#include "platform/runtime/physics/Collider.h"

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/physics/PhysicsSystem.h"

namespace rt {

RT_REFLECT(Collider) {
    t.Field("isTrigger", &Collider::isTrigger);
    t.Field("friction", &Collider::friction);
    t.Field("bounciness", &Collider::bounciness);
}

void Collider::OnEnable() { PhysicsSystem::Of(engine()).Add(*this); }

// With no physics system in the engine, disabling does nothing.
void Collider::OnDisable() {
    if (PhysicsSystem* s = engine().GetSystem<PhysicsSystem>()) s->Remove(*this);
}

void Collider::Refresh() {
    if (PhysicsSystem* s = engine().GetSystem<PhysicsSystem>()) s->Refresh(*this);
}

Bounds Collider::bounds() const {
    PhysicsSystem* s = engine().GetSystem<PhysicsSystem>();
    if (s && waiting) s->Sync();
    if (s && s->world().IsValid(shape)) return s->world().ShapeBounds(shape);
    return {transform().position(), Vec3(0)};
}

Rigidbody* Collider::attachedRigidbody() const {
    PhysicsSystem* s = engine().GetSystem<PhysicsSystem>();
    if (s && waiting) s->Sync();
    return body;
}

}  // namespace rt
