// A sphere collider of `radius` around `center`; the object's largest scale axis
// scales the radius.
#pragma once

#include "platform/runtime/physics/Collider.h"

namespace rt {

class SphereCollider : public Collider {
    RT_TYPE(SphereCollider, Collider)
public:
    Vec3 center{0};
    float radius = 0.5f;

    ShapeDef Describe() const override;
};

}  // namespace rt
