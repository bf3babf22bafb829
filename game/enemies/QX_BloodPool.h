// A pool of blood on the ground: it spreads when it appears, lies for a while,
// then shrinks away and removes itself, so a long wave does not fill the arena.
#pragma once

#include "platform/runtime/core/Component.h"

class QX_BloodPool : public rt::Behaviour {
    RT_TYPE(QX_BloodPool, rt::Behaviour)
public:
    float spreadTime = 1.2f;  // seconds from a drop to its full size
    float stayTime = 12;      // seconds at full size
    float fadeTime = 3;       // seconds to shrink away

protected:
    void OnEnable() override;
    void Update() override;

private:
    rt::Vec3 fullScale{1};
    float elapsed = 0;
};
