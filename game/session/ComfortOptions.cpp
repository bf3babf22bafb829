#include "game/session/ComfortOptions.h"

#include "platform/runtime/services/PrefsStore.h"

namespace comfort {

bool CameraShake(rt::Engine& engine) { return rt::Prefs::GetInt(engine, kCameraShake, 1) != 0; }

void SetCameraShake(rt::Engine& engine, bool on) { rt::Prefs::SetInt(engine, kCameraShake, on ? 1 : 0); }

}  // namespace comfort
