#include "game/presentation/QX_Camera.h"

#include <algorithm>

#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_PlayerManager.h"
#include "platform/runtime/core/Time.h"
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
    t.Field("yawFactor", &QX_Camera::yawFactor);
    t.Field("animationIntro", &QX_Camera::animationIntro);
    t.Field("animationCountDown", &QX_Camera::animationCountDown);
}

void QX_Camera::Awake() {
    cam = GetComponentInChildren<rt::Camera>(true);
    animator = GetComponentInChildren<rt::Animator>(true);
}

void QX_Camera::OnEnable() {
    QX_GamePlayManager::OnPlayerSpawned.Subscribe(this, &QX_Camera::PlayerSpawned);
    QX_GamePlayManager::OnCountDownStarted.Subscribe(this, &QX_Camera::CountDownStarted);
    QX_GamePlayManager::OnGameStarted.Subscribe(this, &QX_Camera::GameStarted);
}

void QX_Camera::OnDisable() {
    QX_GamePlayManager::OnPlayerSpawned.Unsubscribe(this, &QX_Camera::PlayerSpawned);
    QX_GamePlayManager::OnCountDownStarted.Unsubscribe(this, &QX_Camera::CountDownStarted);
    QX_GamePlayManager::OnGameStarted.Unsubscribe(this, &QX_Camera::GameStarted);
}

void QX_Camera::PlayerSpawned(QX_PlayerManager* player) { playerVehicle = &player->gameObject(); }

void QX_Camera::CountDownStarted() {
    if (animator) animator->Play(animationCountDown);
}

void QX_Camera::GameStarted() {
    canTrack = true;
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
}

// After the vehicle has moved this frame, so the view does not lag a step behind.
void QX_Camera::LateUpdate() {
    if (cam && cam->isActiveAndEnabled() && playerVehicle && canTrack) Track();
}

void QX_Camera::Track() {
    const rt::Vec3 p = playerVehicle->transform().position();
    distance = glm::length(p - orgPos);
    field = std::clamp((distance - minDistance) / (maxDistance - minDistance), 0.0f, 1.0f);
    const float targetFov = maxFOV + (minFOV - maxFOV) * field;
    const float s = std::clamp(3 * rt::Time::deltaTime(), 0.0f, 1.0f);
    cam->fieldOfView += s * (targetFov - cam->fieldOfView);

    rt::Vec3 rig = orgPos + rt::math::Up * (maxHeight * field);
    rig.x += (p.x - rig.x) * maxSidewaysTransform;
    transform().SetPosition(rig);
    transform().LookAt(p, rt::math::Up);
    const float roll = (rig.x + p.x) * yawFactor;
    transform().SetRotation(transform().rotation() * rt::math::Euler(0, 0, roll));
}
