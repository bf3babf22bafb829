#include "game/Install.h"

#include "game/enemies/QX_Enemy.h"
#include "game/enemies/Types.h"
#include "game/presentation/Types.h"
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

// The active button whose click starts the session, wherever the scene put it.
rt::Button* StartControl() {
    for (rt::Button* b : rt::FindObjectsOfType<rt::Button>())
        for (const rt::PersistentCall& call : b->onClick.persistentCalls())
            if (call.method == "StartGame") return b;
    return nullptr;
}

// Tells the autopilot what to chase in this game (the living zombies) and how a
// player starts a wave (the control bound to the session's StartGame).
rt::AutopilotHooks AutopilotHooks() {
    rt::AutopilotHooks hooks;
    hooks.targets = [] {
        std::vector<rt::Vec3> out;
        for (QX_Enemy* z : rt::FindObjectsOfType<QX_Enemy>())
            if (!z->hasDied()) out.push_back(z->transform().position());
        return out;
    };
    hooks.start = [] {
        QX_GamePlayManager* session = QX_GamePlayManager::Instance();
        // Once the vehicle stands at the start and until the countdown begins.
        if (!session || !session->playerVehicle || session->HasCountDownStarted()) return;
        if (rt::Button* start = StartControl()) rt::ClickInterfaceObject(start->gameObject());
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
