// The world of the consent tests: the core, remote and consent classes registered,
// the store in a temporary folder, a landscape screen, and the real development
// backend on a free port of 127.0.0.1 serving the assets' documents. Each test
// builds its engines; Frame() waits for the replies of the frame's requests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/runtime/core/Application.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Types.h"
#include "platform/runtime/input/ButtonShortcut.h"
#include "platform/runtime/services/PrefsStore.h"
#include "services/consent/GDPR.h"
#include "services/remote/MainRemoteManager.h"
#include "tests/platform/runtime/services/TempFolder.h"
#include "tests/services/SettleHttp.h"
#include "tools/backend/BackendServer.h"
#include "tests/support/PartEngine.h"

namespace service_test {

class BackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::RegisterCoreTypes();
        RegisterRemoteTypes();
        RegisterConsentTypes();
        rt::RegisterInputTypes();  // the popups' shortcut keys
        server.emplace(backend::BackendOptions{.root = std::filesystem::path(DEADAXLE_ASSETS_DIR) / "backend"});
        ASSERT_GT(server->Start(), 0);
    }
    void TearDown() override {
        engine.reset();  // its store with it
        server.reset();
    }
    // An engine of the game's assets with its store in `dataDir`.
    rt::test::PartEngineOptions Options() const { return {.dataDir = dataDir}; }
    void Frame() { FrameAndSettleHttp(*engine, 0.02); }

    rt::test::TempFolder data;
    const std::filesystem::path dataDir = data.path();
    std::optional<backend::BackendServer> server;
    std::optional<rt::Engine> engine;
};

}  // namespace service_test
