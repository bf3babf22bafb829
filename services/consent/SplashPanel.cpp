#include "services/consent/SplashPanel.h"

#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/core/Time.h"

RT_REFLECT(SplashPanel) { t.Field("seconds", &SplashPanel::seconds); }

// Each activation starts the count afresh, so a panel shown again stays for its full time.
void SplashPanel::OnEnable() { shownFor = 0; }

void SplashPanel::Update() {
    if (rt::Time::timeScale() <= 0) return;
    shownFor += rt::Time::unscaledDeltaTime();
    // Deactivating the object also stops this count until something shows the panel again.
    if (shownFor >= seconds) gameObject().SetActive(false);
}
