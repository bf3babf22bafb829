// Physics queries and settings for game code, and the registration of the
// physics component classes.
#pragma once

#include <vector>

#include "platform/runtime/core/Reflection.h"
#include "platform/runtime/physics/PhysicsTypes.h"

namespace rt {

namespace Physics {

inline constexpr unsigned AllLayers = ~0u;

// Colliders whose volume overlaps the sphere, trigger colliders included, each
// once, in a stable order.
std::vector<Collider*> OverlapSphere(Vec3 center, float radius, LayerMask mask = LayerMask{AllLayers},
                                     bool includeTriggers = true);
Vec3 gravity();
void SetGravity(Vec3 g);

}  // namespace Physics

// Makes the physics classes known to scene and template files.
void RegisterPhysicsTypes();

}  // namespace rt
