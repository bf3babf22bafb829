// Leaves blood on the floor where a blood effect spurts: each time the particle
// system on its object starts emitting (a zombie is struck down), a splash lands
// on the floor below it, with a few smaller drops thrown around it. The marks go
// to the scene's main decal layer and fade with it; a scene without one gets none.
// Sizes and places come from the splatter's own sequence, never from the game's
// seeded draws.
#pragma once

#include <cstdint>

#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/Handle.h"

namespace rt {

class ParticleSystem;

class BloodSplatter : public Behaviour {
    RT_TYPE(BloodSplatter, Behaviour)
public:
    float groundHeight = 0;        // the floor the splashes land on
    Vec2 splashSize{1.4f, 2.4f};   // metres across the quad (the blot covers about half), drawn between x and y
    int drops = 3;                 // smaller splashes around the first
    float dropSpread = 1.2f;       // metres from the first, at most
    float dropSize = 0.3f;         // share of the first's size

    // Lays one splash and its drops below the object now; returns how many marks were made.
    int Splash();

protected:
    void Start() override;
    void LateUpdate() override;

private:
    float Next();  // 0..1
    Ref<ParticleSystem> source;
    bool wasEmitting = false;
    uint32_t sequence = 0;
};

}  // namespace rt
