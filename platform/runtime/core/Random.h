// The random generator of an engine (Engine::random()): every draw of a game comes
// from its engine's generator, so two engines never share a sequence. Integer ranges
// exclude the upper end; float ranges include both ends. Seeded runs repeat exactly
// on every platform, so the distributions are our own rather than the standard
// library's.
#pragma once

#include <cstdint>

#include "platform/runtime/core/Math.h"

namespace rt {

class Random {
public:
    static constexpr uint64_t kDefaultSeed = 0x5EEDull;  // an engine built without a seed

    explicit Random(uint64_t seed = kDefaultSeed) { Seed(seed); }

    void Seed(uint64_t seed);
    uint64_t NextBits();                            // 64 random bits
    int Range(int minInclusive, int maxExclusive);  // min when max <= min
    float Range(float minInclusive, float maxInclusive);
    float Value();  // 0..1 inclusive
    Vec3 InsideUnitSphere();
    Vec2 InsideUnitCircle();
    Vec3 OnUnitSphere();

private:
    uint64_t s[4];  // xoshiro256** state
};

}  // namespace rt
