/*
 * Feeds made-up SDL keyboard and controller events to the engine and checks which control ends up
 * selected. Sending only queues an event; the feeder system passes it on when the engine polls
 * input, so nothing reacts until frames run. That is why a key or button press runs the engine
 * after the press and again after the release.
 */
#include "tests/menu/FocusTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/runtime/input/InputSystem.h"

namespace menu::test {

struct FocusTest::Feeder : rt::EngineSystem {
    explicit Feeder(rt::Engine& engine) : engine(engine) {}
    void PollInput() override {
        for (const SDL_Event& e : queue) {
            rt::InputSystem::Of(engine).HandleEvent(e);
            // The UI system is looked up for each event and may be absent; the input system gets
            // the event first either way.
            if (rt::UiSystem* ui = engine.GetSystem<rt::UiSystem>()) ui->HandleEvent(e);
        }
        queue.clear();
    }
    rt::Engine& engine;
    std::vector<SDL_Event> queue;
};

// The engine owns the feeder; the fixture keeps only a pointer for queueing.
FocusTest::FocusTest() { feeder = engine->AddSystem(std::make_unique<Feeder>(*engine)); }

void FocusTest::Send(const SDL_Event& e) { feeder->queue.push_back(e); }

namespace {
// The key a US layout gives (SDL's keymap is empty without its video subsystem).
SDL_Keycode KeyOf(SDL_Scancode key) {
    // Letters run in the same order in both enums, so SDL_SCANCODE_C, two past A, gives SDLK_a + 2
    // = SDLK_c.
    if (key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_Z) return SDLK_a + (key - SDL_SCANCODE_A);
    switch (key) {
    case SDL_SCANCODE_RETURN: return SDLK_RETURN;
    case SDL_SCANCODE_ESCAPE: return SDLK_ESCAPE;
    case SDL_SCANCODE_TAB: return SDLK_TAB;
    case SDL_SCANCODE_UP: return SDLK_UP;
    case SDL_SCANCODE_DOWN: return SDLK_DOWN;
    case SDL_SCANCODE_LEFT: return SDLK_LEFT;
    case SDL_SCANCODE_RIGHT: return SDLK_RIGHT;
    default: return SDLK_UNKNOWN;
    }
}
}  // namespace

void FocusTest::Key(SDL_Scancode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = key;
    e.key.keysym.sym = KeyOf(key);
    Send(e);
    Run(0.02);
    e.type = SDL_KEYUP;
    Send(e);
    Run(0.02);
}

void FocusTest::Pad(SDL_GameControllerButton button) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = Uint8(button);
    Send(e);
    Run(0.02);
    e.type = SDL_CONTROLLERBUTTONUP;
    Send(e);
    Run(0.02);
}

QX_MainMenuManager& FocusTest::OpenGarageAndWait() {
    QX_MainMenuManager& g = OpenGarage();
    // The splash over the garage hides itself once the consent check is done.
    const bool gone = RunUntil([&] { return !Shown("ServiceCanvas/Splash/Landscape") && !Shown("ServiceCanvas/Splash/Portrait"); }, 10);
    // A non-fatal check, so the garage reference is still returned after a timeout.
    EXPECT_TRUE(gone) << "the start-up splash stays up";
    return g;
}

std::string FocusTest::SelectedPath() {
    rt::Selectable* s = Ui().selected();
    return s ? s->gameObject().Path() : std::string();
}

void FocusTest::ExpectUsableSelection(const std::string& when) {
    rt::Selectable* s = Ui().selected();
    // Fatal, because the lines below dereference s; it leaves only this function, and the calling
    // test goes on.
    ASSERT_NE(s, nullptr) << "nothing selected " << when;
    EXPECT_TRUE(Ui().keyboardFocus()) << "the selection is not shown " << when;
    EXPECT_TRUE(Ui().IsReachable(*s)) << s->gameObject().Path() << " is selected but cannot be reached " << when;
}

}  // namespace menu::test
