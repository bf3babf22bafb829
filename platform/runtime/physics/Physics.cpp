/*
 * Answers game code's overlap and ray queries by asking the engine's physics world and turning the
 * shape ids it finds back into colliders. Both queries sync the system first, so changes still
 * pending there count in the answer, while the gravity calls go straight to the world.
 */
#include "platform/runtime/physics/Physics.h"

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/physics/BoxCollider.h"
#include "platform/runtime/physics/CapsuleCollider.h"
#include "platform/runtime/physics/ConvexCollider.h"
#include "platform/runtime/physics/PhysicsSystem.h"
#include "platform/runtime/physics/Rigidbody.h"
#include "platform/runtime/physics/SphereCollider.h"

namespace rt {

std::vector<Collider*> Physics::OverlapSphere(Engine& engine, Vec3 center, float radius, LayerMask mask, bool includeTriggers) {
    PhysicsSystem& s = PhysicsSystem::Of(engine);
    s.Sync();
    std::vector<Collider*> out;
    // A shape with no collider behind it is left out.
    for (ShapeId id : s.world().OverlapSphere(center, radius, mask.value, includeTriggers))
        if (Collider* c = s.ColliderOf(id)) out.push_back(c);
    return out;
}

bool Physics::Raycast(Engine& engine, Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance, LayerMask mask,
                      bool includeTriggers) {
    PhysicsSystem& s = PhysicsSystem::Of(engine);
    s.Sync();
    const float len = glm::length(direction);
    // A direction too short to normalise, or a range of zero or less, is a miss and leaves `hit`
    // untouched.
    if (len < 1e-9f || maxDistance <= 0) return false;
    // The direction's own length drops out: (0, 0, 2) with maxDistance 10 ends 10 units along z,
    // and a fraction of 0.25 gives distance 2.5.
    const Vec3 to = origin + direction / len * maxDistance;
    const auto found = s.world().Raycast(origin, to, mask.value, {}, includeTriggers);
    if (!found) return false;
    if (hit) {
        hit->collider = s.ColliderOf(found->shape);
        hit->point = found->point;
        hit->normal = found->normal;
        hit->distance = found->fraction * maxDistance;
    }
    return true;
}

Vec3 Physics::gravity(Engine& engine) { return PhysicsSystem::Of(engine).world().gravity(); }
void Physics::SetGravity(Engine& engine, Vec3 g) { PhysicsSystem::Of(engine).world().SetGravity(g); }

void RegisterPhysicsTypes() {
    (void)Rigidbody::StaticType();
    (void)Collider::StaticType();
    (void)BoxCollider::StaticType();
    (void)SphereCollider::StaticType();
    (void)CapsuleCollider::StaticType();
    (void)ConvexCollider::StaticType();
}

}  // namespace rt
