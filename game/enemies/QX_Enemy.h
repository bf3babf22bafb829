// A zombie: walks at the player vehicle, turns to face it, attacks in timed
// sequences (a blow or a thrown object), is knocked down for a while when hurt and
// dies when its health runs out, paying its points and reporting the kill. It never
// animates itself: each change of behaviour is a named message to a receiver.
#pragma once

#include <string>
#include <vector>

#include "platform/runtime/core/Component.h"

class QX_PlayerManager;
class QX_ThrowedObject;
namespace rt {
class Rigidbody;
class ParticleSystem;
class Slider;
}  // namespace rt

class QX_Enemy : public rt::Behaviour {
    RT_TYPE(QX_Enemy, rt::Behaviour)
public:
    std::string enemyName = "Enemy";
    float hp = 100;
    float attackDamage = 10;
    float randomizeAttackDamage = 0.8f;  // lower factor of the damage draw
    float attackDistance = 3;
    float attackRate = 1;   // seconds per attack; the blow lands at half of it
    float standUpRate = 3;  // seconds down after a hit before standing up
    float moveSpeed = 3;
    float rotateSpeed = 100;
    int points = 10;
    bool canThrowObjects = false;
    rt::Ref<QX_ThrowedObject> throwObject;
    rt::Ref<rt::GameObject> throwLocation;
    std::vector<std::string> attackSounds, hitSounds, dieSounds;  // clip names
    rt::Ref<rt::ParticleSystem> bloodParticles;
    rt::Ref<rt::Component> sendMessageComponent;
    std::string sendMessageAttacking = "AttackingMethod";
    std::string sendMessageWalking = "WalkingMethod";
    std::string sendMessageDying = "DyingMethod";
    std::string sendMessageOnHit = "OnHitMethod";
    std::string sendMessageOnStandingUp = "OnStandingUpMethod";
    bool showHPSlider = true;

    void Damage(float amount);

    const std::string& attackSound() const;
    const std::string& hitSound() const;
    const std::string& dieSound() const;
    bool hasDied() const { return died; }
    bool isDown() const { return onHitNow; }
    bool isAttacking() const { return onAttackNow; }
    rt::Slider* healthBar() const { return hpSlider.Get(); }
    bool healthBarShown() const;
    // The zombies of the engine that have not died, on active objects of a
    // scene, in the order their objects were created (as a search of every object
    // finds them), without searching.
    static std::vector<QX_Enemy*> Living(rt::Engine& engine);

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void OnCollisionEnter(const rt::Collision& collision) override;

private:
    void Move();
    void Rotate();
    void Die();
    void Send(const std::string& message);
    // A sound of the pool, in that group of the mix (the blows it takes and its
    // death are heard as hits; empty: "effects").
    void PlaySound(const std::vector<std::string>& pool, const char* group);
    rt::Routine AttackSequence();
    rt::Routine HitSequence();

    rt::Ref<QX_PlayerManager> playerVehicle;
    rt::Ref<rt::Rigidbody> rigid;
    bool canMove = true;
    bool canRotate = true;
    bool canAttack = false;
    bool died = false;
    bool oldCanMove = false;
    float distance = 0;
    bool onAttackNow = false;
    bool onHitNow = false;
    rt::Ref<rt::Slider> hpSlider;
    rt::Ref<rt::GameObject> hpBar;  // the bar's own object, shown while hurt and alive
};
