// Physics queries and settings for game code, and the registration of the
// physics component classes.
#pragma once

#include <vector>

#include "platform/runtime/core/Reflection.h"
#include "platform/runtime/physics/PhysicsTypes.h"

namespace rt {

class Engine;

// Each asks the given engine's world (a component passes its engine()).
namespace Physics {

inline constexpr unsigned AllLayers = ~0u;

// Colliders whose volume overlaps the sphere, trigger colliders included, each
// once, in a stable order.
std::vector<Collider*> OverlapSphere(Engine& engine, Vec3 center, float radius, LayerMask mask = LayerMask{AllLayers},
                                     bool includeTriggers = true);
struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
};
// The nearest collider along the ray within `maxDistance` (triggers skipped unless
// asked); false when there is none.
bool Raycast(Engine& engine, Vec3 origin, Vec3 direction, RaycastHit* hit = nullptr, float maxDistance = 1000,
             LayerMask mask = LayerMask{AllLayers}, bool includeTriggers = false);
Vec3 gravity(Engine& engine);
void SetGravity(Engine& engine, Vec3 g);

}  // namespace Physics

// Makes the physics classes known to scene and template files.
void RegisterPhysicsTypes();

}  // namespace rt
