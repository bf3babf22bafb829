/*
 * After the frame's other updates it works out a place behind the session's vehicle, moves part of
 * the way there and then aims. Without a session or vehicle the camera stays where it is.
 */
#include "game/presentation/FollowCamera.h"

#include <cmath>

#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_PlayerManager.h"
#include "platform/runtime/core/Engine.h"

RT_REFLECT(FollowCamera) {
    t.Field("distance", &FollowCamera::distance);
    t.Field("height", &FollowCamera::height);
    t.Field("lookHeight", &FollowCamera::lookHeight);
    t.Field("smoothing", &FollowCamera::smoothing);
}

void FollowCamera::LateUpdate() {
    QX_GamePlayManager* session = QX_GamePlayManager::Instance();
    if (!session || !session->playerVehicle) return;
    rt::Transform& target = session->playerVehicle->transform();
    rt::Vec3 back = target.forward();
    back.y = 0;
    // A vehicle pointing straight up or down has no level direction to normalize.
    back = glm::length(back) > 1e-3f ? glm::normalize(back) : rt::math::Forward;
    const rt::Vec3 wanted = target.position() - back * distance + rt::Vec3(0, height, 0);
    // Unscaled, so the view settles also while the game is paused.
    const float t = 1 - std::exp(-smoothing * rt::Time::unscaledDeltaTime());
    // The share t suits any frame length: smoothing 4 over 1/60 s closes about 6% of the gap.
    transform().SetPosition(glm::mix(transform().position(), wanted, t));
    transform().LookAt(target.position() + rt::Vec3(0, lookHeight, 0));
}
