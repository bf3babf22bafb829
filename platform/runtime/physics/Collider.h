// The base of every collider: a shape on its object that belongs to the nearest
// enabled Rigidbody among the object and its parents, or stands as static
// geometry when there is none. Triggers report overlaps instead of colliding.
//
// A collider joins the physics world when it is enabled on an active object and
// leaves it when disabled, deactivated or destroyed; leaving ends its contacts
// with end callbacks to the other side at once. Shape fields changed from code
// take effect after Refresh().
#pragma once

#include "platform/runtime/core/Component.h"
#include "platform/runtime/physics/PhysicsTypes.h"

namespace rt {

class PhysicsSystem;

class Collider : public Behaviour {
    RT_TYPE(Collider, Behaviour)
public:
    bool isTrigger = false;
    float friction = 0.6f;
    float bounciness = 0;

    // The collider's world axis-aligned box; an empty box at the object's position
    // while the collider is not in the world.
    Bounds bounds() const;
    // The body the collider belongs to; null for static geometry.
    Rigidbody* attachedRigidbody() const;
    Vec3 ClosestPointOnBounds(Vec3 position) const { return bounds().ClosestPoint(position); }
    // Rebuilds the shape from the fields (after changing them from code).
    void Refresh();

    // The shape in the collider object's own space (placement and layer are
    // filled in by the physics system).
    virtual ShapeDef Describe() const = 0;
    ShapeId shapeId() const { return shape; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsSystem;
    ShapeId shape;               // empty while not in the world
    Rigidbody* body = nullptr;   // the rigidbody the shape is on, when it is on one
    int placedLayer = 0;         // the layer the shape was given
    Vec3 placedPosition{0};      // the placement the shape was given, relative to its body
    Quat placedRotation{1, 0, 0, 0};
    Vec3 placedScale{1};
    int listIndex = -1;          // in the system's list of registered colliders
    bool waiting = false;        // registered, waiting to be placed
};

}  // namespace rt
