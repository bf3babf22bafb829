/*
 * Stores the camera shake choice as an integer; a value never stored counts as on.
 */
#include "game/session/ComfortOptions.h"

#include "platform/runtime/services/PrefsStore.h"

namespace comfort {

bool CameraShake() { return rt::Prefs::GetInt(kCameraShake, 1) != 0; }

void SetCameraShake(bool on) { rt::Prefs::SetInt(kCameraShake, on ? 1 : 0); }

}  // namespace comfort
