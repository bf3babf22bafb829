/*
 * Takes the highest health seen so far as the full mark, divides the current health by it, and
 * switches the smoke and fire objects by that share. With a peak of 60 and the default thresholds,
 * smoke shows from 20 down and fire from 6 down.
 */
#include "game/presentation/QX_VehicleWear.h"

#include <algorithm>

#include "game/session/QX_PlayerManager.h"
#include "platform/runtime/core/Engine.h"

RT_REFLECT(QX_VehicleWear) {
    t.Field("player", &QX_VehicleWear::player);
    t.Field("smoke", &QX_VehicleWear::smoke);
    t.Field("fire", &QX_VehicleWear::fire);
    t.Field("smokeBelow", &QX_VehicleWear::smokeBelow);
    t.Field("fireBelow", &QX_VehicleWear::fireBelow);
}

float QX_VehicleWear::healthShare() const {
    const QX_PlayerManager* p = player.Get();
    // With no vehicle or no health seen yet the share counts as full, which also keeps the
    // division away from zero.
    if (!p || fullHP <= 0) return 1;
    return std::clamp(p->hp / fullHP, 0.0f, 1.0f);
}

void QX_VehicleWear::Start() {
    if (!player) player = gameObject().GetComponent<QX_PlayerManager>();
    Update();
}

void QX_VehicleWear::Update() {
    const QX_PlayerManager* p = player.Get();
    if (!p) return;
    // The full health is the most seen, so upgrades and repairs after the start count.
    fullHP = std::max(fullHP, p->hp);
    const float share = healthShare();
    // SetActive is called just when the wanted state differs from the present one, so a running
    // effect is not switched again every frame.
    if (rt::GameObject* s = smoke.Get(); s && s->activeSelf() != (share <= smokeBelow)) s->SetActive(share <= smokeBelow);
    if (rt::GameObject* f = fire.Get(); f && f->activeSelf() != (share <= fireBelow)) f->SetActive(share <= fireBelow);
}
