// A mounted weapon copy: damages zombies by touching them. A zombie inside the
// weapon's trigger volume is hit at most once a second (one zombie per second for
// the whole trigger); a zombie colliding with its solid collider is hit once per
// collision. Weapons that attack on the move do nothing below 10 km/h. Each hit
// wears the weapon's kind through the loadout. Its particles run above 20 km/h.
//
// Trigger volumes and solid colliders sit on the weapon's own object, which is
// where contact callbacks arrive.
#pragma once

#include <string>

#include "platform/runtime/core/Component.h"

class QX_Enemy;
class QX_PlayerManager;
class QX_Weapons;
namespace rt {
class ParticleSystem;
}

class QX_Weapon : public rt::Behaviour {
    RT_TYPE(QX_Weapon, rt::Behaviour)
public:
    std::string weaponName;  // the kind's ownership key; set by the loadout
    float hp = 100;          // the kind's maximum wear; wear itself is kept per kind
    float durability = 100;  // each hit adds 10 / durability of wear
    float attack = 10;       // damage per hit
    bool attackOnMove = true;  // does nothing while the vehicle is below 10 km/h
    rt::Ref<rt::ParticleSystem> particles;  // optional; emits above 20 km/h
    rt::Ref<QX_PlayerManager> player;
    rt::Ref<QX_Weapons> weapons;
    bool damaging = false;  // a hit is in progress; blocks new trigger hits
    // A sound played at each hit (a clip name); optional.
    std::string hitSound;

    // The trigger hit: the hit, then a one-second pause with `damaging` set.
    rt::Routine Damage(QX_Enemy* enemy);
    // The same hit without the pause.
    void DamageInstant(QX_Enemy* enemy);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnTriggerStay(rt::Collider& other) override;
    void OnCollisionEnter(const rt::Collision& collision) override;

private:
    void Hit(QX_Enemy& enemy);
    bool TooSlow() const;
    rt::RoutineHandle pause;
};
