/*
 * Registers the sphere's two settings under their content names and copies them, with no scale
 * applied, into a ShapeDef.
 */
#include "platform/runtime/physics/SphereCollider.h"

namespace rt {

RT_REFLECT(SphereCollider) {
    t.Field("center", &SphereCollider::center);
    t.Field("radius", &SphereCollider::radius);
}

ShapeDef SphereCollider::Describe() const {
    ShapeDef d;
    d.kind = ShapeKind::Sphere;
    d.center = center;
    d.radius = radius;
    return d;
}

}  // namespace rt
