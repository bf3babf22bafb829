// What a collision callback receives: the other collider and its object and body,
// the velocity at which the two met, the contact points and the impulse.
#pragma once

#include <vector>

#include "platform/runtime/physics/Collider.h"
#include "platform/runtime/physics/PhysicsTypes.h"

namespace rt {

class GameObject;
class Transform;

// Pointers are valid for the duration of the callback; keep a Ref to hold on.
struct Collision {
    Collider* collider = nullptr;       // the other collider
    Rigidbody* rigidbody = nullptr;     // the other collider's body, when it has one
    GameObject* gameObject = nullptr;   // the other body's object, else the other collider's
    Collider* thisCollider = nullptr;   // which of the receiver's colliders was touched
    // The other body's velocity minus the receiver's, before the step that made
    // the contact: it points along the normals while the two close in.
    Vec3 relativeVelocity{0};
    // Normals point away from the other collider, towards the receiver.
    std::vector<ContactPoint> contacts;
    Vec3 impulse{0};  // the total impulse the step applied to the receiver

    Transform* transform() const;
    int contactCount() const { return int(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts.at(size_t(index)); }
};

}  // namespace rt
