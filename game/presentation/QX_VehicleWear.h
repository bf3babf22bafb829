// Shows how battered the player vehicle is: its smoke effect starts when health
// falls to a share of what it started with, its fire effect at a smaller share,
// and both stop again when health comes back. Purely visual: it only reads the
// vehicle's health and switches its effect objects on and off.
#pragma once

#include "platform/runtime/core/Component.h"

class QX_PlayerManager;

class QX_VehicleWear : public rt::Behaviour {
    RT_TYPE(QX_VehicleWear, rt::Behaviour)
public:
    rt::Ref<QX_PlayerManager> player;  // empty: the one on this object
    rt::Ref<rt::GameObject> smoke;     // shown at or below smokeBelow of full health
    rt::Ref<rt::GameObject> fire;      // shown at or below fireBelow of full health
    float smokeBelow = 1.0f / 3;
    float fireBelow = 0.1f;

    // Health as a share of the most the vehicle has had (0..1).
    float healthShare() const;

protected:
    void Start() override;
    void Update() override;

private:
    float fullHP = 0;
};
