// A whole play through the interface, the way a scripted run drives it: the script
// clicks the controls by their interface paths, the autopilot drives and wins, the
// wave-over panel's "next" leads to wave 2, and its entrance goes back to the menu.
#include <gtest/gtest.h>

#include "game/session/QX_GamePlayManager.h"
#include "platform/runtime/core/Random.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/input/InputScript.h"
#include "platform/runtime/input/InputSystem.h"
#include "platform/runtime/physics/PhysicsSystem.h"
#include "platform/vehicle/Autopilot.h"
#include "tests/game/GameTest.h"

namespace game::test {
namespace {

class WaveRun : public GameTest {
protected:
    WaveRun() {
        // The autopilot chases the living zombies, as the game told it; the script, not
        // the autopilot, starts the wave.
        rt::AutopilotHooks hooks = rt::Autopilot::hooks(*engine);
        hooks.start = [] {};
        rt::Autopilot::SetHooks(*engine, hooks);
    }

    // Actions of a script whose times count from now.
    void PlayFromNow(std::vector<rt::ScriptAction> actions) {
        for (auto& a : actions) a.time += engine->time().unscaledTime;
        engine->AddSystem(std::make_unique<rt::ScriptPlayer>(*engine, std::move(actions)));
    }
    rt::ScriptAction Click(double time, std::string path) {
        rt::ScriptAction a;
        a.time = time;
        a.kind = rt::ScriptAction::Kind::Click;
        a.name = std::move(path);
        return a;
    }
    bool Shown(const std::string& path) {
        rt::GameObject* o = rt::FindObjectByPath(*engine, path);
        return o && o->activeInHierarchy();
    }
};

TEST_F(WaveRun, TheScriptStartsAndPausesTheAutopilotWinsAndNextLeadsToWaveTwo) {
    engine->random().Seed(1);  // a seed the autopilot is known to win with, like the executable's runs
    LoadScene("Level_Wave01");
    rt::InputSystem& input = rt::InputSystem::Of(*engine);
    engine->AddSystem(std::make_unique<rt::ScriptPlayer>(
        *engine, rt::ScriptPlayer::Load(DEADAXLE_TEST_DATA_DIR "/wave_run_start_pause.json", input)));
    engine->AddSystem(std::make_unique<rt::Autopilot>(*engine));

    Run(1);
    EXPECT_TRUE(log.Contains("Started Count Down"));
    EXPECT_TRUE(Shown("Canvas/GamePlay") && !Shown("Canvas/Entrance"));
    Run(4.1);
    EXPECT_TRUE(Shown("Canvas/Options")) << "the pause control opened the options";
    EXPECT_EQ(engine->time().timeScale, 0);
    Run(1);
    EXPECT_FALSE(Shown("Canvas/Options"));
    EXPECT_EQ(engine->time().timeScale, 1);
    EXPECT_TRUE(log.InOrder({"Started Game", "Paused Game True", "Paused Game False"}));

    ASSERT_TRUE(RunUntil([&] { return Shown("Canvas/WaveOver"); }, 240)) << "the autopilot wins wave 1";
    EXPECT_TRUE(log.Contains("Finished Game With Success"));

    PlayFromNow({Click(0.5, "Canvas/WaveOver/Next"), Click(2, "Canvas/Entrance/Quit")});
    Run(1);
    EXPECT_TRUE(log.Contains("Loading Next Game"));
    EXPECT_EQ(engine->scenes().GetActiveScene().name(), "Level_Wave02");
    EXPECT_TRUE(Shown("Canvas/Entrance"));
    Run(1.5);
    EXPECT_TRUE(log.InOrder({"Loading Next Game", "Quitting Game"}));
    EXPECT_EQ(engine->scenes().GetActiveScene().buildIndex(), 0);
    EXPECT_FALSE(log.Contains("not shown; the click does not land"));
}

}  // namespace
}  // namespace game::test
