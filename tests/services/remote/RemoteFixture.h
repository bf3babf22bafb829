// The fixture of the remote settings and promotion tests: the real development
// backend on a free port of 127.0.0.1 serving a copy of assets/backend (which a
// test may edit), and a real store in a temporary folder. Each "start" is a fresh
// engine on the same data folder, as when the game is started again.
//
// Frames last 0.02 s of game time. After every frame the test waits (in real
// time) until requests in flight have completed, so a reply is seen in the frame
// after its request and game times are exact to a frame.
#pragma once

#include "platform/runtime/render/RenderTypes.h"
#include "services/remote/MainRemoteManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "platform/ads/AdsSystem.h"
#include "platform/runtime/core/Application.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/core/Types.h"
#include "platform/runtime/input/ButtonShortcut.h"
#include "platform/runtime/services/Http.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/runtime/ui/Text.h"
#include "platform/runtime/ui/UiSystem.h"
#include "services/ads/AdsController.h"
#include "services/remote/MRM_JsonDataClass.h"
#include "platform/localise/LocalisedText.h"
#include "services/consent/GDPR.h"
#include "tests/platform/runtime/services/TempFolder.h"
#include "tests/services/SettleHttp.h"
#include "tools/backend/BackendServer.h"
#include "tests/support/PartEngine.h"

namespace remote_test {

using backend::BackendServer;
using backend::Fault;

inline const std::filesystem::path kBackend = std::filesystem::path(DEADAXLE_ASSETS_DIR) / "backend";
constexpr double kFrame = 0.02;

inline rt::Json ReadJsonFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    return rt::Json::parse(in);
}

// The 30 stored settings: every member of a block but the storage permission.
inline std::vector<const rt::FieldInfo*> StoredSettings() {
    std::vector<const rt::FieldInfo*> out;
    for (const rt::FieldInfo& f : MRM_Values::StaticType().fields)
        if (f.name != "DONTCHANCE") out.push_back(&f);
    return out;
}

// A manager field by its name, as JSON.
inline rt::Json FieldOf(const MainRemoteManager& m, const std::string& name) {
    const rt::FieldInfo* f = MainRemoteManager::StaticType().FindField(name);
    EXPECT_NE(f, nullptr) << name;
    return f ? f->write(&m) : rt::Json();
}

// The services' part of the main menu scene: its remote manager and promotion
// slots as the scene places them, without the garage around them (whose classes
// belong to the layers above).
inline void LoadMenuServices(rt::Engine& engine) {
    const auto file = std::filesystem::path(DEADAXLE_ASSETS_DIR) / "scenes" / "Level_MainMenu.json";
    const rt::Json scene = ReadJsonFile(file);
    rt::Json menu{{"objects", rt::Json::array()}};
    for (const rt::Json& o : scene["objects"]) {
        bool service = o.value("template", "") == "Garage_Promo" || o.value("name", "") == "ServiceCanvas";
        for (const rt::Json& c : o.value("components", rt::Json::array()))
            service = service || c.value("type", "") == "MainRemoteManager";
        if (service) menu["objects"].push_back(o);
    }
    engine.scenes().LoadSceneFromJson("Level_MainMenu", menu, file.string());
}

class RemoteManager : public ::testing::Test {
protected:
    void SetUp() override {
        rt::RegisterCoreTypes();
        rt::RegisterUiTypes();
        rt::RegisterRenderTypes();  // the menu scene has a camera
        RegisterRemoteTypes();
        RegisterConsentTypes();  // the main menu scene holds the consent popups
        rt::RegisterInputTypes();  // the popups' shortcut keys
        rt::RegisterLocalisationTypes();
        RegisterAdsTypes();  // the main menu scene starts the ad controller
        std::filesystem::copy(kBackend, rootDir, std::filesystem::copy_options::recursive);
        server.emplace(backend::BackendOptions{.root = rootDir});
        port = server->Start();
        ASSERT_GT(port, 0);
        // An engine on the data folder from the start: what a test stores before the
        // first start of the game goes there.
        rt::test::BuildPartEngine(engine, {.dataDir = dataDir});
    }
    void TearDown() override {
        engine.reset();  // its store with it
        server.reset();
    }

    // A new start of the game: a fresh engine and a manager on an active object,
    // after the first frame (which runs its start-up sequence).
    MainRemoteManager& StartGame(const std::function<void(MainRemoteManager&)>& design = {}) {
        engine.reset();  // the next one reads what the last start stored from the file
        rt::test::BuildPartEngine(engine, {.dataDir = dataDir});
        engine->AddSystem(std::make_unique<rt::HttpSystem>());
        rt::GameObject* host = engine->CreateObject("MainRemoteManager");
        auto* m = host->AddComponent<MainRemoteManager>();
        m->jsonUrl = server->Url("/settings.json");
        m->LocalPromojsonUrl = server->Url("/promo/local.json");
        m->RandomPromojsonUrl = server->Url("/promo/random.json");
        if (design) design(*m);
        Frame();
        startTime = engine->time().time;
        return *m;
    }
    void Frame() {
        service_test::FrameAndSettleHttp(*engine, kFrame);
    }
    // Runs frames until `seconds` of game time after the manager's start.
    void RunTo(double seconds) {
        while (engine->time().time - startTime < seconds - 1e-6) Frame();
    }
    double Now() const { return engine->time().time - startTime; }
    // Runs until `done` holds; returns the time after start, or -1 after `limit`.
    double RunUntil(const std::function<bool()>& done, double limit) {
        while (!done()) {
            if (Now() > limit) return -1;
            Frame();
        }
        return Now();
    }
    // Serves a changed copy of one of the backend's documents.
    void EditDocument(const std::string& file, const std::function<void(rt::Json&)>& edit) {
        rt::Json doc = ReadJsonFile(rootDir / file);
        edit(doc);
        std::ofstream(rootDir / file) << doc.dump(2);
    }
    void EditSettings(const std::function<void(rt::Json&)>& edit) { EditDocument("settings.json", edit); }
    // A text of a served document with the server's address filled in.
    std::string Served(std::string text) const {
        if (const size_t at = text.find("${BASE}"); at != std::string::npos) text.replace(at, 7, server->BaseUrl());
        return text;
    }
    // A block of the served document with the server's address filled in.
    rt::Json Block(const std::string& name) {
        rt::Json block = ReadJsonFile(rootDir / "settings.json")[name];
        block["GlobalPromoURL"] = Served(block["GlobalPromoURL"]);
        return block;
    }
    // A port on which nothing listens.
    int DeadPort() {
        BackendServer probe({.root = rootDir});
        const int p = probe.Start();
        probe.Stop();
        return p;
    }
    std::vector<std::string> StoredKeys() {
        std::vector<std::string> keys;
        for (const rt::PrefEntry& e : rt::Prefs::Store(*engine).Entries()) keys.push_back(e.key);
        return keys;
    }
    // Stores a copy of the settings as a previous run would have.
    void StoreCopy(const std::string& appId) {
        rt::PrefsStore prefs(dataDir);  // in the folder the next start opens
        for (const rt::FieldInfo* f : StoredSettings()) {
            if (f->kind == rt::FieldKind::Bool) prefs.SetInt(f->name, 1);
            else if (f->kind == rt::FieldKind::Int) prefs.SetInt(f->name, 42);
            else prefs.SetString(f->name, "stored-" + f->name);
        }
        prefs.SetString("AdmobAppId", appId);
        prefs.SetInt("SavedGameRemote", 1);
    }

    rt::test::TempFolder data, root;
    const std::filesystem::path dataDir = data.path(), rootDir = root.path();
    std::optional<BackendServer> server;
    int port = 0;
    std::optional<rt::Engine> engine;
    double startTime = 0;
};

}  // namespace remote_test
