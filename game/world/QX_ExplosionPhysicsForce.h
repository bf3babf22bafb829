// On an explosion effect: one frame after the effect appears, every rigid body
// near it is thrown away from its centre by one impulse. It does no damage.
#pragma once

#include "platform/runtime/core/Component.h"

class QX_ExplosionPhysicsForce : public rt::Behaviour {
    RT_TYPE(QX_ExplosionPhysicsForce, rt::Behaviour)
public:
    static constexpr float kRadius = 10;

    float explosionForce = 4;  // strength of the impulse at the centre

protected:
    void Start() override;

private:
    rt::Routine Explode();
};
