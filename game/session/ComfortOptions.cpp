/*
 * Keeps two player settings as integers in the preferences store and holds no copy of them, so a
 * getter sees the latest write.
 */
#include "game/session/ComfortOptions.h"

#include "platform/runtime/services/PrefsStore.h"

namespace comfort {

bool CameraShake(rt::Engine& engine) { return rt::Prefs::GetInt(engine, kCameraShake, 1) != 0; }

void SetCameraShake(rt::Engine& engine, bool on) { rt::Prefs::SetInt(engine, kCameraShake, on ? 1 : 0); }

CameraDistance GetCameraDistance(rt::Engine& engine) {
    const int stored = rt::Prefs::GetInt(engine, kCameraDistance, int(CameraDistance::Normal));
    // A stored number outside 0..2, such as 7, reads as Normal.
    return stored >= 0 && stored <= 2 ? CameraDistance(stored) : CameraDistance::Normal;
}

void SetCameraDistance(rt::Engine& engine, CameraDistance distance) {
    rt::Prefs::SetInt(engine, kCameraDistance, int(distance));
}

void CycleCameraDistance(rt::Engine& engine) {
    // Steps from the checked value: Far gives (2 + 1) % 3 = 0, which is Near.
    SetCameraDistance(engine, CameraDistance((int(GetCameraDistance(engine)) + 1) % 3));
}

float CameraViewScale(rt::Engine& engine) {
    switch (GetCameraDistance(engine)) {
        case CameraDistance::Near: return 0.8f;
        case CameraDistance::Normal: return 1;
        case CameraDistance::Far: return 1.25f;
    }
    return 1;
}

}  // namespace comfort
