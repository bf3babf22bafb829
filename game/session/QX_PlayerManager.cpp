/*
 * Turns collisions into lost armour or health and ends the game when health is gone.
 * OnCollisionEnter filters contacts by layer and strength, then passes the loss to ChangeArmor or
 * ChangeHP, and the latter calls Die at zero. The change methods return early once died is set, so
 * neither late hits nor late points alter a finished run.
 */
#include "game/session/QX_PlayerManager.h"

#include <algorithm>
#include <cmath>

#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_Settings.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/physics/Collision.h"
#include "platform/runtime/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/WheelCollider.h"

rt::Event<QX_PlayerManager*, float, bool> QX_PlayerManager::OnDamaged;
rt::Event<QX_PlayerManager*, float> QX_PlayerManager::OnHardHit;

RT_REFLECT(QX_PlayerManager) {
    t.Field("currentScore", &QX_PlayerManager::currentScore);
    t.Field("hp", &QX_PlayerManager::hp);
    t.Field("armor", &QX_PlayerManager::armor);
    t.Field("damage", &QX_PlayerManager::damage);
    t.Field("takeDamageFromLayer", &QX_PlayerManager::takeDamageFromLayer);
    t.Method("ChangeHP", &QX_PlayerManager::ChangeHP);
    t.Method("ChangeArmor", &QX_PlayerManager::ChangeArmor);
    t.Method("ChangeScore", &QX_PlayerManager::ChangeScore);
}

void QX_PlayerManager::Awake() {
    carController = GetComponent<rt::VehicleController>();
    rigid = GetComponent<rt::Rigidbody>();
    gameObject().tag = QX_Settings::Instance()->playerTag;
}

void QX_PlayerManager::OnEnable() {
    const int layer = engine().project().NameToLayer(QX_Settings::Instance()->wheelColliderLayer);
    for (rt::WheelCollider* wheel : gameObject().GetComponentsInChildren<rt::WheelCollider>())
        wheel->gameObject().layer = layer;
}

// Uses the length of the velocity, so reversing also gives a positive speed; 10 units per second
// reads as 36 km/h.
void QX_PlayerManager::Update() { speed = glm::length(rigid->velocity()) * 3.6f; }

void QX_PlayerManager::ChangeHP(float amount) {
    if (died) return;
    const float before = hp;
    hp = std::clamp(hp + amount, 0.0f, 100.0f);
    // Reports what was really lost after the clamp: a change of -20 at 5 health raises 5. Healing
    // raises nothing.
    if (hp < before) OnDamaged.Raise(this, before - hp, false);
    if (hp <= 0) Die();
}

void QX_PlayerManager::ChangeArmor(float amount) {
    if (died) return;
    const float before = armor;
    // Loss beyond the remaining armour is dropped, not passed on to health: -30 at 10 armour
    // leaves 0. There is no upper limit.
    armor = std::max(armor + amount, 0.0f);
    if (armor < before) OnDamaged.Raise(this, before - armor, true);
}

void QX_PlayerManager::ChangeScore(int amount) {
    if (died) return;
    currentScore += float(amount);
    rt::GameObject* label =
        Instantiate(*QX_Settings::Instance()->pointsCanvas, transform().position(), rt::Quat{1, 0, 0, 0});
    // Points read as "+10" in gold above the vehicle, unlike the damage numbers.
    label->SendMessage("ShowAsScore");
    // The label gets the full amount even when the clamp below takes less from the score.
    label->SendMessage("Display", amount, true);
    currentScore = std::max(currentScore, 0.0f);
}

void QX_PlayerManager::Die() {
    // Set before FinishGame, so a change method called from inside it returns at once and cannot
    // start a second death.
    died = true;
    QX_GamePlayManager::Instance(engine())->FinishGame(false);
    Instantiate(*QX_Settings::Instance()->explosion, transform().position(), transform().rotation(), &transform());
}

void QX_PlayerManager::OnCollisionEnter(const rt::Collision& collision) {
    if (!takeDamageFromLayer.Contains(collision.gameObject->layer)) return;
    if (collision.contacts.empty()) return;
    const rt::Vec3 rv = collision.relativeVelocity;
    const rt::Vec3 n = collision.contacts.front().normal;
    const rt::Vec3 up = transform().up();
    // Contacts along the vehicle's up axis (driving, landing flat) barely count;
    // side and front impacts count fully.
    const float k = 1 - std::abs(glm::dot(up, n));
    const rt::Vec3 v = rv * k;
    const float m = glm::length(v);
    // Avoids dividing by zero; a zero direction makes the impact 0, which the threshold below
    // rejects.
    const rt::Vec3 d = m > 0.00001f ? v / m : rt::Vec3(0);
    const float impact = m * std::abs(glm::dot(n, d));
    if (impact < 5) return;
    // The loss follows the whole scaled speed, not just the part along the normal. With a level
    // normal, 20 units per second at 60 degrees to it gives an impact of 10 and a loss of 10;
    // head-on, the impact is 20 and the loss still 10.
    const float loss = 0.5f * m;
    OnHardHit.Raise(this, impact);
    if (armor > 0) ChangeArmor(-loss);
    else ChangeHP(-loss);
}
