// The one global random generator. Integer ranges exclude the upper end; float
// ranges include both ends. Seeded runs repeat exactly on every platform, so the
// distributions are our own rather than the standard library's.
#pragma once

#include <cstdint>

#include "platform/runtime/core/Math.h"

namespace rt::Random {

void Seed(uint64_t seed);
uint64_t NextBits();              // 64 random bits
int Range(int minInclusive, int maxExclusive);  // min when max <= min
float Range(float minInclusive, float maxInclusive);
float Value();                    // 0..1 inclusive
Vec3 InsideUnitSphere();
Vec2 InsideUnitCircle();
Vec3 OnUnitSphere();

}  // namespace rt::Random
