/*
 * Pushes nearby rigid bodies away from this object once. Start launches a routine that waits a
 * frame, gathers the bodies within kRadius and then gives each an impulse.
 */
#include "game/world/QX_ExplosionPhysicsForce.h"

#include <algorithm>
#include <vector>

#include "platform/runtime/physics/Collider.h"
#include "platform/runtime/physics/Physics.h"
#include "platform/runtime/physics/Rigidbody.h"

RT_REFLECT(QX_ExplosionPhysicsForce) { t.Field("explosionForce", &QX_ExplosionPhysicsForce::explosionForce); }

void QX_ExplosionPhysicsForce::Start() { StartRoutine(Explode()); }

rt::Routine QX_ExplosionPhysicsForce::Explode() {
    co_await rt::NextFrame();
    // A body with several colliders in reach is pushed once, in the order its
    // first collider was found.
    std::vector<rt::Rigidbody*> bodies;
    for (rt::Collider* c : rt::Physics::OverlapSphere(engine(), transform().position(), kRadius)) {
        rt::Rigidbody* body = c->attachedRigidbody();
        // Colliders without a rigid body, such as fixed scenery, yield null and are skipped.
        if (body && std::find(bodies.begin(), bodies.end(), body) == bodies.end()) bodies.push_back(body);
    }
    // Uses the same centre and radius as the search above; change them together.
    for (rt::Rigidbody* body : bodies)
        body->AddExplosionForce(explosionForce, transform().position(), kRadius, 1, rt::ForceMode::Impulse);
}
