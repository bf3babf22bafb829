// The overlap test of the props spawner, on world axis-aligned boxes.
#pragma once

#include "platform/runtime/core/Transform.h"
#include "platform/runtime/physics/PhysicsTypes.h"

class QX_BoundsExtension {
public:
    // Whether the point of `target` nearest to t's position lies inside `bounds`
    // (the position itself when it is inside `target`). Only that one point counts:
    // boxes that overlap away from it do not.
    static bool ContainBounds(const rt::Transform& t, const rt::Bounds& bounds, const rt::Bounds& target) {
        return bounds.Contains(target.ClosestPoint(t.position()));
    }
};
