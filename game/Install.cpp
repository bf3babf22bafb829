#include "game/Install.h"

#include "game/enemies/QX_Enemy.h"
#include "game/enemies/Types.h"
#include "game/presentation/Types.h"
#include "game/session/QX_API.h"
#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_PlayerManager.h"
#include "game/session/Types.h"
#include "game/weapons/Types.h"
#include "game/world/Types.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/HookEvent.h"
#include "platform/runtime/input/InputScript.h"
#include "platform/runtime/ui/Button.h"
#include "platform/vehicle/Autopilot.h"

namespace game {
namespace {

// Tells the autopilot what to chase in this game (the living zombies) and how a
// player goes on: the control bound to the session's StartGame, and on the result
// panel next after a win, restart after a loss. (The garage adds its play control.)
rt::AutopilotHooks AutopilotHooks() {
    rt::AutopilotHooks hooks;
    hooks.targets = [] {
        std::vector<rt::Vec3> out;
        for (QX_Enemy* z : QX_Enemy::Living()) out.push_back(z->transform().position());
        return out;
    };
    hooks.start = [] {
        QX_GamePlayManager* session = QX_GamePlayManager::Instance();
        if (!session || !session->playerVehicle) return;
        // On the result panel: on to the next wave after a win (the won panel is the
        // one with a next control), the same wave again after a loss or once every
        // wave is won. A script that still has actions to play keeps the menus.
        if (session->HasFinished()) {
            if (rt::ScriptIsPlaying(rt::Engine::Current())) return;
            if (QX_API::AllWavesCleared() || !rt::PressControlCalling("NextGame")) rt::PressControlCalling("RestartGame");
            return;
        }
        // Once the vehicle stands at the start and until the countdown begins.
        if (!session->HasCountDownStarted()) rt::PressControlCalling("StartGame");
    };
    hooks.health = [] {
        const QX_GamePlayManager* session = QX_GamePlayManager::Instance();
        const QX_PlayerManager* car = session ? session->playerVehicle.Get() : nullptr;
        return car ? car->hp / 100.0f : 1.0f;
    };
    return hooks;
}

}  // namespace

void Install(rt::Engine& engine) {
    RegisterSessionTypes();
    RegisterEnemyTypes();
    RegisterPresentationTypes();
    RegisterWeaponTypes();
    RegisterWorldTypes();
    rt::Autopilot::SetHooks(engine, AutopilotHooks());
}

}  // namespace game
