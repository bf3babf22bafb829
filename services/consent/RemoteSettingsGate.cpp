/*
 * Polls the remote settings manager each frame and activates `target` once, either when the first
 * fetch is settled or when the time limit is reached.
 */
#include "services/consent/RemoteSettingsGate.h"

#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/core/Engine.h"
#include "services/remote/MainRemoteManager.h"

RT_REFLECT(RemoteSettingsGate) {
    t.Field("target", &RemoteSettingsGate::target);
    t.Field("maxSeconds", &RemoteSettingsGate::maxSeconds);
}

void RemoteSettingsGate::Update() {
    if (opened) return;
    waited += engine().time().unscaledDeltaTime;
    const MainRemoteManager* mrm = MainRemoteManager::MRM.Get();
    // A failed fetch starts the retry countdown once it has loaded the stored copy.
    const bool settled = mrm && (mrm->GameRemoteSettigsLoaded || mrm->CountDownforTryAgainGameSettings > 0);
    // With no manager in place `settled` stays false, so only the time limit opens the gate.
    if (!settled && waited < maxSeconds) return;
    opened = true;
    if (target) target->SetActive(true);
}
