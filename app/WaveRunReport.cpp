#include "app/WaveRunReport.h"

#include "game/enemies/QX_WaveManager.h"
#include "game/session/QX_API.h"
#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_PlayerManager.h"
#include "game/weapons/QX_Weapons.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Scene.h"

namespace {
constexpr double kResultShownSeconds = 2;
}

WaveRunReport::WaveRunReport(rt::Engine& engine) : engine(engine) {
    subscription = QX_GamePlayManager::OnGameFinished.Subscribe(
        [this](bool success, int points, int bonus) { Finished(success, points, bonus); });
}

// A run stopped by --frames or --max-seconds while a finished wave's result was
// still on screen reports that wave too: its coins are already paid and stored.
WaveRunReport::~WaveRunReport() {
    QX_GamePlayManager::OnGameFinished.Unsubscribe(subscription);
    if (result) rt::log::Info("{}", line);
}

void WaveRunReport::Finished(bool success, int points, int bonus) {
    if (result) return;
    result = Result{success, points, bonus, engine.time().now()};
    const QX_WaveManager* waves = QX_WaveManager::Instance(engine);
    const QX_GamePlayManager* session = QX_GamePlayManager::Instance(engine);
    // The wave that was played: progress has already moved on when a win was stored.
    const int wave = (session ? session->PlayedWave() : QX_API::GetLatestWave()) + 1;
    const QX_PlayerManager* vehicle = session ? session->playerVehicle.Get() : nullptr;
    const float health = vehicle ? vehicle->hp : 0;
    const QX_Weapons* loadout = vehicle ? vehicle->GetComponent<QX_Weapons>() : nullptr;
    line = fmt::format("Wave {} result: {}, points {}, bonus {}, kills {}/{}, {:.1f} s, health {:.0f}, weapon hits {}",
                       wave, success ? "Success" : "Fail", points, bonus, waves ? waves->killedEnemies : 0,
                       waves ? waves->totalEnemies : 0, result->at, health, loadout ? loadout->hits() : 0);
}

void WaveRunReport::EndFrame() {
    if (!endAfterResult) endAfterResult = engine.scenes().GetActiveScene().buildIndex() != 0;
    if (!result || engine.time().now() < result->at + kResultShownSeconds) return;
    rt::log::Info("{}", line);
    if (*endAfterResult) engine.Quit();
    // A later wave's finish makes the next line.
    result.reset();
}
