#include "menu/Install.h"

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

void Install(rt::Engine& engine) {
    RegisterMenuTypes();
    // In the garage the autopilot plays the next wave, once; elsewhere it starts
    // as the game's own hooks say. A script that still plays keeps the garage.
    rt::AutopilotHooks hooks = rt::Autopilot::hooks(engine);
    hooks.start = [inWave = hooks.start, &engine] {
        if (QX_MainMenuManager* garage = QX_MainMenuManager::Instance(engine)) {
            if (!garage->async && !rt::ScriptIsPlaying(engine)) rt::PressControlCalling(engine, "OpenNextWave");
            return;
        }
        if (inWave) inWave();
    };
    rt::Autopilot::SetHooks(engine, std::move(hooks));
}

void InstallCampaign(rt::Engine& engine) {
    rt::AutopilotHooks hooks = rt::Autopilot::hooks(engine);
    hooks.start = [inWave = hooks.start, &engine] {
        if (rt::ScriptIsPlaying(engine)) return;
        if (QX_MainMenuManager* garage = QX_MainMenuManager::Instance(engine)) {
            if (garage->async) return;
            if (QX_API::AllWavesCleared()) {
                rt::log::Info("Campaign: every wave is cleared");
                engine.Quit();
                return;
            }
            for (const std::string& step : ShopForCampaign(*garage)) rt::log::Info("Campaign: {}", step);
            rt::log::Info("Campaign: {} coins left, on to wave {}", QX_API::GetCurrency(), QX_API::GetNextWave() + 1);
            rt::PressControlCalling(engine, "OpenNextWave");
            return;
        }
        // A finished wave, won or lost: back to the garage to shop.
        const QX_GamePlayManager* session = QX_GamePlayManager::Instance(engine);
        if (session && session->playerVehicle && session->HasFinished()) {
            rt::PressControlCalling(engine, "QuitGame");
            return;
        }
        if (inWave) inWave();
    };
    rt::Autopilot::SetHooks(engine, std::move(hooks));
}

}  // namespace menu
