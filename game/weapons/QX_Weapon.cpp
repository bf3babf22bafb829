#include "game/weapons/QX_Weapon.h"

#include "game/enemies/QX_Enemy.h"
#include "game/session/QX_PlayerManager.h"
#include "game/session/QX_Settings.h"
#include "game/weapons/QX_Weapons.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/physics/Collider.h"
#include "platform/runtime/physics/Collision.h"
#include "platform/runtime/render/ParticleSystem.h"
#include "platform/vehicle/VehicleController.h"

RT_REFLECT(QX_Weapon) {
    t.Field("weaponName", &QX_Weapon::weaponName);
    t.Field("hp", &QX_Weapon::hp);
    t.Field("durability", &QX_Weapon::durability);
    t.Field("attack", &QX_Weapon::attack);
    t.Field("attackOnMove", &QX_Weapon::attackOnMove);
    t.Field("particles", &QX_Weapon::particles);
    t.Field("hitSound", &QX_Weapon::hitSound);
}

namespace {
constexpr float kMinAttackSpeed = 10;     // km/h; below it weapons that attack on the move do nothing
constexpr float kParticleSpeed = 20;      // km/h; above it the particles emit
constexpr float kTriggerPauseSeconds = 1;  // between two hits through the trigger
}  // namespace

void QX_Weapon::Awake() {
    // Quiet until the first frame has measured the vehicle's speed.
    if (particles) particles->SetEmission(false);
}

void QX_Weapon::Start() {
    player = GetComponentInParent<QX_PlayerManager>(true);
    weapons = GetComponentInParent<QX_Weapons>(true);
    const int layer = engine().project().NameToLayer(QX_Settings::Instance()->weaponLayer);
    gameObject().layer = layer;
    for (rt::Transform* child : transform().children()) child->gameObject().layer = layer;
}

void QX_Weapon::Update() {
    if (player && particles) particles->SetEmission(player->speed > kParticleSpeed);
}

void QX_Weapon::OnDisable() {
    // Hiding the copy stops its pause half way; without this the trigger would
    // stay blocked for good once the copy is shown again.
    damaging = false;
}

bool QX_Weapon::TooSlow() const { return attackOnMove && player->speed < kMinAttackSpeed; }

void QX_Weapon::Hit(QX_Enemy& enemy) {
    enemy.Damage(attack);
    weapons->Damage(this, 10 / durability);
    if (!hitSound.empty())
        rt::VehicleController::CreateSoundSource(
            gameObject(),
            {.name = "WeaponHit", .clip = hitSound, .volume = 0.4f, .minDistance = 4, .maxDistance = 60, .group = "hits"});
}

rt::Routine QX_Weapon::Damage(QX_Enemy* enemy) {
    damaging = true;
    Hit(*enemy);
    co_await rt::WaitForSeconds(kTriggerPauseSeconds);
    damaging = false;
}

void QX_Weapon::DamageInstant(QX_Enemy* enemy) {
    damaging = true;
    Hit(*enemy);
    damaging = false;
    // A collision hit also ends a running trigger pause early.
    if (pause.IsRunning()) StopRoutine(pause);
}

void QX_Weapon::OnTriggerStay(rt::Collider& other) {
    QX_Enemy* enemy = other.GetComponentInParent<QX_Enemy>(true);
    if (!enemy || TooSlow() || damaging) return;
    pause = StartRoutine(Damage(enemy));
}

void QX_Weapon::OnCollisionEnter(const rt::Collision& collision) {
    QX_Enemy* enemy = collision.collider->GetComponentInParent<QX_Enemy>(true);
    if (!enemy || TooSlow()) return;
    DamageInstant(enemy);
}
