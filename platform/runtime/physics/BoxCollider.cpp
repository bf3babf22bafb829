/*
 * Exposes the box's fields to reflection and copies them into the ShapeDef that describes it to
 * physics.
 */
#include "platform/runtime/physics/BoxCollider.h"

namespace rt {

RT_REFLECT(BoxCollider) {
    t.Field("center", &BoxCollider::center);
    t.Field("size", &BoxCollider::size);
}

ShapeDef BoxCollider::Describe() const {
    ShapeDef d;
    d.kind = ShapeKind::Box;
    d.center = center;
    d.size = size;
    return d;
}

}  // namespace rt
