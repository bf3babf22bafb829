#include "game/enemies/QX_ZombieLook.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/render/MeshRenderer.h"

RT_REFLECT(QX_ZombieLookSlot) {
    t.Field("parts", &QX_ZombieLookSlot::parts);
    t.Field("colors", &QX_ZombieLookSlot::colors);
}

RT_REFLECT(QX_ZombieLook) {
    t.Field("slots", &QX_ZombieLook::slots);
    t.Field("shade", &QX_ZombieLook::shade);
    t.Field("sizeVariation", &QX_ZombieLook::sizeVariation);
    t.Field("bloodPool", &QX_ZombieLook::bloodPool);
    t.Method("SpillBlood", &QX_ZombieLook::SpillBlood);
}

namespace {

// How many looks this engine has given out: the order of spawns is part of a
// seeded run, so it tells copies at the same place apart.
struct ZombieLookCount {
    uint64_t next = 0;
};

uint64_t Mix(uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A small generator of the look's own (splitmix64).
struct LookDraw {
    uint64_t state;
    // The shift leaves 24 bits, which a float holds exactly, so the result stays below 1.
    float Value() { return float((state = Mix(state)) >> 40) / float(1u << 24); }  // 0..1
    float Signed() { return Value() * 2 - 1; }
    size_t Index(size_t count) { return count ? size_t((state = Mix(state)) % count) : 0; }
};

// A float's bits (std::bit_cast, which the browser build's library lacks).
uint32_t Bits(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

}  // namespace

void QX_ZombieLook::Start() {
    const rt::Vec3 at = transform().position();
    uint64_t s = Mix(engine().Registry<ZombieLookCount>().next++);
    for (float v : {at.x, at.y, at.z}) s = Mix(s ^ Bits(v));
    seed = s;

    LookDraw draw{seed};
    for (const QX_ZombieLookSlot& slot : slots) {
        if (slot.colors.empty()) continue;
        rt::Color c = slot.colors[draw.Index(slot.colors.size())];
        const float f = 1 + shade * draw.Signed();
        c = {std::clamp(c.r * f, 0.0f, 1.0f), std::clamp(c.g * f, 0.0f, 1.0f), std::clamp(c.b * f, 0.0f, 1.0f), c.a};
        for (const std::string& path : slot.parts) {
            rt::Transform* part = transform().Find(path);
            rt::MeshRenderer* r = part ? part->gameObject().GetComponent<rt::MeshRenderer>() : nullptr;
            if (r) r->SetColor(c);
            else rt::log::Warning("{}: no mesh renderer at {} for its look", gameObject().Path(), path);
        }
    }
    const float size = 1 + sizeVariation * draw.Signed();
    transform().SetLocalScale(transform().localScale() * size);
    if (bloodPool) {
        // Pools differ in size and lie at any angle.
        bloodPool->transform().SetLocalScale(bloodPool->transform().localScale() * (0.8f + 0.4f * draw.Value()));
        bloodPool->transform().SetLocalRotation(rt::math::Euler(0, 360 * draw.Value(), 0));
    }
}

void QX_ZombieLook::SpillBlood() {
    rt::GameObject* pool = bloodPool.Get();
    // Being active is the mark of a pool already spilled, so one that starts active is never
    // detached.
    if (!pool || pool->activeSelf()) return;
    pool->transform().SetParent(nullptr, true);  // stays when the body is removed
    pool->SetActive(true);
}
