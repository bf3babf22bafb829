// The update prompt behind its gate, against the development backend: it decides on
// the settings fetched at this start, not on the manager's design-time values.
#include "services/consent/RemoteSettingsGate.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/runtime/core/Application.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Types.h"
#include "platform/runtime/services/Http.h"
#include "platform/runtime/services/PrefsStore.h"
#include "services/consent/GDPR.h"
#include "services/consent/UpdateManager.h"
#include "services/remote/MainRemoteManager.h"
#include "tests/platform/runtime/services/TempFolder.h"
#include "tests/services/consent/ConsentFixture.h"
#include "tools/backend/BackendServer.h"
#include "tests/support/PartEngine.h"

namespace {

using Gate = service_test::BackendTest;

TEST_F(Gate, TheUpdatePromptDecidesOnTheSettingsOfThisStart) {
    struct Case {
        std::string settingsPath;  // a dead path fails the fetch
        bool storedCopy;           // a copy with prompts on and 0.2 stored by an earlier start
        bool popup;
    };
    const Case cases[] = {
        {"/settings.json", false, true},   // the US block publishes 0.2 with prompts on
        {"/missing.json", true, true},     // the stored copy is loaded on the failure
        {"/missing.json", false, false},   // design-time values: no prompts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settingsPath + (c.storedCopy ? " with a stored copy" : ""));
        engine.reset();
        {
            rt::PrefsStore prefs(dataDir);
            prefs.DeleteAll();
            prefs.SetString("CountryPromo", "USA");
            if (c.storedCopy) {
                prefs.SetInt("SavedGameRemote", 1);
                prefs.SetInt("Update", 1);
                prefs.SetString("Version", "0.2");
            }
        }
        MainRemoteManager::MRM = nullptr;
        rt::test::PartEngineOptions options = Options();
        options.version = "0.1.0";
        rt::test::BuildPartEngine(engine, options);
        engine->AddSystem(std::make_unique<rt::HttpSystem>());
        auto* mrm = engine->CreateObject("MainRemoteManager")->AddComponent<MainRemoteManager>();
        mrm->jsonUrl = server->Url(c.settingsPath);
        rt::GameObject* root = engine->CreateObject("Update");
        rt::GameObject* host = engine->CreateObject("UpdateManager");
        host->transform().SetParent(&root->transform());
        host->SetActive(false);
        auto* update = host->AddComponent<UpdateManager>();
        rt::GameObject* popup = engine->CreateObject("Landscape");
        popup->SetActive(false);
        update->LandscapeShowPopupUpdate = popup;
        root->AddComponent<RemoteSettingsGate>()->target = host;

        for (int i = 0; i < 100; ++i) Frame();  // 2 s: the fetch has not gone out yet
        EXPECT_FALSE(host->activeSelf());
        for (int i = 0; i < 60; ++i) Frame();
        EXPECT_TRUE(host->activeSelf());
        EXPECT_EQ(popup->activeSelf(), c.popup);
    }
}

}  // namespace
