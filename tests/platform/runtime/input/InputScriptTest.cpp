// Scripted runs: what a script does frame by frame, broken scripts, clicks by path,
// and a recording that replays into the same inputs.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/HookEvent.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/core/Types.h"
#include "platform/runtime/input/Input.h"
#include "platform/runtime/input/InputScript.h"
#include "platform/runtime/input/InputSystem.h"
#include "platform/runtime/ui/Button.h"
#include "platform/runtime/ui/UiSystem.h"

namespace rt {

// An interface object of the older kind: a hook event named onClick.
class ClickHook : public Behaviour {
    RT_TYPE(ClickHook, Behaviour)
public:
    HookEvent onClick;
};
RT_REFLECT(ClickHook) { t.Field("onClick", &ClickHook::onClick); }

// Notes pauses.
class PauseProbe : public Behaviour {
    RT_TYPE(PauseProbe, Behaviour)
public:
    std::vector<bool> seen;

protected:
    void OnApplicationPause(bool paused) override { seen.push_back(paused); }
};
RT_REFLECT(PauseProbe) {}

namespace {

// The engine sits in an optional because it is built from cfg, which the constructor body has to
// fill first. The input pointer is borrowed: the engine holds the system.
struct Scripted : ::testing::Test {
    Scripted() {
        RegisterCoreTypes();
        RegisterUiTypes();
        (void)ClickHook::StaticType();
        (void)PauseProbe::StaticType();
        cfg.assetsDir = DEADAXLE_ASSETS_DIR;
        cfg.fixedFrameTime = 0.02;
        engine.emplace(cfg);
        input = engine->AddSystem(InputSystem::FromAssets(*engine));
    }
    // Parses against the input table already loaded, so the input system must be in place before
    // this is called. The engine takes the player over, and the returned reference is borrowed
    // from it.
    ScriptPlayer& Play(const char* text) {
        return *engine->AddSystem(
            std::make_unique<ScriptPlayer>(*engine, ParseInputScript(Json::parse(text), "test.json", *input)));
    }
    // Advances by 0.02 s, the same length as cfg.fixedFrameTime, so an action at time t falls due
    // in frame t / 0.02.
    void Frame() { engine->Frame(0.02); }
    EngineConfig cfg;
    std::optional<Engine> engine;
    InputSystem* input = nullptr;
};

TEST_F(Scripted, ActionsRunAtTheStartOfTheFrameTheyFallDue) {
    // The list is deliberately out of time order: the axis action at 0.1 stands after the release
    // at 0.2 and must still take effect in frame 5.
    Play(R"([{"time": 0.1, "press": "Handbrake"}, {"time": 0.2, "release": "Handbrake"},
             {"time": 0.1, "axis": "Vertical", "value": 1}, {"time": 0.3, "tap": "Submit"}])");
    std::vector<int> downFrames, tapFrames, upFrames;
    for (int i = 1; i <= 20; ++i) {
        Frame();
        if (Input::GetButtonDown(*engine, "Handbrake")) downFrames.push_back(i);
        if (Input::GetButtonUp(*engine, "Handbrake")) upFrames.push_back(i);
        if (Input::GetButtonDown(*engine, "Submit")) tapFrames.push_back(i);
        if (i == 4) {
            EXPECT_EQ(Input::GetAxis(*engine, "Vertical"), 0);
        }
        // The full value is there in the frame it falls due; a scripted axis does not ramp up as
        // one driven by a key does.
        if (i == 5) {
            EXPECT_EQ(Input::GetAxis(*engine, "Vertical"), 1);
        }
        if (i == 16) {
            EXPECT_FALSE(Input::GetButton(*engine, "Submit"));  // a tap lets go in the next frame
        }
    }
    EXPECT_EQ(downFrames, std::vector<int>{5});  // 5 frames of 0.02 s make 0.1 s
    EXPECT_EQ(upFrames, std::vector<int>{10});
    // 0.3 / 0.02 = 15, and the single entry shows that the tap gives one down edge.
    EXPECT_EQ(tapFrames, std::vector<int>{15});
}

TEST_F(Scripted, PauseResumeAndQuitAndTimeRunsOnWhileTheGameIsFrozen) {
    auto* probe = engine->CreateObject("Probe")->AddComponent<PauseProbe>();
    // A script may also be an object with its list under "actions", which leaves room for a
    // comment member beside it.
    Play(R"({"_": "a comment", "actions": [{"time": 0.04, "pause": true}, {"time": 0.1, "resume": true},
             {"time": 0.2, "quit": true}]})");
    // Game time stands still from here on, so the actions can only fall due if the script counts
    // real frame time.
    engine->time().SetScale(0);
    // Nine frames reach 0.18 s: the pause falls in frame 2 and the resume in frame 5, while the
    // quit at 0.2 s is still one frame away.
    for (int i = 0; i < 9; ++i) Frame();
    EXPECT_EQ(probe->seen, (std::vector<bool>{true, false}));
    EXPECT_FALSE(engine->IsQuitting());
    Frame();
    EXPECT_TRUE(engine->IsQuitting());
}

TEST_F(Scripted, AClickByPathPressesTheButtonOrCallsItsHook) {
    // Start sits two levels down, so its path names each ancestor from the root:
    // Canvas/Panel/Start. Old and Locked have no parent and are found by their bare names.
    GameObject* canvas = engine->CreateObject("Canvas");
    GameObject* panel = engine->CreateObject("Panel");
    panel->transform().SetParent(&canvas->transform(), false);
    GameObject* start = engine->CreateObject("Start");
    start->transform().SetParent(&panel->transform(), false);
    int pressed = 0;
    start->AddComponent<Button>()->onClick.AddListener([&](const Value&) { ++pressed; });
    GameObject* old = engine->CreateObject("Old");
    int hooked = 0;
    // This object has no Button, so the click can only arrive through the hook event on its
    // behaviour.
    old->AddComponent<ClickHook>()->onClick.AddListener([&](const Value&) { ++hooked; });
    GameObject* locked = engine->CreateObject("Locked");
    auto* lockedButton = locked->AddComponent<Button>();
    lockedButton->interactable = false;
    int lockedPresses = 0;
    lockedButton->onClick.AddListener([&](const Value&) { ++lockedPresses; });

    LogCapture log;
    // All four clicks fall due in the first frame. The two that cannot be carried out are logged
    // and throw nothing, so the frame finishes and the other two still count.
    Play(R"([{"time": 0.02, "click": "Canvas/Panel/Start"}, {"time": 0.02, "click": "Old"},
             {"time": 0.02, "click": "Locked"}, {"time": 0.02, "click": "Canvas/Nowhere"}])");
    Frame();
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(hooked, 1);
    EXPECT_EQ(lockedPresses, 0);  // a click on a control that does not react does nothing
    EXPECT_TRUE(log.Contains("\"Locked\" is not interactable"));
    EXPECT_TRUE(log.Contains("no object at \"Canvas/Nowhere\""));
}

// One script that must be refused: name becomes the test's suffix, text is the script, and says is
// a piece of text the error message must contain.
struct Broken {
    const char* name;
    const char* text;
    const char* says;
};
// Builds on the Scripted fixture because unknown buttons and axes can only be recognised against a
// loaded input table.
class BrokenScript : public Scripted, public ::testing::WithParamInterface<Broken> {};

TEST_P(BrokenScript, IsRefusedWithTheFileAndTheAction) {
    const Broken c = GetParam();
    try {
        ParseInputScript(Json::parse(c.text), "drive.json", *input);
        // Without this a script that parses would pass the test silently. FAIL records the failure
        // and returns from the function, so the handler below does not see it.
        FAIL() << "accepted";
    } catch (const ContentError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("drive.json"), std::string::npos) << m;
        EXPECT_NE(m.find(c.says), std::string::npos) << m;
    }
}

// The last argument turns each row's name into the test name. googletest wants these unique and
// made of letters, digits and underscores, so a new row needs a name of that form.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenScript,
    ::testing::Values(Broken{"NotAList", R"({"steps": []})", "steps"},
                      Broken{"NoTime", R"([{"press": "Submit"}])", "time"},
                      Broken{"NegativeTime", R"([{"time": -1, "press": "Submit"}])", "time"},
                      Broken{"UnknownButton", R"([{"time": 1, "press": "Jump"}])", "Jump"},
                      Broken{"UnknownAxis", R"([{"time": 1, "axis": "Throttle", "value": 1}])", "Throttle"},
                      Broken{"TwoThings", R"([{"time": 1, "press": "Submit", "quit": true}])", "exactly one"},
                      Broken{"NothingToDo", R"([{"time": 1}])", "exactly one"},
                      Broken{"AxisTooFar", R"([{"time": 1, "axis": "Vertical", "value": 2}])", "value"},
                      Broken{"QuitFalse", R"([{"time": 1, "quit": false}])", "quit"}),
    [](const auto& info) { return std::string(info.param.name); });

// Files of scripts and of the input table: a number beyond double is refused at
// its path, like any other broken member, never thrown as a library error.
TEST_F(Scripted, ANumberBeyondDoubleInAFileIsRefusedAtItsPath) {
    const auto script = std::filesystem::path(DEADAXLE_BINARY_DIR) / "script-beyond.json";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Load opens it. 1e400 is valid JSON syntax but lies beyond the largest double, about
    // 1.8e308.
    std::ofstream(script) << R"([{"time": 1, "tap": "Submit"}, {"time": 1e400, "quit": true}])";
    try {
        ScriptPlayer::Load(script, *input);
        FAIL() << "accepted";
    } catch (const ContentError& e) {
        // The index in the path counts from 0, so [1] is the second action; the valid tap before
        // it is not blamed.
        EXPECT_NE(std::string(e.what()).find("script-beyond.json: [1].time: number 1e400 is out of range"),
                  std::string::npos)
            << e.what();
    }
}

TEST(InputTableFile, ANumberBeyondDoubleIsRefusedAtItsPath) {
    const auto assets = std::filesystem::path(DEADAXLE_BINARY_DIR) / "input-beyond";
    // Succeeds as well when the directory is left over from an earlier run.
    std::filesystem::create_directories(assets);
    std::ofstream(assets / "input.json") << R"({"buttons": [{"name": "Fire", "keys": ["Space"], "threshold": -1e400}]})";
    LogCapture log;
    Engine other(EngineConfig{assets});
    // Unlike ScriptPlayer::Load, which throws, FromAssets logs the error and returns a system with
    // an empty table.
    EXPECT_TRUE(InputSystem::FromAssets(other)->ButtonNames().empty()) << "no buttons rather than no game";
    EXPECT_TRUE(log.Contains("input.json: buttons[0].threshold: number -1e400 is out of range"));
}

// SDL gives SDL_SCANCODE_UNKNOWN for a name it does not know, so a misspelt key here produces an
// event that matches no real key, not an error.
SDL_Event Key(const char* name, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = SDL_GetScancodeFromName(name);
    return e;
}

TEST(Recording, APlayersRunRecordedAndReplayedGivesTheSameInputsFrameByFrame) {
    RegisterCoreTypes();
    const auto file = std::filesystem::temp_directory_path() / "deadaxle-recording-test.json";
    EngineConfig cfg;
    cfg.assetsDir = DEADAXLE_ASSETS_DIR;
    cfg.fixedFrameTime = 0.02;
    // What the player did, frame by frame: key events before the frame's game code.
    const std::vector<std::pair<int, SDL_Event>> events = {
        {3, Key("W", true)}, {20, Key("D", true)}, {31, Key("D", false)}, {32, Key("Space", true)},
        {33, Key("Space", false)}, {50, Key("W", false)}, {52, Key("Return", true)}, {52, Key("Return", false)}};
    // Turns a run into one line per frame: both axes, then four button states as 0 or 1.
    // std::to_string prints six decimals, so axis values are compared to that precision.
    auto trace = [](Engine& engine, const std::function<void(int)>& before) {
        std::vector<std::string> out;
        // The last key event is in frame 52, so another 18 frames of the run are compared after
        // the player has let go.
        for (int frame = 1; frame <= 70; ++frame) {
            before(frame);
            engine.Frame(0.02);
            out.push_back(std::to_string(Input::GetAxis(engine, "Vertical")) + " " + std::to_string(Input::GetAxis(engine, "Horizontal")) +
                          " " + std::to_string(Input::GetButton(engine, "Handbrake")) + std::to_string(Input::GetButtonDown(engine, "Handbrake")) +
                          std::to_string(Input::GetButtonDown(engine, "Submit")) + std::to_string(Input::GetButtonUp(engine, "Submit")));
        }
        return out;
    };
    std::vector<std::string> played, replayed;
    {
        // The block ends this engine, together with the recorder it holds, before the second block
        // loads the file.
        Engine engine(cfg);
        InputSystem& input = *engine.AddSystem(InputSystem::FromAssets(engine));
        engine.AddSystem(std::make_unique<InputRecorder>(engine, file));
        // Device events arrive during the frame's input phase, as the window delivers them.
        struct Feeder : EngineSystem {
            InputSystem* input;
            const std::vector<std::pair<int, SDL_Event>>* events;
            int frame = 0;
            void PollInput() override {
                // Counts from 1, as the loop in trace does, so the frame numbers in the event list
                // mean the same in both.
                ++frame;
                // Events of one frame go out in list order, which matters in frame 52, where
                // Return goes down and up again.
                for (const auto& [f, e] : *events)
                    if (f == frame) input->HandleEvent(e);
            }
        };
        auto feeder = std::make_unique<Feeder>();
        // Both pointers are borrowed: the engine holds the input system, and events is declared
        // outside the block and outlives it.
        feeder->input = &input;
        feeder->events = &events;
        engine.AddSystem(std::move(feeder));
        played = trace(engine, [](int) {});
    }
    {
        Engine engine(cfg);
        InputSystem& input = *engine.AddSystem(InputSystem::FromAssets(engine));
        // There is no feeder in this run, so whatever the trace shows comes from the recording.
        engine.AddSystem(std::make_unique<ScriptPlayer>(engine, ScriptPlayer::Load(file, input)));
        replayed = trace(engine, [](int) {});
        EXPECT_TRUE(engine.IsQuitting());  // the recording ends where the run ended
    }
    // Covers W and D held together, an axis ramping up and back, and a press and release within a
    // single frame.
    EXPECT_EQ(played, replayed);
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace rt
