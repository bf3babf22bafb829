#include "game/Install.h"

#include "game/enemies/QX_Enemy.h"
#include "game/enemies/Types.h"
#include "game/presentation/Types.h"
#include "game/session/QX_API.h"
#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_PlayerManager.h"
#include "game/session/Types.h"
#include "game/weapons/QX_Weapon.h"
#include "game/weapons/QX_Weapons.h"
#include "game/weapons/Types.h"
#include "game/world/Types.h"
#include "platform/ads/AdsSystem.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/HookEvent.h"
#include "platform/runtime/input/InputScript.h"
#include "platform/runtime/physics/BoxCollider.h"
#include "platform/runtime/ui/Button.h"
#include "platform/vehicle/Autopilot.h"

namespace game {
namespace {

// The boxes that the car's shown weapon copies reach, in the car's frame.
std::vector<rt::WeaponReach> WeaponReaches(QX_PlayerManager& car) {
    std::vector<rt::WeaponReach> out;
    QX_Weapons* loadout = car.GetComponent<QX_Weapons>();
    if (!loadout) return out;
    const rt::Transform& frame = car.transform();
    for (QX_WeaponData& kind : loadout->weapons)
        for (const rt::Ref<QX_Weapon>& copy : kind.spawnedWeapons) {
            if (!copy || !copy->gameObject().activeInHierarchy()) continue;
            for (rt::BoxCollider* box : copy->gameObject().GetComponents<rt::BoxCollider>()) {
                rt::Vec3 lo(1e9f), hi(-1e9f);
                for (int corner = 0; corner < 8; ++corner) {
                    const rt::Vec3 sign(corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f, corner & 4 ? 0.5f : -0.5f);
                    const rt::Vec3 world = copy->transform().TransformPoint(box->center + sign * box->size);
                    const rt::Vec3 local = frame.InverseTransformPoint(world);
                    lo = glm::min(lo, local);
                    hi = glm::max(hi, local);
                }
                out.push_back({(lo + hi) * 0.5f, (hi - lo) * 0.5f, copy->attackOnMove});
            }
        }
    return out;
}

// Tells the autopilot what to chase in this game (the living zombies), where its
// weapons reach and how a player goes on: the control bound to the session's StartGame, and on the result
// panel next after a win, restart after a loss. (The garage adds its play control.)
rt::AutopilotHooks AutopilotHooks(rt::Engine& engine) {
    rt::AutopilotHooks hooks;
    hooks.targets = [&engine] {
        std::vector<rt::Vec3> out;
        for (QX_Enemy* z : QX_Enemy::Living(engine)) out.push_back(z->transform().position());
        return out;
    };
    hooks.start = [&engine] {
        QX_GamePlayManager* session = QX_GamePlayManager::Instance(engine);
        if (!session || !session->playerVehicle || FullScreenAdShowing(engine)) return;
        // On the result panel: on to the next wave after a win (the won panel is the
        // one with a next control), the same wave again after a loss or once every
        // wave is won. A script that still has actions to play keeps the menus.
        if (session->HasFinished()) {
            if (rt::ScriptIsPlaying(engine)) return;
            if (QX_API::AllWavesCleared() || !rt::PressControlCalling(engine, "NextGame")) rt::PressControlCalling(engine, "RestartGame");
            return;
        }
        // Once the vehicle stands at the start and until the countdown begins.
        if (!session->HasCountDownStarted()) rt::PressControlCalling(engine, "StartGame");
    };
    hooks.health = [&engine] {
        const QX_GamePlayManager* session = QX_GamePlayManager::Instance(engine);
        const QX_PlayerManager* car = session ? session->playerVehicle.Get() : nullptr;
        return car ? car->hp / 100.0f : 1.0f;
    };
    hooks.weapons = [&engine] {
        const QX_GamePlayManager* session = QX_GamePlayManager::Instance(engine);
        QX_PlayerManager* car = session ? session->playerVehicle.Get() : nullptr;
        return car ? WeaponReaches(*car) : std::vector<rt::WeaponReach>{};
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
    rt::Autopilot::SetHooks(engine, AutopilotHooks(engine));
}

bool FullScreenAdShowing(rt::Engine& engine) {
    ads::AdsSystem* sdk = engine.GetSystem<ads::AdsSystem>();
    return sdk && sdk->network().onScreen();
}

}  // namespace game
