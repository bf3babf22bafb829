/*
 * Leaves blood decals on the ground whenever the particle system on the same object begins to
 * emit. LateUpdate compares the emission state with the one kept from the frame before and calls
 * Splash on the change. Splash lays one main decal below the object and scatters smaller drops
 * around it, drawing its variation from Next.
 */
#include "game/world/BloodSplatter.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/core/Math.h"
#include "platform/runtime/core/Transform.h"
#include "platform/runtime/render/DecalLayer.h"
#include "platform/runtime/render/ParticleSystem.h"

RT_REFLECT(BloodSplatter) {
    t.Field("groundHeight", &BloodSplatter::groundHeight);
    t.Field("splashSize", &BloodSplatter::splashSize);
    t.Field("drops", &BloodSplatter::drops);
    t.Field("dropSpread", &BloodSplatter::dropSpread);
    t.Field("dropSize", &BloodSplatter::dropSize);
    t.Method("Splash", &BloodSplatter::Splash);
}

void BloodSplatter::Start() {
    source = GetComponent<rt::ParticleSystem>();
    wasEmitting = source && source->isEmitting();
    // Copies made in the same frame still splash differently.
    sequence = uint32_t(reinterpret_cast<uintptr_t>(this) >> 4);
}

void BloodSplatter::LateUpdate() {
    const bool emitting = source && source->isEmitting();
    // Only the change from quiet to emitting counts, so a long burst makes one splash, not one per
    // frame.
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
    // Keeps the low 24 bits, which a float holds exactly; the result runs from 0 to 1, both
    // included.
    return float(n & 0xffffff) / float(0xffffff);
}

int BloodSplatter::Splash() {
    rt::DecalLayer* layer = rt::DecalLayer::Main();
    if (!layer) return 0;
    const rt::Vec3 at = transform().position();
    const rt::Vec3 centre{at.x, groundHeight, at.z};
    const float size = splashSize.x + (splashSize.y - splashSize.x) * Next();
    if (!rt::DecalLayer::Splat(centre, size)) return 0;
    int made = 1;
    for (int i = 0; i < drops; ++i) {
        const float angle = glm::two_pi<float>() * Next();
        // The square root pushes drops outward, where the ring has more area. With size 2,
        // dropSpread 3 and a draw of 0.25 the distance is 0.8 + 2.2 * 0.5 = 1.9.
        const float distance = size * 0.4f + (dropSpread - size * 0.4f) * std::sqrt(Next());
        const rt::Vec3 drop = centre + rt::Vec3(std::cos(angle), 0, std::sin(angle)) * std::max(distance, 0.0f);
        if (rt::DecalLayer::Splat(drop, size * dropSize * (0.6f + 0.8f * Next()))) ++made;
    }
    return made;
}
