// The executable's frame loop with a fixed frame time: while a request is in
// flight frames keep to real time, but never sleep a whole frame time, so even a
// frame time far beyond what the command line accepts cannot stall the game.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Assembly.h"
#include "tests/game/GameTest.h"
#include "tools/backend/BackendServer.h"

namespace game::test {
namespace {

TEST(RunLoop, AHugeFixedFrameTimeNeverStallsWhileARequestIsInFlight) {
    const std::filesystem::path data = MakeDataFolder();
    backend::BackendServer server({.root = std::filesystem::path(DEADAXLE_ASSETS_DIR) / "backend",
                                   .fault = backend::Fault::Slow,
                                   .slowDelay = std::chrono::seconds(30)});
    ASSERT_GT(server.Start(), 0);
    RunOptions run;
    run.engine = TestOptions(data);
    run.engine.fixedFrameTime = 1e9;
    run.engine.services.remote.settings = server.Url("/settings.json");
    run.scene = "Level_MainMenu";
    run.frames = 60;  // the settings request goes out at frame 10 and stays in flight
    run.logFile = (data / "run.log").string();
    EXPECT_EQ(RunGame(run), 0);
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
}

}  // namespace
}  // namespace game::test
