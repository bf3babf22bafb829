/*
 * Runs a zombie from waking to death: it chases the player's vehicle, strikes or throws within
 * range, staggers when hit and pays out points when killed. Update measures the distance and sets
 * the flags that gate moving, turning and attacking, while the attack and hit routines run across
 * frames and hold those flags until they end. Damage is where hp is lost, and it leads to Die,
 * whose died flag shuts out later updates and hits. Living lists the standing zombies from a
 * registry that Awake fills and OnDestroy empties.
 */
#include "game/enemies/QX_Enemy.h"

#include <algorithm>
#include <cmath>

#include "game/enemies/HitFlash.h"
#include "game/enemies/QX_ThrowedObject.h"
#include "game/enemies/QX_WaveManager.h"
#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_PlayerManager.h"
#include "game/session/QX_Settings.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Random.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/physics/Collider.h"
#include "platform/runtime/physics/Collision.h"
#include "platform/runtime/physics/Rigidbody.h"
#include "platform/runtime/render/ParticleSystem.h"
#include "platform/runtime/ui/Slider.h"
#include "platform/vehicle/VehicleController.h"

RT_REFLECT(QX_Enemy) {
    t.Field("enemyName", &QX_Enemy::enemyName);
    t.Field("hp", &QX_Enemy::hp);
    t.Field("attackDamage", &QX_Enemy::attackDamage);
    t.Field("randomizeAttackDamage", &QX_Enemy::randomizeAttackDamage);
    t.Field("attackDistance", &QX_Enemy::attackDistance);
    t.Field("attackRate", &QX_Enemy::attackRate);
    t.Field("standUpRate", &QX_Enemy::standUpRate);
    t.Field("moveSpeed", &QX_Enemy::moveSpeed);
    t.Field("rotateSpeed", &QX_Enemy::rotateSpeed);
    t.Field("points", &QX_Enemy::points);
    t.Field("canThrowObjects", &QX_Enemy::canThrowObjects);
    t.Field("throwObject", &QX_Enemy::throwObject);
    t.Field("throwLocation", &QX_Enemy::throwLocation);
    t.Field("attackSounds", &QX_Enemy::attackSounds);
    t.Field("hitSounds", &QX_Enemy::hitSounds);
    t.Field("dieSounds", &QX_Enemy::dieSounds);
    t.Field("bloodParticles", &QX_Enemy::bloodParticles);
    t.Field("sendMessageComponent", &QX_Enemy::sendMessageComponent);
    t.Field("sendMessageAttacking", &QX_Enemy::sendMessageAttacking);
    t.Field("sendMessageWalking", &QX_Enemy::sendMessageWalking);
    t.Field("sendMessageDying", &QX_Enemy::sendMessageDying);
    t.Field("sendMessageOnHit", &QX_Enemy::sendMessageOnHit);
    t.Field("sendMessageOnStandingUp", &QX_Enemy::sendMessageOnStandingUp);
    t.Field("showHPSlider", &QX_Enemy::showHPSlider);
    t.Method("Damage", &QX_Enemy::Damage);
}

namespace {
// at() throws std::out_of_range on an empty pool, so a pool needs at least one name before it is
// drawn from.
const std::string& Draw(rt::Random& random, const std::vector<std::string>& pool) {
    return pool.at(size_t(random.Range(0, int(pool.size()))));
}
}  // namespace

namespace {
// Every zombie that has woken and not been destroyed, per engine.
struct Zombies {
    // Plain pointers that own nothing: an entry is valid because OnDestroy takes it out again.
    std::vector<QX_Enemy*> all;
};
}  // namespace

std::vector<QX_Enemy*> QX_Enemy::Living(rt::Engine& engine) {
    std::vector<QX_Enemy*> out;
    for (QX_Enemy* z : engine.Registry<Zombies>().all) {
        const rt::GameObject& o = z->gameObject();
        if (z->died || o.IsTemplate() || !o.scene() || o.IsPendingDestroy() || !o.activeInHierarchy()) continue;
        out.push_back(z);
    }
    // Sorting by creation rank makes the order independent of the order of waking; the address
    // only separates components with the same rank.
    std::sort(out.begin(), out.end(), [](const QX_Enemy* a, const QX_Enemy* b) {
        const rt::GameObject &x = a->gameObject(), &y = b->gameObject();
        return x.creationRank() != y.creationRank() ? x.creationRank() < y.creationRank() : a < b;
    });
    return out;
}

void QX_Enemy::OnDestroy() { std::erase(engine().Registry<Zombies>().all, this); }

const std::string& QX_Enemy::attackSound() const { return Draw(engine().random(), attackSounds); }
const std::string& QX_Enemy::hitSound() const { return Draw(engine().random(), hitSounds); }
const std::string& QX_Enemy::dieSound() const { return Draw(engine().random(), dieSounds); }

void QX_Enemy::Awake() {
    engine().Registry<Zombies>().all.push_back(this);
    rigid = GetComponent<rt::Rigidbody>();
    // Physics contacts must not tip or spin the body; turning is done by Rotate on the transform.
    rigid->SetFreezeRotation(rt::AllAxes);
    gameObject().layer = engine().project().NameToLayer(QX_Settings::Instance()->enemyLayer);
    if (showHPSlider) {
        rt::GameObject* bar = Instantiate(*QX_Settings::Instance()->hpCanvas, transform().position(),
                                              transform().rotation(), &transform());
        hpSlider = bar->GetComponentInChildren<rt::Slider>(true);
        // The hp at waking becomes the full mark, so the bar later shows the share that is left of
        // it.
        hpSlider->SetMaxValue(hp);
        hpSlider->SetValue(hp);
        // A bar shows only on a hurt zombie that still stands: a full one over
        // every head, or an empty one over a corpse, only hides the crowd.
        hpBar = bar;
        bar->SetActive(false);
    }
    if (bloodParticles) bloodParticles->SetEmission(false);
}

void QX_Enemy::Send(const std::string& message) {
    sendMessageComponent->gameObject().SendMessage(message, {}, false);
}

void QX_Enemy::PlaySound(const std::vector<std::string>& pool, const char* group) {
    // Name and clip are separate draws, so a source's name need not match the clip it plays.
    // Dropping one draw would shift the engine's later random numbers.
    const std::string name = Draw(engine().random(), pool);
    const std::string clip = Draw(engine().random(), pool);
    rt::VehicleController::CreateSoundSource(
        gameObject(),
        {.name = name, .clip = clip, .volume = 0.5f, .minDistance = 10, .maxDistance = 100, .group = group});
}

void QX_Enemy::Update() {
    if (died) return;
    QX_GamePlayManager* session = QX_GamePlayManager::Instance(engine());
    // The frame that finds the vehicle just stores it; chasing begins with the next update.
    if (!playerVehicle) {
        if (session->playerVehicle) playerVehicle = session->playerVehicle;
        return;
    }
    distance = rt::math::Distance(transform().position(), session->playerVehicle->transform().position());
    // Refreshed per frame because AttackSequence reads it again halfway through, long after the
    // attack began.
    canAttack = distance <= attackDistance && !onHitNow;
    if (onAttackNow || onHitNow) {
        canMove = false;
        oldCanMove = false;
    } else {
        canMove = true;
        // oldCanMove remembers that the walking message has gone out, so it is sent once when
        // walking resumes and not on each frame of it.
        if (!oldCanMove) {
            Send(sendMessageWalking);
            oldCanMove = true;
        }
        Move();
    }
    if (canRotate) Rotate();
    if (canAttack && !onAttackNow) StartRoutine(AttackSequence());
}

void QX_Enemy::Move() { transform().Translate({0, 0, moveSpeed * engine().time().delta()}, rt::Space::Self); }

// Turns at a fixed rate towards the vehicle. The sign of the cross product's upward part picks the
// side: forward (0,0,1) and target (1,0,0) give s = 1, a positive turn about up. Within an angle
// of 2 it stops, which keeps it from swinging from side to side.
void QX_Enemy::Rotate() {
    const rt::Vec3 forward = transform().forward();
    const rt::Vec3 target = playerVehicle->transform().position() - transform().position();
    if (rt::math::Angle(forward, target) <= 2) return;
    const float s = glm::dot(rt::math::Up, glm::cross(forward, target));
    if (s == 0) return;
    const float side = s > 0 ? 1.0f : -1.0f;
    transform().Rotate(rt::math::Up, side * rotateSpeed * engine().time().delta(), rt::Space::Self);
}

rt::Routine QX_Enemy::AttackSequence() {
    Send(sendMessageAttacking);
    PlaySound(attackSounds, "");
    // The damage is settled as the swing starts: attackDamage 10 with randomizeAttackDamage 0.5
    // draws between 5 and 10.
    const float drawn = attackDamage * engine().random().Range(randomizeAttackDamage, 1.0f);
    onAttackNow = true;
    float elapsed = 0;
    while (elapsed < attackRate * 0.5f) {
        co_await rt::NextFrame();
        elapsed += engine().time().delta();
    }
    // The blow lands at half of attackRate, and only if the vehicle is still in range and no hit
    // has interrupted. Death cancels it too, since Die clears canAttack and Update no longer sets
    // it.
    if (canAttack && !onHitNow) {
        if (canThrowObjects) {
            rt::Transform& from = throwLocation->transform();
            QX_ThrowedObject* thrown = Instantiate(*throwObject, from.position(), from.rotation());
            thrown->damage = drawn;
        } else if (distance <= attackDistance) {
            playerVehicle->ChangeHP(-drawn);
        }
    }
    // elapsed carries on from the first half, so the whole attack lasts attackRate: with 2 s, the
    // blow falls at 1 s and the next attack may start after 2 s.
    while (elapsed < attackRate) {
        co_await rt::NextFrame();
        elapsed += engine().time().delta();
    }
    onAttackNow = false;
}

// Holds the zombie still for standUpRate plus 3 seconds, as onHitNow blocks moving and attacking.
// Damage taken meanwhile still counts but does not restart the sequence.
rt::Routine QX_Enemy::HitSequence() {
    Send(sendMessageOnHit);
    PlaySound(hitSounds, "hits");
    onHitNow = true;
    canRotate = false;
    if (bloodParticles) {
        bloodParticles->SetEmission(true);
        bloodParticles->Play(true);
    }
    float elapsed = 0;
    while (elapsed < standUpRate) {
        co_await rt::NextFrame();
        elapsed += engine().time().delta();
    }
    if (bloodParticles) bloodParticles->SetEmission(false);
    // A zombie killed during the wait must not be told to stand up over its dying message.
    if (died) {
        canRotate = true;
        co_return;
    }
    Send(sendMessageOnStandingUp);
    co_await rt::WaitForSeconds(3);
    onHitNow = false;
    canRotate = true;
}

void QX_Enemy::Damage(float amount) {
    if (died) return;
    hp -= amount;
    rt::GameObject* label = Instantiate(*QX_Settings::Instance()->pointsCanvas, transform().position(), rt::Quat{1, 0, 0, 0});
    // The label shows whole points: the damage is rounded to the nearest one.
    label->SendMessage("Display", int(std::lround(amount)), true);
    HitFlash* flash = GetComponent<HitFlash>();
    if (!flash) flash = gameObject().AddComponent<HitFlash>();
    flash->Flash();
    if (showHPSlider) {
        hpSlider->SetValue(hp);
        if (hpBar) hpBar->SetActive(hp > 0);
    }
    // Started for a killing hit as well; Die then sets died, and the sequence ends before standing
    // up.
    if (!onHitNow) StartRoutine(HitSequence());
    if (hp <= 0) Die();
}

bool QX_Enemy::healthBarShown() const { return hpBar && hpBar->activeSelf(); }

void QX_Enemy::Die() {
    onAttackNow = false;
    onHitNow = false;
    canAttack = false;
    canMove = false;
    canRotate = false;
    // Set before the score and the wave manager are told, so a further hit returns early and the
    // kill counts once.
    died = true;
    if (hpBar) hpBar->SetActive(false);
    // The 5 second delay leaves the body in place while the dying message and sound play out;
    // Living already skips it.
    Destroy(&gameObject(), 5);
    Send(sendMessageDying);
    PlaySound(dieSounds, "hits");
    playerVehicle->ChangeScore(points);
    QX_WaveManager::Instance(engine())->EnemyKiled(this);
}

void QX_Enemy::OnCollisionEnter(const rt::Collision& collision) {
    if (died) return;
    QX_PlayerManager* vehicle = collision.collider->GetComponentInParent<QX_PlayerManager>();
    if (!vehicle || vehicle->speed < 20) return;
    // Ramming scales with speed: damage 50 at speed 40 takes 50 * 40 / 50 = 40 hp, and speed 50
    // deals exactly the vehicle's damage. Contacts below 20 do nothing.
    Damage(vehicle->damage * vehicle->speed / 50);
}
