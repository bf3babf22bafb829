// The red edge of the screen when the player vehicle takes damage: on an image
// stretched over the screen, it flares with each loss (more for bigger losses,
// less for what the armour takes) and fades; while health is low it keeps a slow
// pulse. The glow picture is drawn by code when the component wakes.
#pragma once

#include "platform/runtime/core/Component.h"

class QX_PlayerManager;
namespace rt {
class Image;
}

class DamageEdge : public rt::Behaviour {
    RT_TYPE(DamageEdge, rt::Behaviour)
public:
    rt::Color color{0.85f, 0.04f, 0.02f, 0.6f};   // its alpha: the edge at full strength
    float inner = 0.7f;           // 0 centre .. 1 edge: where the glow begins
    float fullDamage = 20;        // a loss that flares at full strength
    float minimumFlare = 0.35f;   // even the smallest loss shows this much
    float armourFactor = 0.5f;    // losses of armour flare this much less
    float fadeTime = 0.7f;        // seconds from full strength to nothing
    float lowHealth = 25;         // health below which the edge pulses
    float pulseStrength = 0.3f;
    float pulseRate = 1.1f;       // pulses per second

    // Now shown, 0..1: the flare or the low-health pulse, whichever is stronger.
    float strength() const { return shown; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Damaged(QX_PlayerManager* player, float amount, bool armour);

    rt::Ref<rt::Image> image;
    rt::Ref<QX_PlayerManager> player;
    float flare = 0;
    float pulseTime = 0;
    float shown = 0;
};
