#include "game/session/QX_GamePlayManager.h"

#include "platform/runtime/core/SingleInstance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include "game/session/QX_API.h"
#include "game/session/QX_PlayerManager.h"
#include "game/session/QX_PlayerVehicles.h"
#include "game/session/QX_Settings.h"
#include "game/session/QX_Waves.h"
#include "platform/runtime/audio/AudioListener.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/vehicle/VehicleController.h"

// The events belong to the class, so listeners can subscribe without finding a manager first, and
// have to unsubscribe themselves when they go.
rt::Event<QX_PlayerManager*> QX_GamePlayManager::OnPlayerSpawned;
rt::Event<> QX_GamePlayManager::OnCountDownStarted;
rt::Event<> QX_GamePlayManager::OnGameStarted;
rt::Event<bool, int, int> QX_GamePlayManager::OnGameFinished;
rt::Event<bool> QX_GamePlayManager::OnGamePaused;

RT_REFLECT(QX_GamePlayManager) {
    t.Field("spawnPoint", &QX_GamePlayManager::spawnPoint);
    t.Field("isNight", &QX_GamePlayManager::isNight);
    t.Field("countDown", &QX_GamePlayManager::countDown);
    t.Method("StartGame", &QX_GamePlayManager::StartGame);
    t.Method("FinishGame", &QX_GamePlayManager::FinishGame);
    t.Method("RestartGame", &QX_GamePlayManager::RestartGame);
    t.Method("NextGame", &QX_GamePlayManager::NextGame);
    t.Method("QuitGame", &QX_GamePlayManager::QuitGame);
    t.Method("QuitToWaveList", &QX_GamePlayManager::QuitToWaveList);
    t.Method("PauseGame", &QX_GamePlayManager::PauseGame);
}

QX_GamePlayManager* QX_GamePlayManager::Instance(rt::Engine& engine) { return rt::CachedInstance<QX_GamePlayManager>(engine); }

void QX_GamePlayManager::Awake() {
    engine().time().SetScale(QX_Settings::Instance()->timeScale);
    rt::AudioListener::SetPause(engine(), false);
}

void QX_GamePlayManager::Start() { SpawnPlayer(); }

void QX_GamePlayManager::SpawnPlayer() {
    rt::log::Info("Spawned Player");
    selectedPlayerVehicleIndex = rt::Prefs::GetInt(engine(), "SelectedPlayerVehicleIndex", 0);
    auto& vehicles = QX_PlayerVehicles::Instance()->playerVehicles;
    int index = selectedPlayerVehicleIndex;
    if (index < 0 || size_t(index) >= vehicles.size()) {
        rt::log::Warning("Stored vehicle index {} is not in the vehicle table of {}; spawning vehicle 0", index,
                         vehicles.size());
        index = 0;
    }
    QX_PlayerManager& entry = *vehicles.at(size_t(index)).vehicle;
    rt::VehicleController* prefab = entry.GetComponent<rt::VehicleController>();
    if (!prefab)
        // Content error: ends this spawn with a line that names the template,
        // instead of following an empty pointer.
        throw std::runtime_error(
            fmt::format("vehicle template {} has no VehicleController; it cannot be spawned", entry.gameObject().name));
    rt::Transform& at = spawnPoint->transform();
    rt::VehicleController* copy =
        rt::VehicleController::Spawn(*prefab, at.position(), at.rotation(), false, false, false);
    playerVehicle = copy->GetComponent<QX_PlayerManager>();
    copy->LoadCustomization();
    copy->SetLowBeamHeadlights(isNight);
    OnPlayerSpawned.Raise(playerVehicle.Get());
}

void QX_GamePlayManager::StartGame() {
    rt::log::Info("Started Count Down");
    // Set before the event, so its listeners already see HasCountDownStarted return true.
    countDownStarted = true;
    StartRoutine(StartGameWithCountDown());
    OnCountDownStarted.Raise();
}

rt::Routine QX_GamePlayManager::StartGameWithCountDown() {
    co_await rt::WaitForSeconds(float(countDown));
    rt::log::Info("Started Game");
    startedAt = engine().time().now();
    rt::VehicleController::RegisterPlayerVehicle(*playerVehicle->GetComponent<rt::VehicleController>(), true, true);
    OnGameStarted.Raise();
}

void QX_GamePlayManager::FinishGame(bool success) {
    if (finished) {
        // A wreck still rolling, or a weapon, can make the last kill after a loss:
        // paying again would count the score twice and turn the loss into a win.
        rt::log::Info("Finish Game ignored: the game has already finished");
        return;
    }
    finished = true;
    rt::log::Info("Finished Game With {}", success ? "Success" : "Fail");
    const float score = playerVehicle->currentScore;
    playedWave = QX_API::GetLatestWave();
    const int waveScore = success ? QX_Waves::Instance()->wave.at(size_t(playedWave)).waveCompletedPoints : 0;
    // Truncated toward zero, saturating at the integer range like the balance.
    const int playerScore =
        std::isfinite(score) ? int(std::clamp<double>(score, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()))
                             : 0;
    {
        // The points, the bonus and the unlocked wave are one commit: a write that
        // fails (a full disk, a store another process holds) keeps none of them.
        rt::PrefsTransaction payout(rt::Prefs::Store(engine()));
        QX_API::AddCurrency(playerScore);
        QX_API::AddCurrency(waveScore);
        // The campaign's totals move with the payout (the ending's panel reads them).
        const long long earned = (long long)playerScore + waveScore;
        QX_API::AddToTotals({int(std::clamp<long long>(earned, 0, std::numeric_limits<int>::max())), kills,
                             startedAt < 0 ? 0.0f : float(engine().time().now() - startedAt)});
        if (success) QX_API::ClearedWave(playedWave);
        payoutFailed = !payout.Commit();
    }
    if (payoutFailed)
        rt::log::Error("The payout of the wave could not be stored ({} points, {} bonus); coins and progress are as "
                       "before",
                       playerScore, waveScore);
    // Raised once the outcome is known: the panels show what was paid, and nothing
    // when the commit failed. A failing listener must not cost what follows.
    engine().Guard(&gameObject(), "OnGameFinished", [&] {
        OnGameFinished.Raise(success, payoutFailed ? 0 : playerScore, payoutFailed ? 0 : waveScore);
    });
    rt::VehicleController::DeregisterPlayerVehicle();
    rt::log::Info("Next wave is: {}", QX_API::GetLatestWave());
}

void QX_GamePlayManager::PauseGame(bool state) {
    rt::log::Info("Paused Game {}", state ? "True" : "False");
    if (engine().time().timeScale != 0) {
        engine().time().SetScale(0);
        rt::AudioListener::SetPause(engine(), true);
    } else {
        engine().time().SetScale(QX_Settings::Instance()->timeScale);
        rt::AudioListener::SetPause(engine(), false);
    }
    OnGamePaused.Raise(rt::AudioListener::pause(engine()));
}

void QX_GamePlayManager::RestartGame() {
    rt::log::Info("Restarting Game");
    auto& scenes = engine().scenes();
    const int index = scenes.GetActiveScene().buildIndex();
    if (index >= 0) scenes.LoadScene(index);
    else scenes.LoadScene(scenes.GetActiveScene().name());
}

void QX_GamePlayManager::NextGame() {
    const int w = QX_API::GetLatestWave();
    const int count = int(QX_Waves::Instance()->wave.size());
    // The last wave is also reachable while it has not been cleared yet.
    const bool lastWaveOpen = w == count - 1 && !QX_API::AllWavesCleared();
    if (w < count - 1 || lastWaveOpen) {
        rt::log::Info("Loading Next Game");
        engine().scenes().LoadScene(QX_Waves::Instance()->wave.at(size_t(w)).sceneName);
    }
}

void QX_GamePlayManager::QuitGame() {
    rt::log::Info("Quitting Game");
    engine().scenes().LoadScene(0);
}

namespace {
// Kept by the engine across the scene load: the garage asks for it once.
struct WaveListRequest {
    bool open = false;
};
}  // namespace

void QX_GamePlayManager::QuitToWaveList() {
    engine().Registry<WaveListRequest>().open = true;
    QuitGame();
}

bool QX_GamePlayManager::TakeWaveListRequest(rt::Engine& engine) {
    return std::exchange(engine.Registry<WaveListRequest>().open, false);
}
