#include "game/session/ComfortOptions.h"

#include "platform/runtime/services/PrefsStore.h"

namespace comfort {

bool CameraShake() { return rt::Prefs::GetInt(kCameraShake, 1) != 0; }

void SetCameraShake(bool on) { rt::Prefs::SetInt(kCameraShake, on ? 1 : 0); }

CameraDistance GetCameraDistance() {
    const int stored = rt::Prefs::GetInt(kCameraDistance, int(CameraDistance::Normal));
    return stored >= 0 && stored <= 2 ? CameraDistance(stored) : CameraDistance::Normal;
}

void SetCameraDistance(CameraDistance distance) { rt::Prefs::SetInt(kCameraDistance, int(distance)); }

void CycleCameraDistance() { SetCameraDistance(CameraDistance((int(GetCameraDistance()) + 1) % 3)); }

float CameraViewScale() {
    switch (GetCameraDistance()) {
        case CameraDistance::Near: return 0.8f;
        case CameraDistance::Normal: return 1;
        case CameraDistance::Far: return 1.25f;
    }
    return 1;
}

}  // namespace comfort
