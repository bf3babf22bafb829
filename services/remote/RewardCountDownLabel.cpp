/*
 * Lends this label's text to the manager between enable and disable, then polls that text each
 * frame to decide whether the caption shows.
 */
#include "services/remote/RewardCountDownLabel.h"

#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/ui/Text.h"
#include "services/remote/MainRemoteManager.h"

RT_REFLECT(RewardCountDownLabel) {
    t.Field("count", &RewardCountDownLabel::count);
    t.Field("caption", &RewardCountDownLabel::caption);
}

void RewardCountDownLabel::OnEnable() {
    if (MainRemoteManager* mrm = MainRemoteManager::MRM.Get()) mrm->RewardCountDown = count;
}

void RewardCountDownLabel::OnDisable() {
    MainRemoteManager* mrm = MainRemoteManager::MRM.Get();
    // A label enabled later may have put its own text here already; clearing without this
    // comparison would cut that one off.
    if (mrm && mrm->RewardCountDown.Get() == count.Get()) mrm->RewardCountDown = nullptr;
}

void RewardCountDownLabel::Update() {
    // The count is empty until the countdown's next second writes it.
    if (caption && count) caption->SetActive(!count->text.empty());
}
