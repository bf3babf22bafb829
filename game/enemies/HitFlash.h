// The flash of a struck zombie: every mesh renderer below the object glows for a
// moment and fades back to its own emission, so a hit reads even in a crowd. The
// zombie adds one to itself at its first hit when its template has none; it stays
// disabled, costing nothing per frame, between flashes.
#pragma once

#include <vector>

#include "platform/runtime/core/Component.h"

namespace rt {
class MeshRenderer;
}

class HitFlash : public rt::Behaviour {
    RT_TYPE(HitFlash, rt::Behaviour)
public:
    rt::Color color{1, 0.96f, 0.9f, 1};
    float intensity = 0.75f;  // emission added at the start of a flash
    float duration = 0.14f;   // seconds (game time) from the hit to the own emission again

    // Starts the flash again at full strength.
    void Flash();
    bool flashing() const { return remaining > 0; }

protected:
    void Update() override;
    void OnDisable() override;

private:
    void Glow(float k);
    void Restore();

    struct Part {
        rt::Ref<rt::MeshRenderer> renderer;
        rt::Color emission;  // the renderer's own, given back after the flash
        float emissionIntensity = 1;
    };
    std::vector<Part> parts;
    float remaining = 0;
};
