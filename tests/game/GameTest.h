// A fixture for the game's components: an engine built as the game builds it
// (BuildEngine, headless, no sound output) on the game's own assets, and the
// player's store in a temporary folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Assembly.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Scene.h"

class QX_PlayerManager;

namespace game::test {

// A fresh temporary folder for a player's store.
std::filesystem::path MakeDataFolder();
// The options of a test engine: headless, silent, its store in `dataDir`.
EngineOptions TestOptions(const std::filesystem::path& dataDir);
// The same with a window of that size (offscreen in tests), drawn as fast as it goes.
EngineOptions WindowedTestOptions(int width, int height);

class GameTest : public ::testing::Test {
protected:
    GameTest();
    // An engine of other options (a window, drivers); an empty data folder gets a
    // temporary one.
    explicit GameTest(EngineOptions options);
    ~GameTest() override;

    // Runs frames of `dt` seconds until `seconds` of frame time have passed.
    void Run(double seconds, double dt = 0.02);
    // Runs frames until `done` holds or `limit` seconds have passed; true when it held.
    bool RunUntil(const std::function<bool()>& done, double limit, double dt = 0.02);
    void LoadScene(const std::string& name);
    rt::GameObject* Find(const std::string& name) { return engine->Find(name); }

    std::filesystem::path dataDir;
    rt::LogCapture log;
    std::unique_ptr<rt::Engine> engine;
};

// The first wave's arena loaded and running a moment, its vehicle at hand.
class ArenaTest : public GameTest {
protected:
    void SetUp() override;
    QX_PlayerManager* vehicle = nullptr;
};

}  // namespace game::test
