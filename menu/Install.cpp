#include "menu/Install.h"

#include "menu/QX_MainMenuManager.h"
#include "menu/Types.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/input/InputScript.h"
#include "platform/vehicle/Autopilot.h"

namespace menu {

void Install(rt::Engine& engine) {
    RegisterMenuTypes();
    // In the garage the autopilot plays the next wave, once; elsewhere it starts
    // as the game's own hooks say. A script that still plays keeps the garage.
    rt::AutopilotHooks hooks = rt::Autopilot::hooks(engine);
    hooks.start = [inWave = hooks.start] {
        if (QX_MainMenuManager* garage = QX_MainMenuManager::Instance()) {
            if (!garage->async && !rt::ScriptIsPlaying(rt::Engine::Current())) rt::PressControlCalling("OpenNextWave");
            return;
        }
        if (inWave) inWave();
    };
    rt::Autopilot::SetHooks(engine, std::move(hooks));
}

}  // namespace menu
