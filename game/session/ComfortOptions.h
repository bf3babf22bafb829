// The player's comfort settings, kept in the store: whether the chase camera shakes
// on hard hits, and how close it frames the vehicle. They are read where they take effect, so a change made in an
// options panel holds from the next frame, in the garage and in a wave alike.
#pragma once

namespace rt {
class Engine;
}

namespace comfort {

// The store's key of the camera shake setting: 1 on (the default), 0 off.
inline constexpr const char* kCameraShake = "CameraShake";

// In the engine's store.
bool CameraShake(rt::Engine& engine);
void SetCameraShake(rt::Engine& engine, bool on);

// The store's key of the camera distance: 0 near, 1 normal (the default), 2 far.
inline constexpr const char* kCameraDistance = "CameraDistance";
enum class CameraDistance { Near = 0, Normal = 1, Far = 2 };

CameraDistance GetCameraDistance(rt::Engine& engine);
void SetCameraDistance(rt::Engine& engine, CameraDistance distance);
// Near, normal, far, then near again.
void CycleCameraDistance(rt::Engine& engine);
// What the chase camera's field of view is multiplied by: below 1 frames the
// vehicle closer, above 1 shows more of the arena around it.
float CameraViewScale(rt::Engine& engine);

}  // namespace comfort
