// Plain types of the physics layer: handles, body and shape definitions, contact
// events and bounds. No Bullet type appears here, so game code may include it.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/runtime/core/Math.h"

namespace rt {

class Collider;
class Rigidbody;

// Handles with a generation: a handle to a removed body or shape is detected as
// stale, never followed.
struct BodyId {
    uint32_t slot = std::numeric_limits<uint32_t>::max();
    uint32_t generation = 0;
    explicit operator bool() const { return slot != std::numeric_limits<uint32_t>::max(); }
    bool operator==(const BodyId&) const = default;
};
struct ShapeId {
    uint32_t slot = std::numeric_limits<uint32_t>::max();
    uint32_t generation = 0;
    explicit operator bool() const { return slot != std::numeric_limits<uint32_t>::max(); }
    bool operator==(const ShapeId&) const = default;
};

enum class BodyKind { Static, Dynamic, Kinematic };

// How AddForce and the explosion impulse apply their vector: a force over the
// step, an acceleration (mass ignored), an instantaneous impulse, or a velocity
// change (mass ignored).
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Axes as bits, for frozen position and rotation axes.
enum AxisBits : unsigned { AxisX = 1, AxisY = 2, AxisZ = 4, AllAxes = 7 };
// A set of axes (in content a text such as "xz", or "xyz" for all, or "").
struct AxisSet {
    unsigned bits = 0;  // AxisBits
    bool operator==(const AxisSet&) const = default;
};

// A body: one Bullet rigid body for its solid shapes, plus a sensor object that
// follows it for its trigger shapes. Every default lives here: a Rigidbody keeps
// its settings in one of these.
struct BodyDef {
    BodyKind kind = BodyKind::Static;
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    float mass = 1;
    float drag = 0;            // per second: 1 loses about 63% of the speed each second
    float angularDrag = 0.05f;
    bool useGravity = true;
    AxisSet freezePosition;
    AxisSet freezeRotation;
    Vec3 centerOfMass{0};         // in the body's local space
    Vec3 velocity{0};
    Vec3 angularVelocity{0};      // radians per second
    Rigidbody* owner = nullptr;   // null for the static body of a lone collider
};

enum class ShapeKind { Box, Sphere, Capsule, Convex };

// A collider's shape. Sizes are in the collider object's own space; `scale` is
// that object's world scale and `localPosition`/`localRotation` its placement
// relative to the body.
struct ShapeDef {
    ShapeKind kind = ShapeKind::Box;
    Vec3 center{0};
    Vec3 size{1};             // box: full edge lengths
    float radius = 0.5f;      // sphere and capsule
    float height = 2;         // capsule: end to end, caps included
    int direction = 1;        // capsule axis: 0 x, 1 y, 2 z
    std::vector<Vec3> points; // convex: the hull is built from these
    Vec3 scale{1};
    Vec3 localPosition{0};
    Quat localRotation{1, 0, 0, 0};
    bool isTrigger = false;
    int layer = 0;            // 0..31
    float friction = 0.6f;
    float restitution = 0;
    Collider* owner = nullptr;
};

// A world axis-aligned box.
struct Bounds {
    Vec3 center{0};
    Vec3 extents{0};  // half the size
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
    bool Contains(Vec3 p) const {
        const Vec3 d = glm::abs(p - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
    Vec3 ClosestPoint(Vec3 p) const { return glm::clamp(p, min(), max()); }
    static Bounds FromMinMax(Vec3 lo, Vec3 hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
    void Encapsulate(const Bounds& o) {
        const Vec3 lo = glm::min(min(), o.min()), hi = glm::max(max(), o.max());
        *this = FromMinMax(lo, hi);
    }
};

// One point of a contact, as seen by the receiving collider: `normal` points away
// from the other collider, towards the receiver.
struct ContactPoint {
    Vec3 point{0};
    Vec3 normal{0};
    float separation = 0;  // negative while the shapes overlap
};

// The nearest shape along a ray.
struct RayHit {
    ShapeId shape;
    BodyId body;
    Vec3 point{0};
    Vec3 normal{0};
    float fraction = 0;  // of the way from the start to the end
};

enum class ContactPhase : uint8_t { Begin, Stay, End };

// A change of a contact pair in the last step, seen from `a` (for triggers `a` is
// the trigger). `relativeVelocity` is b's velocity minus a's at the start of the
// step, so it points along the normals while the two close in. `impulse` is the
// total impulse the step applied to a. Points live in PhysicsWorld::Points().
struct ContactEvent {
    ContactPhase phase = ContactPhase::Begin;
    bool trigger = false;
    ShapeId a, b;
    Vec3 relativeVelocity{0};
    Vec3 impulse{0};
    uint32_t firstPoint = 0;
    uint32_t pointCount = 0;
};

}  // namespace rt
