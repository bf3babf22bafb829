// Buttons and axes from SDL events and from code, with the game's own input.json.
#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/input/Input.h"
#include "platform/runtime/input/InputSystem.h"

namespace rt {
namespace {

// Only the type and the scancode are filled in; the rest, the keycode and repeat flag included,
// stays zero. The table must therefore match keys by scancode for these tests to work.
SDL_Event Key(const char* name, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = SDL_GetScancodeFromName(name);
    return e;
}
SDL_Event PadButton(SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = Uint8(b);
    return e;
}
// Takes -1..1 and scales it to SDL's 16-bit range, dropping the fraction: 0.6 becomes 19660. A
// value outside -1..1 would not fit into Sint16.
SDL_Event PadAxis(SDL_GameControllerAxis a, float value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = Uint8(a);
    e.caxis.value = Sint16(value * 32767);
    return e;
}

// Events go straight to HandleEvent, so the tests need no device and decide themselves between
// which frames an event lands.
struct InputFixture : ::testing::Test {
    InputFixture() {
        cfg.assetsDir = DEADAXLE_ASSETS_DIR;
        cfg.fixedFrameTime = 0.02;
        engine.emplace(cfg);
        input = engine->AddSystem(InputSystem::FromAssets(*engine));
    }
    void Frame() { engine->Frame(0.02); }
    EngineConfig cfg;
    std::optional<Engine> engine;
    InputSystem* input = nullptr;
};

TEST_F(InputFixture, TheGamesTableLoadsWithTheButtonsAndAxesTheGameNeeds) {
    const auto buttons = input->ButtonNames();
    // Checks only that these names are present, so the table may define further buttons without
    // breaking the test.
    for (const char* name : {"Handbrake", "Submit", "Cancel", "Pause", "Restart", "NextWave", "Quit", "Previous",
                             "Next"})
        EXPECT_NE(std::find(buttons.begin(), buttons.end(), name), buttons.end()) << name;
    const auto axes = input->AxisNames();
    EXPECT_NE(std::find(axes.begin(), axes.end(), "Horizontal"), axes.end());
    EXPECT_NE(std::find(axes.begin(), axes.end(), "Vertical"), axes.end());
}

TEST_F(InputFixture, DownAndUpHoldForTheFrameInWhichTheyHappened) {
    Frame();
    input->HandleEvent(Key("Return", true));
    // No frame has run since the event: HandleEvent changes the state at once.
    EXPECT_TRUE(Input::GetButtonDown(*engine, "Submit"));
    EXPECT_TRUE(Input::GetButton(*engine, "Submit"));
    // The next frame drops the down edge but keeps the button held.
    Frame();
    EXPECT_FALSE(Input::GetButtonDown(*engine, "Submit"));
    EXPECT_TRUE(Input::GetButton(*engine, "Submit"));
    input->HandleEvent(Key("Return", false));
    EXPECT_TRUE(Input::GetButtonUp(*engine, "Submit"));
    EXPECT_FALSE(Input::GetButton(*engine, "Submit"));
    Frame();
    EXPECT_FALSE(Input::GetButtonUp(*engine, "Submit"));

    // A tap within one frame is seen as both.
    input->HandleEvent(Key("Space", true));
    // The release must not wipe out the down edge of the same frame, or a quick tap would be lost
    // to the game.
    input->HandleEvent(Key("Space", false));
    EXPECT_TRUE(Input::GetButtonDown(*engine, "Handbrake"));
    EXPECT_TRUE(Input::GetButtonUp(*engine, "Handbrake"));
    EXPECT_FALSE(Input::GetButton(*engine, "Handbrake"));
}

TEST_F(InputFixture, AButtonIsHeldWhileAnyOfItsSourcesHoldsIt) {
    Frame();
    input->HandleEvent(Key("Escape", true));
    input->HandleEvent(PadButton(SDL_CONTROLLER_BUTTON_B, true));
    // Cancel now has three holders: a key, a pad button and code. Two let go below, and the one
    // left keeps the button held with no up edge.
    Input::SetButton(*engine, "Cancel", true);
    input->HandleEvent(Key("Escape", false));
    input->HandleEvent(PadButton(SDL_CONTROLLER_BUTTON_B, false));
    EXPECT_TRUE(Input::GetButton(*engine, "Cancel"));
    EXPECT_FALSE(Input::GetButtonUp(*engine, "Cancel"));
    Frame();
    Input::SetButton(*engine, "Cancel", false);
    Frame();  // a change from code between frames belongs to the next frame
    EXPECT_TRUE(Input::GetButtonUp(*engine, "Cancel"));
    // Held from code and pressed by a key: the key adds no second "down".
    Frame();
    Input::SetButton(*engine, "Pause", true);
    Frame();
    EXPECT_TRUE(Input::GetButtonDown(*engine, "Pause"));
    Frame();
    // Pause is already held from code, so this press is not a change from released to held.
    input->HandleEvent(Key("P", true));
    EXPECT_FALSE(Input::GetButtonDown(*engine, "Pause"));
}

TEST_F(InputFixture, KeysMoveAnAxisAtItsSensitivityAndGravityAndSnapWhenReversed) {
    input->HandleEvent(Key("Right", true));
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_NEAR(Input::GetAxis(*engine, "Horizontal"), 0.6f, 1e-4f);  // 3 per second for 0.2 s
    // The raw value ignores the ramp and is 1 as soon as the key is held.
    EXPECT_EQ(Input::GetAxisRaw(*engine, "Horizontal"), 1);
    // Ten more frames would bring the ramp to 1.2; it stops at exactly 1.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(Input::GetAxis(*engine, "Horizontal"), 1);
    input->HandleEvent(Key("Right", false));
    // 5 frames make 0.1 s, and falling at 3 per second takes the axis from 1 to 0.7.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_NEAR(Input::GetAxis(*engine, "Horizontal"), 0.7f, 1e-4f);
    input->HandleEvent(Key("Left", true));  // reversing starts from 0
    Frame();
    // One frame moves the axis by 3 * 0.02 = 0.06. Without the snap to 0 it would read 0.7 - 0.06
    // = 0.64 here.
    EXPECT_NEAR(Input::GetAxis(*engine, "Horizontal"), -0.06f, 1e-4f);
    // A value from code adds to the keys', within -1..1.
    Input::SetAxis(*engine, "Horizontal", -1);
    // The sum would be -0.06 - 1 = -1.06, which is cut to -1.
    EXPECT_EQ(Input::GetAxis(*engine, "Horizontal"), -1);
    Input::SetAxis(*engine, "Horizontal", 0.5f);
    // The new value from code replaces the -1 and does not add to it: -0.06 + 0.5 = 0.44.
    EXPECT_NEAR(Input::GetAxis(*engine, "Horizontal"), 0.44f, 1e-4f);
}

// One stick position and the axis value expected from it.
struct StickCase {
    float raw;
    float horizontal;  // after the dead zone of 0.2
};
class Stick : public InputFixture, public ::testing::WithParamInterface<StickCase> {};

TEST_P(Stick, CountsOutsideTheDeadZoneRescaledToTheFullRange) {
    const StickCase c = GetParam();
    input->HandleEvent(PadAxis(SDL_CONTROLLER_AXIS_LEFTX, c.raw));
    input->HandleEvent(PadAxis(SDL_CONTROLLER_AXIS_LEFTY, c.raw));
    // The part beyond the dead zone is stretched over the whole range and keeps its sign: (0.6 -
    // 0.2) / (1 - 0.2) = 0.5. No frame runs before the read, so a stick, unlike a key, acts
    // without a ramp. The tolerance leaves room for the rounding to 16 bits.
    EXPECT_NEAR(Input::GetAxis(*engine, "Horizontal"), c.horizontal, 1e-3f);
    EXPECT_NEAR(Input::GetAxis(*engine, "Vertical"), -c.horizontal, 1e-3f);  // down the stick is positive y
}

// 0.2 lies on the edge of the dead zone and must still read 0, so the value rises from 0 there
// without a jump.
INSTANTIATE_TEST_SUITE_P(Values, Stick,
                         ::testing::Values(StickCase{0, 0}, StickCase{0.15f, 0}, StickCase{0.2f, 0},
                                           StickCase{0.6f, 0.5f}, StickCase{-0.6f, -0.5f}, StickCase{1, 1}));

TEST_F(InputFixture, TriggersDriveTheVerticalAxisAndAPadButtonTheHandbrake) {
    input->HandleEvent(PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1));
    EXPECT_NEAR(Input::GetAxis(*engine, "Vertical"), 1, 1e-3f);
    input->HandleEvent(PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1));
    // The left trigger pulls towards -1 and the right one is still fully in, so the two cancel
    // out.
    EXPECT_NEAR(Input::GetAxis(*engine, "Vertical"), 0, 1e-3f);
    input->HandleEvent(PadButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true));
    EXPECT_TRUE(Input::GetButton(*engine, "Handbrake"));
    // Unplugging lets go of everything it held.
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    input->HandleEvent(removed);
    EXPECT_FALSE(Input::GetButton(*engine, "Handbrake"));
    EXPECT_EQ(Input::GetAxis(*engine, "Vertical"), 0);
}

TEST_F(InputFixture, DeviceChangesAreReportedForTheRecorderAndCodeChangesAreNot) {
    std::vector<std::string> seen;
    // Writes each change as a short string: name+ for a press, name- for a release and name=value
    // for an axis.
    input->AddChangeListener([&](const InputChange& c) {
        seen.push_back(c.name + (c.kind == InputChange::Kind::Press     ? "+"
                                 : c.kind == InputChange::Kind::Release ? "-"
                                                                        : "=" + std::to_string(c.value)));
    });
    input->HandleEvent(Key("Space", true));
    Input::SetButton(*engine, "Submit", true);
    Input::SetAxis(*engine, "Horizontal", 1);
    Frame();
    input->HandleEvent(Key("Space", false));
    // The button and the axis set from code in between leave no entry, so the list holds just the
    // two key events, in order.
    EXPECT_EQ(seen, (std::vector<std::string>{"Handbrake+", "Handbrake-"}));
}

TEST_F(InputFixture, UnknownNamesReadAsReleasedAndAreReportedOnce) {
    LogCapture log;
    EXPECT_FALSE(Input::GetButton(*engine, "Jump"));
    EXPECT_FALSE(Input::GetButtonDown(*engine, "Jump"));
    EXPECT_EQ(Input::GetAxis(*engine, "Throttle"), 0);
    // Two different queries asked for Jump, yet it is logged once: the report goes by name, not by
    // call.
    EXPECT_EQ(log.Count("Input button \"Jump\" is not defined"), 1u);
    EXPECT_EQ(log.Count("Input axis \"Throttle\" is not defined"), 1u);
}

TEST_F(InputFixture, ABrokenTableNamesTheFileAndThePlace) {
    // The bad key stands second in its list, so loading fails after a valid button name and a
    // valid key have already been read.
    const Json bad = Json::parse(R"({"buttons": [{"name": "Fire", "keys": ["Space", "NoSuchKey"]}]})");
    try {
        input->Load(bad, "input.json");
        FAIL();
    } catch (const ContentError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("input.json"), std::string::npos) << m;
        EXPECT_NE(m.find("keys"), std::string::npos) << m;
        EXPECT_NE(m.find("NoSuchKey"), std::string::npos) << m;
    }
    EXPECT_FALSE(input->ButtonNames().empty());  // the table in force stays
}

}  // namespace
}  // namespace rt
