#include "app/AutopilotHooks.h"

#include "game/enemies/QX_Enemy.h"
#include "game/session/QX_API.h"
#include "game/session/QX_GamePlayManager.h"
#include "menu/QX_MainMenuManager.h"
#include "platform/runtime/core/HookEvent.h"
#include "platform/runtime/input/InputScript.h"
#include "platform/runtime/ui/Button.h"
#include "platform/vehicle/Autopilot.h"

namespace {

// The shown, interactable button whose click calls `method`, wherever the scene put it.
rt::Button* ControlCalling(std::string_view method) {
    for (rt::Button* b : rt::FindObjectsOfType<rt::Button>())
        for (const rt::PersistentCall& call : b->onClick.persistentCalls())
            if (call.method == method && b->IsInteractable()) return b;
    return nullptr;
}

bool Press(std::string_view method) {
    rt::Button* b = ControlCalling(method);
    return b && rt::ClickInterfaceObject(b->gameObject());
}

}  // namespace

void InstallAutopilotHooks() {
    rt::AutopilotHooks hooks;
    hooks.targets = [] {
        std::vector<rt::Vec3> out;
        for (QX_Enemy* z : rt::FindObjectsOfType<QX_Enemy>())
            if (!z->hasDied()) out.push_back(z->transform().position());
        return out;
    };
    hooks.start = [] {
        // While a script still has actions to play, the menus are its own: the
        // autopilot only starts and drives the waves that the script picks.
        const rt::ScriptPlayer* script = rt::Engine::Current().GetSystem<rt::ScriptPlayer>();
        const bool scripted = script && !script->finished();
        // In the garage: play the next wave, once.
        if (QX_MainMenuManager* garage = QX_MainMenuManager::Instance()) {
            if (scripted) return;
            if (!garage->async) Press("OpenNextWave");
            return;
        }
        QX_GamePlayManager* session = QX_GamePlayManager::Instance();
        if (!session || !session->playerVehicle) return;
        // On the result panel: on to the next wave after a win (the won panel is
        // the one with a next control), the same wave again after a loss or once
        // every wave is won.
        if (session->HasFinished()) {
            if (scripted) return;
            if (QX_API::AllWavesCleared() || !Press("NextGame")) Press("RestartGame");
            return;
        }
        // Once the vehicle stands at the start and until the countdown begins.
        if (!session->HasCountDownStarted()) Press("StartGame");
    };
    rt::Autopilot::SetHooks(std::move(hooks));
}
