/*
 * Watches a particle system and, on the frame it goes from idle to emitting, lays one large mark
 * and several smaller ones on the floor. Sizes, angles and distances are drawn from a private
 * counter-based sequence seeded by the object's starting position.
 */
#include "platform/runtime/render/BloodSplatter.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/core/Math.h"
#include "platform/runtime/core/Transform.h"
#include "platform/runtime/render/DecalLayer.h"
#include "platform/runtime/render/ParticleSystem.h"

namespace rt {

RT_REFLECT(BloodSplatter) {
    t.Field("groundHeight", &BloodSplatter::groundHeight);
    t.Field("splashSize", &BloodSplatter::splashSize);
    t.Field("drops", &BloodSplatter::drops);
    t.Field("dropSpread", &BloodSplatter::dropSpread);
    t.Field("dropSize", &BloodSplatter::dropSize);
    t.Method("Splash", &BloodSplatter::Splash);
}

void BloodSplatter::Start() {
    source = GetComponent<ParticleSystem>();
    // A system already emitting at this point does not count as a new spurt.
    wasEmitting = source && source->isEmitting();
    // Copies in different places splash differently, the same way on every run.
    const Vec3 at = transform().position();
    // Positions are rounded to 1/64 of a unit before mixing, so x = 1.5 enters as 96.
    sequence = uint32_t(int32_t(std::lround(at.x * 64))) * 73856093u ^ uint32_t(int32_t(std::lround(at.z * 64))) * 19349663u;
}

void BloodSplatter::LateUpdate() {
    const bool emitting = source && source->isEmitting();
    if (emitting && !wasEmitting) Splash();
    wasEmitting = emitting;
}

float BloodSplatter::Next() {
    // An integer hash of a counter: cheap, well spread, and its own.
    uint32_t n = ++sequence * 0x9E3779B9u;
    n ^= n >> 16;
    n *= 0x85EBCA6Bu;
    n ^= n >> 13;
    n *= 0xC2B2AE35u;
    n ^= n >> 16;
    // The low 24 bits fit a float exactly, so the result runs from 0 to 1 with both ends possible.
    return float(n & 0xffffff) / float(0xffffff);
}

int BloodSplatter::Splash() {
    DecalLayer* layer = DecalLayer::Main(engine());
    if (!layer) return 0;
    const Vec3 at = transform().position();
    const Vec3 centre{at.x, groundHeight, at.z};
    const float size = splashSize.x + (splashSize.y - splashSize.x) * Next();
    if (!DecalLayer::Splat(engine(), centre, size)) return 0;
    int made = 1;
    for (int i = 0; i < drops; ++i) {
        const float angle = glm::two_pi<float>() * Next();
        // The square root pushes drops outward, offsetting the crowding near the centre. With size
        // 2, dropSpread 1.2 and a draw of 0.25 the distance is 0.8 + 0.4 * 0.5 = 1.
        const float distance = size * 0.4f + (dropSpread - size * 0.4f) * std::sqrt(Next());
        const Vec3 drop = centre + Vec3(std::cos(angle), 0, std::sin(angle)) * std::max(distance, 0.0f);
        if (DecalLayer::Splat(engine(), drop, size * dropSize * (0.6f + 0.8f * Next()))) ++made;
    }
    return made;
}

}  // namespace rt
