/*
 * Switches its own object off after enough unpaused real time.
 */
#include "services/consent/SplashPanel.h"

#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/core/Engine.h"

RT_REFLECT(SplashPanel) { t.Field("seconds", &SplashPanel::seconds); }

// A panel shown again gets its full time again.
void SplashPanel::OnEnable() { shownFor = 0; }

void SplashPanel::Update() {
    if (engine().time().timeScale <= 0) return;
    shownFor += engine().time().unscaledDeltaTime;
    if (shownFor >= seconds) gameObject().SetActive(false);
}
