#include "menu/Install.h"

#include "game/Install.h"
#include "game/session/QX_API.h"
#include "game/session/QX_GamePlayManager.h"
#include "menu/CampaignShop.h"
#include "menu/QX_MainMenuManager.h"
#include "menu/Types.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/input/InputScript.h"
#include "platform/vehicle/Autopilot.h"

namespace menu {

namespace {

// The campaign in the garage: shop, then play the next wave; never wait there.
void CampaignInGarage(rt::Engine& engine, QX_MainMenuManager& garage) {
    if (QX_API::AllWavesCleared()) {
        rt::log::Info("Campaign: every wave is cleared");
        engine.Quit();
        return;
    }
    for (const std::string& step : ShopForCampaign(garage)) rt::log::Info("Campaign: {}", step);
    rt::log::Info("Campaign: {} coins left, on to wave {}", QX_API::GetCurrency(), QX_API::GetNextWave() + 1);
    // The shop leaves the driven vehicle shown, whose play control is offered; a
    // garage that offers none all the same (a popup over it) is not waited on.
    if (!rt::PressControlCalling(engine, "OpenNextWave")) {
        rt::log::Warning("Campaign: the garage offers no play control; the next wave is opened without it");
        garage.OpenNextWave();
    }
}

// The campaign on a finished wave: back to the garage to shop, or, once the last
// wave is won, the totals and the end of the run.
void CampaignAfterWave(rt::Engine& engine) {
    if (!QX_API::AllWavesCleared()) {
        rt::PressControlCalling(engine, "QuitGame");
        return;
    }
    const QX_API::Totals totals = QX_API::GetTotals();
    rt::log::Info("Campaign: complete, every wave is cleared: {} coins earned, {} zombies destroyed, {:.1f} s played",
                  totals.coinsEarned, totals.zombiesDestroyed, totals.secondsPlayed);
    engine.Quit();
}

}  // namespace

void Install(rt::Engine& engine) {
    RegisterMenuTypes();
    // In the garage the autopilot plays the next wave, once; elsewhere it starts
    // as the game's own hooks say. A script that still plays keeps the garage.
    // Nothing acts on a garage whose Start has not built it yet.
    rt::AutopilotHooks hooks = rt::Autopilot::hooks(engine);
    hooks.start = [&engine, inWave = hooks.start] {
        if (QX_MainMenuManager* garage = QX_MainMenuManager::Instance(engine)) {
            const bool ready = garage->HasStarted() && !garage->async;
            if (ready && !rt::ScriptIsPlaying(engine) && !game::FullScreenAdShowing(engine))
                rt::PressControlCalling(engine, "OpenNextWave");
            return;
        }
        if (inWave) inWave();
    };
    rt::Autopilot::SetHooks(engine, std::move(hooks));
}

void InstallCampaign(rt::Engine& engine) {
    rt::AutopilotHooks hooks = rt::Autopilot::hooks(engine);
    hooks.start = [&engine, inWave = hooks.start] {
        if (rt::ScriptIsPlaying(engine) || game::FullScreenAdShowing(engine)) return;
        if (QX_MainMenuManager* garage = QX_MainMenuManager::Instance(engine)) {
            if (garage->HasStarted() && !garage->async) CampaignInGarage(engine, *garage);
            return;
        }
        const QX_GamePlayManager* session = QX_GamePlayManager::Instance(engine);
        if (session && session->playerVehicle && session->HasFinished()) {
            CampaignAfterWave(engine);
            return;
        }
        if (inWave) inWave();
    };
    rt::Autopilot::SetHooks(engine, std::move(hooks));
}

}  // namespace menu
