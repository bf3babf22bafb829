#include "tests/game/GameTest.h"

#include <random>

#include "game/enemies/Types.h"
#include "game/presentation/Types.h"
#include "game/session/Types.h"
#include "menu/Types.h"
#include "game/weapons/Types.h"
#include "platform/runtime/audio/AudioSystem.h"
#include "platform/runtime/core/Application.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/core/Types.h"
#include "platform/runtime/physics/Physics.h"
#include "platform/runtime/render/RenderTypes.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/runtime/services/Resources.h"
#include "platform/runtime/ui/UiSystem.h"
#include "platform/vehicle/VehicleController.h"
#include "services/remote/MainRemoteManager.h"

namespace game::test {

void RegisterEverything() {
    rt::RegisterCoreTypes();
    rt::RegisterPhysicsTypes();
    rt::RegisterRenderTypes();
    rt::RegisterUiTypes();
    rt::RegisterAudioTypes();
    rt::RegisterVehicleTypes();
    RegisterSessionTypes();
    RegisterEnemyTypes();
    RegisterPresentationTypes();
    RegisterWeaponTypes();
    RegisterRemoteTypes();
    menu::RegisterMenuTypes();  // the wave's pause panel holds the options
}

GameTest::GameTest() {
    std::random_device rd;
    dataDir = std::filesystem::temp_directory_path() / ("deadaxle-game-test-" + std::to_string(rd()));
    std::filesystem::create_directories(dataDir);
    rt::Application::SetDataPath(dataDir);
    rt::Application::SetHeadless(true);
    RegisterEverything();
    rt::EngineConfig cfg;
    cfg.assetsDir = DEADAXLE_ASSETS_DIR;
    engine = std::make_unique<rt::Engine>(cfg);
    engine->AddSystem(std::make_unique<rt::AudioSystem>(rt::AudioOutput::None));
    engine->AddSystem(std::make_unique<rt::UiSystem>());
    rt::Time::SetTimeScale(1);
}

GameTest::~GameTest() {
    engine.reset();
    // Data assets refer to the templates of the engine that loaded them.
    rt::Resources::UnloadAll();
    rt::Prefs::Close();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}

void GameTest::Run(double seconds, double dt) {
    for (int i = 0, n = int(seconds / dt + 0.5); i < n; ++i) engine->Frame(dt);
}

bool GameTest::RunUntil(const std::function<bool()>& done, double limit, double dt) {
    for (double t = 0; t < limit; t += dt) {
        if (done()) return true;
        engine->Frame(dt);
    }
    return done();
}

void GameTest::LoadScene(const std::string& name) { engine->scenes().LoadSceneNow(name); }

}  // namespace game::test
