// A thrown zombie projectile: flies straight ahead, hurts the player vehicle once
// when it touches any collider of it, and passes through everything else.
#pragma once

#include "platform/runtime/core/Component.h"

namespace rt {
class ParticleSystem;
}

class QX_ThrowedObject : public rt::Behaviour {
    RT_TYPE(QX_ThrowedObject, rt::Behaviour)
public:
    float speed = 10;
    float lifeTime = 3;
    float damage = 5;
    rt::Ref<rt::ParticleSystem> particle;  // left behind on impact

protected:
    void OnEnable() override;
    void Update() override;
    void OnTriggerEnter(rt::Collider& other) override;

private:
    bool spent = false;  // hit already: several colliders of the vehicle may enter in one step
};
