#include "game/presentation/QX_Camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/session/ComfortOptions.h"
#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_PlayerManager.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/render/Animator.h"
#include "platform/runtime/render/Camera.h"

RT_REFLECT(QX_Camera) {
    t.Field("canTrack", &QX_Camera::canTrack);
    t.Field("distance", &QX_Camera::distance);
    t.Field("field", &QX_Camera::field);
    t.Field("minDistance", &QX_Camera::minDistance);
    t.Field("maxDistance", &QX_Camera::maxDistance);
    t.Field("minHeight", &QX_Camera::minHeight);
    t.Field("maxHeight", &QX_Camera::maxHeight);
    t.Field("maxSidewaysTransform", &QX_Camera::maxSidewaysTransform);
    t.Field("minFOV", &QX_Camera::minFOV);
    t.Field("maxFOV", &QX_Camera::maxFOV);
    t.Field("portraitWiden", &QX_Camera::portraitWiden);
    t.Field("yawFactor", &QX_Camera::yawFactor);
    t.Field("animationIntro", &QX_Camera::animationIntro);
    t.Field("animationCountDown", &QX_Camera::animationCountDown);
    t.Field("shakeAmplitude", &QX_Camera::shakeAmplitude);
    t.Field("shakeRoll", &QX_Camera::shakeRoll);
    t.Field("shakeFrequency", &QX_Camera::shakeFrequency);
    t.Field("shakeDecay", &QX_Camera::shakeDecay);
    t.Field("shakeFullImpact", &QX_Camera::shakeFullImpact);
}

void QX_Camera::Awake() {
    cam = GetComponentInChildren<rt::Camera>(true);
    animator = GetComponentInChildren<rt::Animator>(true);
    if (cam) {
        restPosition = cam->transform().localPosition();
        restRotation = cam->transform().localRotation();
    }
}

void QX_Camera::OnEnable() {
    QX_GamePlayManager::OnPlayerSpawned.Subscribe(this, &QX_Camera::PlayerSpawned);
    QX_GamePlayManager::OnCountDownStarted.Subscribe(this, &QX_Camera::CountDownStarted);
    QX_GamePlayManager::OnGameStarted.Subscribe(this, &QX_Camera::GameStarted);
    QX_PlayerManager::OnHardHit.Subscribe(this, &QX_Camera::HardHit);
    QX_GamePlayManager::OnGamePaused.Subscribe(this, &QX_Camera::GamePaused);
    viewScale = comfort::CameraViewScale(engine());
}

void QX_Camera::OnDisable() {
    QX_GamePlayManager::OnPlayerSpawned.Unsubscribe(this, &QX_Camera::PlayerSpawned);
    QX_GamePlayManager::OnCountDownStarted.Unsubscribe(this, &QX_Camera::CountDownStarted);
    QX_GamePlayManager::OnGameStarted.Unsubscribe(this, &QX_Camera::GameStarted);
    QX_PlayerManager::OnHardHit.Unsubscribe(this, &QX_Camera::HardHit);
    QX_GamePlayManager::OnGamePaused.Unsubscribe(this, &QX_Camera::GamePaused);
}

// In a wave the camera distance changes only in the pause panel: it is read again
// as the game pauses and resumes, never frame by frame.
void QX_Camera::GamePaused(bool) { viewScale = comfort::CameraViewScale(engine()); }

void QX_Camera::PlayerSpawned(QX_PlayerManager* player) { playerVehicle = &player->gameObject(); }

void QX_Camera::CountDownStarted() {
    if (animator) animator->Play(animationCountDown);
}

void QX_Camera::GameStarted() {
    canTrack = true;
    viewScale = comfort::CameraViewScale(engine());
    const rt::Vec3 p = transform().position();
    transform().SetPosition({p.x, minHeight, p.z});
    orgPos = transform().position();
    if (animator) {
        animator->SetEnabled(false);
        cam->transform().SetLocalPosition(rt::Vec3(0));
        cam->transform().SetLocalRotation(rt::Quat(1, 0, 0, 0));
    }
    // Tracking widens the view from here towards its target: a zoom-out as play begins.
    cam->fieldOfView = 5;
    restPosition = cam->transform().localPosition();
    restRotation = cam->transform().localRotation();
}

// After the vehicle has moved this frame, so the view does not lag a step behind.
void QX_Camera::LateUpdate() {
    if (cam && cam->isActiveAndEnabled() && playerVehicle && canTrack) {
        Track();
        ApplyShake();
    }
}

void QX_Camera::HardHit(QX_PlayerManager* player, float impact) {
    if (!playerVehicle || &player->gameObject() != playerVehicle.Get()) return;
    // With the default of 20, an impact of 10 adds 0.5. The lower bound keeps a setting of 0 from
    // dividing by zero.
    Shake(impact / std::max(shakeFullImpact, 1e-3f));
}

void QX_Camera::Shake(float strength) {
    if (strength <= 0 || !comfort::CameraShake(engine())) return;
    if (shake <= 0) shakeTime = 0;
    shake = std::min(1.0f, shake + strength);
}

// Moves the camera off its resting place by a wobble of two unrelated rates per
// axis, scaled by the square of the strength so small knocks stay small.
void QX_Camera::ApplyShake() {
    if (shake > 0 && !comfort::CameraShake(engine())) shake = 0;  // turned off mid-shake
    rt::Transform& lens = cam->transform();
    if (shake <= 0) {
        if (shaken) {
            lens.SetLocalPosition(restPosition);
            lens.SetLocalRotation(restRotation);
            shaken = false;
        }
        return;
    }
    const float dt = engine().time().delta();
    shakeTime += dt;
    const float k = shake * shake;
    const float w = 2 * std::numbers::pi_v<float> * shakeFrequency * shakeTime;
    // Each axis stays within -1..1, so the move stays within the amplitude.
    const rt::Vec3 offset = rt::Vec3{std::sin(w) * 0.7f + std::sin(w * 2.3f + 1.3f) * 0.3f,
                                     std::sin(w * 1.2f + 0.5f) * 0.6f + std::sin(w * 2.9f + 2.1f) * 0.4f, 0} *
                            0.7071f;
    const float roll = shakeRoll * k * std::sin(w * 0.8f + 0.9f);
    lens.SetLocalPosition(restPosition + restRotation * (offset * (shakeAmplitude * k)));
    lens.SetLocalRotation(restRotation * rt::math::Euler(0, 0, roll));
    shaken = true;
    shake = std::max(0.0f, shake - shakeDecay * dt);
}

void QX_Camera::Track() {
    const rt::Vec3 p = playerVehicle->transform().position();
    distance = glm::length(p - orgPos);
    field = std::clamp((distance - minDistance) / (maxDistance - minDistance), 0.0f, 1.0f);
    // The player's camera distance narrows or widens the whole range alike.
    // A tall screen sees little to the sides at the same vertical angle: it gets a
    // wider one, so the crowd around the vehicle stays in view.
    const float tall = cam->aspect() < 1 ? portraitWiden : 1.0f;
    const float targetFov = (maxFOV + (minFOV - maxFOV) * field) * viewScale * tall;
    const float s = std::clamp(3 * engine().time().delta(), 0.0f, 1.0f);
    cam->fieldOfView += s * (targetFov - cam->fieldOfView);

    rt::Vec3 rig = orgPos + rt::math::Up * (maxHeight * field);
    rig.x += (p.x - rig.x) * maxSidewaysTransform;
    transform().SetPosition(rig);
    transform().LookAt(p, rt::math::Up);
    // Props that stand between the lens and the vehicle's body fade while they do.
    cam->focus = p + rt::math::Up * 0.8f;
    const float roll = (rig.x + p.x) * yawFactor;
    transform().SetRotation(transform().rotation() * rt::math::Euler(0, 0, roll));
}
