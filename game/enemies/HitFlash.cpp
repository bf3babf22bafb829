#include "game/enemies/HitFlash.h"

#include <algorithm>

#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/render/MeshRenderer.h"

RT_REFLECT(HitFlash) {
    t.Field("color", &HitFlash::color);
    t.Field("intensity", &HitFlash::intensity);
    t.Field("duration", &HitFlash::duration);
    t.Method("Flash", &HitFlash::Flash);
}

void HitFlash::Flash() {
    if (remaining <= 0) {
        // The parts are read at each new flash, so parts added or recoloured
        // since the last one flash with their current emission.
        parts.clear();
        for (rt::MeshRenderer* r : gameObject().GetComponentsInChildren<rt::MeshRenderer>())
            parts.push_back({r, r->emission(), r->emissionIntensity()});
    }
    remaining = std::max(duration, 1e-3f);
    SetEnabled(true);
    Glow(intensity);
}

void HitFlash::Update() {
    remaining -= engine().time().delta();
    if (remaining <= 0) {
        Restore();
        SetEnabled(false);
        return;
    }
    Glow(intensity * std::clamp(remaining / std::max(duration, 1e-3f), 0.0f, 1.0f));
}

// Each part's emission moves `k` of the way from its own to the flash colour.
void HitFlash::Glow(float k) {
    for (Part& p : parts) {
        if (!p.renderer) continue;
        const float s = p.emissionIntensity;
        const rt::Color own{p.emission.r * s, p.emission.g * s, p.emission.b * s, 1};
        p.renderer->SetEmission({own.r + (color.r - own.r) * k, own.g + (color.g - own.g) * k, own.b + (color.b - own.b) * k, 1});
        p.renderer->SetEmissionIntensity(1);
    }
}

void HitFlash::OnDisable() {
    if (remaining > 0) Restore();
}

void HitFlash::Restore() {
    remaining = 0;
    for (Part& p : parts)
        if (p.renderer) {
            p.renderer->SetEmission(p.emission);
            p.renderer->SetEmissionIntensity(p.emissionIntensity);
        }
}
