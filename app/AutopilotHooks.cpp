#include "app/AutopilotHooks.h"

#include "game/enemies/QX_Enemy.h"
#include "game/session/QX_GamePlayManager.h"
#include "platform/runtime/core/HookEvent.h"
#include "platform/runtime/input/InputScript.h"
#include "platform/runtime/ui/Button.h"
#include "platform/vehicle/Autopilot.h"

namespace {

// The active button whose click starts the session, wherever the scene put it.
rt::Button* StartControl() {
    for (rt::Button* b : rt::FindObjectsOfType<rt::Button>())
        for (const rt::PersistentCall& call : b->onClick.persistentCalls())
            if (call.method == "StartGame") return b;
    return nullptr;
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
        QX_GamePlayManager* session = QX_GamePlayManager::Instance();
        // Only before the countdown: afterwards the vehicle waits for the result.
        if (!session || session->HasCountDownStarted()) return;
        if (rt::Button* start = StartControl()) rt::ClickInterfaceObject(start->gameObject());
    };
    rt::Autopilot::SetHooks(std::move(hooks));
}
