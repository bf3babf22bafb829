/*
 * Mixes two signals into the alpha of one image: a flare set by damage events and faded every
 * frame, and a pulse computed from the player's health. The player is learned from the first
 * damage event, so there is no pulse before it.
 */
#include "game/presentation/DamageEdge.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/presentation/InterfacePictures.h"
#include "game/session/QX_PlayerManager.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/ui/Image.h"

RT_REFLECT(DamageEdge) {
    t.Field("color", &DamageEdge::color);
    t.Field("inner", &DamageEdge::inner);
    t.Field("fullDamage", &DamageEdge::fullDamage);
    t.Field("minimumFlare", &DamageEdge::minimumFlare);
    t.Field("armourFactor", &DamageEdge::armourFactor);
    t.Field("fadeTime", &DamageEdge::fadeTime);
    t.Field("lowHealth", &DamageEdge::lowHealth);
    t.Field("pulseStrength", &DamageEdge::pulseStrength);
    t.Field("pulseRate", &DamageEdge::pulseRate);
}

void DamageEdge::Awake() {
    image = GetComponent<rt::Image>();
    if (!image) return;
    image->raycastTarget = false;
    // A small picture is enough: it is stretched smoothly over the screen.
    image->SetOverridePicture(pictures::EdgeGlow(160, 90, inner));
    image->color = {color.r, color.g, color.b, 0};
}

void DamageEdge::OnEnable() { QX_PlayerManager::OnDamaged.Subscribe(this, &DamageEdge::Damaged); }

void DamageEdge::OnDisable() { QX_PlayerManager::OnDamaged.Unsubscribe(this, &DamageEdge::Damaged); }

void DamageEdge::Damaged(QX_PlayerManager* damaged, float amount, bool armour) {
    player = damaged;
    // The minimum applies before the armour factor: a loss of 5 out of 20 gives 0.25, is raised to
    // 0.35, and becomes 0.175 if armour took it.
    const float flareOf = std::clamp(amount / std::max(fullDamage, 1e-3f), minimumFlare, 1.0f) * (armour ? armourFactor : 1);
    // A weak hit never dims a stronger flare still fading.
    flare = std::min(1.0f, std::max(flare, flareOf));
}

void DamageEdge::Update() {
    const float dt = engine().time().delta();
    flare = std::max(0.0f, flare - dt / std::max(fadeTime, 1e-3f));
    float pulse = 0;
    if (player && !player->hasDied() && player->hp < lowHealth) {
        pulseTime += dt;
        // Starts at 0 and peaks at pulseStrength half a period later; resetting pulseTime below
        // makes each new pulse begin dark.
        pulse = pulseStrength * (0.5f - 0.5f * std::cos(2 * std::numbers::pi_v<float> * pulseRate * pulseTime));
    } else {
        pulseTime = 0;
    }
    shown = std::max(flare, pulse);
    if (image) image->color = {color.r, color.g, color.b, color.a * shown};
}
