// The player vehicle's health, armour, ramming strength and score: measures the
// speed, turns hard impacts into armour or health loss, shows floating labels for
// scored points, and when health runs out ends the game with failure and explodes.
#pragma once

#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/Event.h"

namespace rt {
class VehicleController;
class Rigidbody;
}  // namespace rt

class QX_PlayerManager : public rt::Behaviour {
    RT_TYPE(QX_PlayerManager, rt::Behaviour)
public:
    rt::Ref<rt::VehicleController> carController;
    rt::Ref<rt::Rigidbody> rigid;
    float currentScore = 0;  // never below 0 after a change
    float speed = 0;         // km/h, measured each frame
    float hp = 50;           // clamped to 0..100 by every change
    float armor = 50;        // kept at 0 or above; absorbs collision damage only
    float damage = 50;       // ramming strength
    rt::LayerMask takeDamageFromLayer{1};

    // Raised when the vehicle loses health or armour, with the amount lost (above 0)
    // and whether it came out of the armour; the screen's damage edge listens.
    static rt::Event<QX_PlayerManager*, float, bool> OnDamaged;
    // Raised by a collision hard enough to cost armour or health, with the impact
    // speed along the contact (world units per second); the chase camera shakes.
    static rt::Event<QX_PlayerManager*, float> OnHardHit;

    void ChangeHP(float amount);
    void ChangeArmor(float amount);
    void ChangeScore(int amount);
    bool hasDied() const { return died; }

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnCollisionEnter(const rt::Collision& collision) override;

private:
    void Die();
    bool died = false;
};
