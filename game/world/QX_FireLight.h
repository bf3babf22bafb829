// Makes the light on its object flicker and wander like a fire, driven by Perlin
// noise, until it is put out. Each fire starts at its own random place in the
// noise field, so fires lit together flicker differently.
#pragma once

#include "platform/runtime/core/Component.h"

namespace rt {
class Light;
}

class QX_FireLight : public rt::Behaviour {
    RT_TYPE(QX_FireLight, rt::Behaviour)
public:
    // Stops the flicker and switches the light off; the light keeps its last place.
    void Extinguish();

    // State, set when the fire starts.
    float m_Rnd = 0;          // offset into the noise field, 0..100
    bool m_Burning = true;
    rt::Ref<rt::Light> m_Light;

protected:
    void Start() override;
    void Update() override;
};
