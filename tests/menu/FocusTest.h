// The garage driven as a player drives it: keys and controller buttons go in as the
// window hands them over (to the input table and to the interface), and the
// helpers tell what is selected and whether a player can see and reach it.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/runtime/ui/Selectable.h"
#include "platform/runtime/ui/UiSystem.h"
#include "tests/menu/GarageTest.h"

namespace menu::test {

class FocusTest : public GarageTest {
protected:
    FocusTest();
    rt::UiSystem& Ui() { return *engine->GetSystem<rt::UiSystem>(); }
    // A key pressed for one frame and let go in the next.
    void Key(SDL_Scancode key);
    // A controller button pressed for one frame and let go in the next.
    void Pad(SDL_GameControllerButton button);
    // The garage opened and its start-up splash gone.
    QX_MainMenuManager& OpenGarageAndWait();
    rt::Selectable* Control(const std::string& path) { return At(path).GetComponent<rt::Selectable>(); }
    // The path of the selected control, empty when none.
    std::string SelectedPath();
    // Some control is selected, shown and reachable (not under a popup or splash).
    void ExpectUsableSelection(const std::string& when);

private:
    // Events wait for the next frame and arrive in its input step, as the window's do.
    void Send(const SDL_Event& e);
    struct Feeder;
    Feeder* feeder = nullptr;
};

}  // namespace menu::test
