/*
 * Listens for the end of a game while enabled and shows the outcome, the coins and the possible
 * keys in the info toast. OnDisable removes the same handler that OnEnable added.
 */
#include "game/presentation/WaveResultToast.h"

#include <fmt/format.h>

#include "game/presentation/QX_UIInfo.h"
#include "game/session/QX_GamePlayManager.h"

RT_REFLECT(WaveResultToast) {}

void WaveResultToast::OnEnable() { QX_GamePlayManager::OnGameFinished.Subscribe(this, &WaveResultToast::Finished); }

void WaveResultToast::OnDisable() {
    QX_GamePlayManager::OnGameFinished.Unsubscribe(this, &WaveResultToast::Finished);
}

void WaveResultToast::Finished(bool success, int playerScore, int waveScore) {
    QX_UIInfo* toast = QX_UIInfo::Instance();
    if (!toast) return;
    // With 120 points and a bonus of 50 this reads "+170 coins (points 120, bonus 50)".
    const std::string coins = fmt::format("+{} coins (points {}, bonus {})", playerScore + waveScore, playerScore, waveScore);
    toast->Show(success ? "WAVE CLEARED" : "WRECKED",
                coins + (success ? "   N: next wave   R: replay   Q: menu" : "   R: try again   Q: menu"));
}
