// The remote settings document as the manager reads it: any reply is applied or
// refused (the game then runs on its stored copy); nothing may escape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Types.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/runtime/ui/UiSystem.h"
#include "services/remote/MainRemoteManager.h"

namespace {

MainRemoteManager& TheManager() {
    static MainRemoteManager* manager = [] {
        rt::RegisterCoreTypes();
        rt::RegisterUiTypes();
        RegisterRemoteTypes();
        // A store of its own, with a stored copy, so the fallbacks are read too.
        std::string folder = (std::filesystem::temp_directory_path() / "deadaxle-fuzz-XXXXXX").string();
        if (!mkdtemp(folder.data())) std::abort();
        auto* engine = new rt::Engine(rt::EngineConfig{.application = {.dataPath = folder}});
        rt::Prefs::SetInt(*engine, "SavedGameRemote", 1);
        rt::Prefs::SetInt(*engine, "AdmobActive", 1);
        rt::Prefs::SetString(*engine, "AdmobAppId", "stored");
        rt::Prefs::SetInt(*engine, "AdmobShowBetweenAds", 30);
        rt::GameObject* host = engine->CreateObject("MainRemoteManager");
        auto* m = host->AddComponent<MainRemoteManager>();
        m->SettingsSaved = true;
        return m;
    }();
    return *manager;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MainRemoteManager& m = TheManager();
    rt::PrefsTransaction scratch(rt::Prefs::Store(m.engine()));  // never committed: the region choice stays off the disk
    for (const char* region : {"OTHER", "TR", "USA"}) {
        rt::Prefs::SetString(m.engine(), "CountryPromo", region);
        m.processJsonData(std::string(reinterpret_cast<const char*>(data), size));
        m.CancelInvoke();  // the store would be written 3 s later
    }
    return 0;
}
