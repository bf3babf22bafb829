/*
 * Scales a pool through three phases on one clock, spread, stay and shrink, then destroys its
 * object.
 */
#include "game/enemies/QX_BloodPool.h"

#include <algorithm>

#include "platform/runtime/core/Engine.h"

RT_REFLECT(QX_BloodPool) {
    t.Field("spreadTime", &QX_BloodPool::spreadTime);
    t.Field("stayTime", &QX_BloodPool::stayTime);
    t.Field("fadeTime", &QX_BloodPool::fadeTime);
}

void QX_BloodPool::OnEnable() {
    fullScale = transform().localScale();
    // The full scale must be read before the cut to a tenth.
    elapsed = 0;
    transform().SetLocalScale(fullScale * 0.1f);
}

void QX_BloodPool::Update() {
    elapsed += engine().time().delta();
    float share = 1;
    // With the defaults, 0.3 s gives 0.1 + 0.9 * 0.5 = 0.55, and 14.7 s gives 1 - 1.5 / 3 = 0.5.
    if (elapsed < spreadTime) share = 0.1f + 0.9f * std::sqrt(elapsed / spreadTime);  // fast, then slowing
    else if (elapsed > spreadTime + stayTime) share = 1 - (elapsed - spreadTime - stayTime) / std::max(fadeTime, 0.01f);
    if (share <= 0) {
        Destroy(&gameObject());
        return;
    }
    transform().SetLocalScale(fullScale * share);
}
