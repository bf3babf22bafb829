// The player's comfort settings, kept in the store: whether the chase camera shakes
// on hard hits. They are read where they take effect, so a change made in an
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

}  // namespace comfort
