// A convex collider: the convex hull of `points`, in the object's space.
#pragma once

#include <vector>

#include "platform/runtime/physics/Collider.h"

namespace rt {

class ConvexCollider : public Collider {
    RT_TYPE(ConvexCollider, Collider)
public:
    std::vector<Vec3> points;

    ShapeDef Describe() const override;
};

}  // namespace rt
