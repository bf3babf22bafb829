// A run played as a player plays it in a window (the window's mouse and key events,
// handed to the interface and the input as the window hands them) is recorded,
// replayed headless from another fresh store and checked against its state trace.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include "app/StateTrace.h"
#include "platform/runtime/core/Reflection.h"
#include "platform/runtime/input/InputScript.h"
#include "platform/runtime/input/InputSystem.h"
#include "platform/runtime/ui/Button.h"
#include "platform/runtime/ui/UiSystem.h"
#include "tests/game/GameTest.h"
#include "tests/platform/runtime/services/TempFolder.h"

namespace game::test {
namespace {

using rt::test::TempFolder;

// The control a player clicks to start the wave: the button bound to StartGame.
rt::Button* StartControl(rt::Engine& engine) {
    for (rt::Button* b : engine.FindObjectsOfType<rt::Button>())
        for (const rt::PersistentCall& call : b->onClick.persistentCalls())
            if (call.method == "StartGame" && b->gameObject().activeInHierarchy()) return b;
    return nullptr;
}

void Mouse(rt::UiSystem& ui, Uint32 type, rt::Vec2 at) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = int(at.x);
    e.button.y = int(at.y);
    ui.HandleEvent(e);
}

void Key(rt::InputSystem& input, Uint32 type, SDL_Scancode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = key;
    input.HandleEvent(e);
}

EngineOptions Options(const std::filesystem::path& data) {
    EngineOptions o = TestOptions(data);
    o.seed = 4;
    o.fixedFrameTime = 0.02;
    return o;
}

// An engine of `o` in the first wave's arena.
std::unique_ptr<rt::Engine> WaveOne(const EngineOptions& o) {
    auto engine = BuildEngine(o);
    engine->scenes().LoadSceneNow("Level_Wave01");
    return engine;
}

TEST(Replay, WindowedRunOfWaveOneWithAClickAndKeysReplaysHeadlessToTheSameTrace) {
    TempFolder recordedStore, replayedStore, files;
    const auto script = files.path() / "run.json";
    const auto trace = files.path() / "trace.txt";
    {
        EngineOptions o = Options(recordedStore.path());
        o.record = script;
        o.traceHash = trace;
        auto engine = WaveOne(o);
        auto& ui = engine->RequireSystem<rt::UiSystem>();
        auto& input = engine->RequireSystem<rt::InputSystem>();
        auto frames = [&](double seconds) {
            for (int i = 0; i < int(seconds / 0.02 + 0.5); ++i) engine->Frame();
        };
        frames(1.5);
        rt::Button* start = StartControl(*engine);
        ASSERT_NE(start, nullptr);
        const auto rect = ui.ScreenRect(start->gameObject());
        ASSERT_TRUE(rect.has_value());
        Mouse(ui, SDL_MOUSEBUTTONDOWN, rect->center());
        frames(0.12);
        Mouse(ui, SDL_MOUSEBUTTONUP, rect->center());
        frames(6);  // the countdown
        Key(input, SDL_KEYDOWN, SDL_SCANCODE_W);
        frames(3);
        Key(input, SDL_KEYDOWN, SDL_SCANCODE_D);
        frames(1.5);
        Key(input, SDL_KEYUP, SDL_SCANCODE_D);
        frames(2);
        Key(input, SDL_KEYUP, SDL_SCANCODE_W);
        Key(input, SDL_KEYDOWN, SDL_SCANCODE_S);
        frames(1);
        Key(input, SDL_KEYUP, SDL_SCANCODE_S);
        frames(2);
    }
    // The recording names the click by the control's path and holds the keys' driving.
    const rt::Json recorded = rt::ReadJsonFile(script);
    bool clicked = false, drove = false;
    for (const rt::Json& a : recorded["actions"]) {
        clicked = clicked || (a.contains("click") && a["click"].get<std::string>().ends_with("Start"));
        drove = drove || (a.contains("axis") && a["axis"] == "Vertical" && a["value"].get<float>() > 0.5f);
    }
    EXPECT_TRUE(clicked) << recorded.dump(1);
    EXPECT_TRUE(drove) << "no throttle from the W key in the recording";
    ASSERT_GE(ReadStateTrace(trace).size(), 15u);

    EngineOptions o = Options(replayedStore.path());
    o.script = script;
    o.verifyTrace = trace;
    auto engine = WaveOne(o);
    for (int i = 0; i < 5000 && !engine->IsQuitting(); ++i) engine->Frame();
    ASSERT_TRUE(engine->IsQuitting()) << "the recording ends with a quit";
    StateTrace& check = engine->RequireSystem<StateTrace>();
    EXPECT_TRUE(check.Finish()) << "first different second: " << check.firstDifferentSecond().value_or(-1);
}

// A replay that goes another way is caught at the first second that differs.
TEST(Replay, ATraceOfAnotherRunDiffersAtItsFirstDifferentSecond) {
    TempFolder store, files;
    const auto trace = files.path() / "trace.txt";
    {
        EngineOptions o = Options(store.path());
        o.traceHash = trace;
        o.autopilot = true;
        auto engine = WaveOne(o);
        for (int i = 0; i < 20 * 50; ++i) engine->Frame();
    }
    TempFolder idleStore;
    EngineOptions o = Options(idleStore.path());
    o.verifyTrace = trace;  // nobody drives: the car stands where the autopilot drove off
    auto engine = WaveOne(o);
    for (int i = 0; i < 20 * 50; ++i) engine->Frame();
    StateTrace& check = engine->RequireSystem<StateTrace>();
    EXPECT_FALSE(check.Finish());
    ASSERT_TRUE(check.firstDifferentSecond().has_value());
    EXPECT_GE(*check.firstDifferentSecond(), 1);
    EXPECT_LE(*check.firstDifferentSecond(), 12) << "the autopilot starts the wave within seconds";
}

// Verifying is line by line: a run that ends before its trace does, goes on past
// it, meets a second the trace lacks or a hash it does not have, differs at that
// second, and only the whole trace matched verifies. A bare engine (no scene)
// gives the same hash every second, so each trace below differs only by its edit.
TEST(Replay, AVerifiedRunDiffersAtTheFirstSecondThatDoesNotMatchItsTrace) {
    TempFolder files;
    const auto written = files.path() / "written.txt";
    auto run = [&](double seconds, const std::filesystem::path& write, const std::filesystem::path& verify) {
        TempFolder store;
        EngineOptions o = Options(store.path());
        o.traceHash = write;
        o.verifyTrace = verify;
        auto engine = BuildEngine(o);
        for (int i = 0; i < int(seconds * 50); ++i) engine->Frame();
        StateTrace& trace = engine->RequireSystem<StateTrace>();
        const bool verified = trace.Finish();
        EXPECT_EQ(verified, !trace.firstDifferentSecond().has_value());
        return trace.firstDifferentSecond();
    };
    run(10.5, written, {});  // seconds 1 to 10
    std::vector<TraceLine> lines = ReadStateTrace(written);
    ASSERT_EQ(lines.size(), 10u);

    struct Case {
        const char* name;
        double seconds;                    // of the verified run
        std::function<void(std::vector<TraceLine>&)> edit;  // of the trace
        std::optional<long long> differs;  // the first different second; none: verified
    };
    const Case cases[] = {
        {"the same run", 10.5, nullptr, std::nullopt},
        {"a run that ends early", 7.5, nullptr, 8},
        {"a run that goes on", 13.5, nullptr, 11},
        {"a second missing from the trace", 10.5, [](auto& t) { t.erase(t.begin() + 3); }, 4},
        {"another hash at second 6", 10.5, [](auto& t) { t[5].hash ^= 1; }, 6},
        {"another hash at the last second", 10.5, [](auto& t) { t[9].hash ^= 1; }, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TraceLine> trace = lines;
        if (c.edit) c.edit(trace);
        const auto edited = files.path() / "edited.txt";
        {
            std::ofstream out(edited);
            for (const TraceLine& l : trace) out << l.second << ' ' << std::hex << l.hash << std::dec << '\n';
        }
        EXPECT_EQ(run(c.seconds, {}, edited), c.differs);
    }
}

TEST(Replay, BrokenTraceFilesNameTheFileAndTheLine) {
    TempFolder files;
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"# header\n1 abc\n2 zz\n", ":3:"},
        {"1 abc\n1 abd\n", ":2:"},
        {"1abc\n", ":1:"},
        {"0 1\n", ":1:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto file = files.path() / "broken.txt";
        std::ofstream(file) << c.text;
        try {
            ReadStateTrace(file);
            ADD_FAILURE() << "read without complaint";
        } catch (const rt::ContentError& e) {
            EXPECT_NE(std::string(e.what()).find("broken.txt" + std::string(c.line)), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace game::test
