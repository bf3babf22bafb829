// A box collider: `size` edge lengths around `center`, in the object's space.
#pragma once

#include "platform/runtime/physics/Collider.h"

namespace rt {

class BoxCollider : public Collider {
    RT_TYPE(BoxCollider, Collider)
public:
    Vec3 center{0};
    Vec3 size{1};

    ShapeDef Describe() const override;
};

}  // namespace rt
