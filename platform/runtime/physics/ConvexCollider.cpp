/*
 * Reflects the point list and copies it into a ShapeDef; no hull is computed here.
 */
#include "platform/runtime/physics/ConvexCollider.h"

namespace rt {

RT_REFLECT(ConvexCollider) { t.Field("points", &ConvexCollider::points); }

ShapeDef ConvexCollider::Describe() const {
    ShapeDef d;
    d.kind = ShapeKind::Convex;
    d.points = points;
    return d;
}

}  // namespace rt
