/*
 * Reflects the capsule's fields and copies them as they are into a ShapeDef, so its height still
 * includes the caps: by default 2, of which 1 is straight.
 */
#include "platform/runtime/physics/CapsuleCollider.h"

namespace rt {

RT_REFLECT(CapsuleCollider) {
    t.Field("center", &CapsuleCollider::center);
    t.Field("radius", &CapsuleCollider::radius);
    t.Field("height", &CapsuleCollider::height);
    t.Field("direction", &CapsuleCollider::direction);
}

ShapeDef CapsuleCollider::Describe() const {
    ShapeDef d;
    d.kind = ShapeKind::Capsule;
    d.center = center;
    d.radius = radius;
    d.height = height;
    d.direction = direction;
    return d;
}

}  // namespace rt
