// A capsule collider: `height` end to end (caps included) along `direction`
// (0 x, 1 y, 2 z), `radius` around that axis, centred on `center`.
#pragma once

#include "platform/runtime/physics/Collider.h"

namespace rt {

class CapsuleCollider : public Collider {
    RT_TYPE(CapsuleCollider, Collider)
public:
    Vec3 center{0};
    float radius = 0.5f;
    float height = 2;
    int direction = 1;

    ShapeDef Describe() const override;
};

}  // namespace rt
