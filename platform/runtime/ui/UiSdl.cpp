// SDL input for the interface: mouse and touch become pointers, keys and
// controller buttons navigate. Navigation starts with Tab or the controller's
// direction pad (or a panel that selects its default), so that arrow keys drive
// the vehicle until then. Esc and the controller's B are the game's Cancel, which
// the panels' close controls take; they leave the selection alone.
#include <SDL.h>

#include "platform/runtime/ui/UiSystem.h"

namespace rt {

void UiSystem::HandleEvent(const SDL_Event& e) {
    const Vec2 screen = screenSize();
    using Kind = PlayerInput::Kind;
    auto pointer = [this](Kind kind, Vec2 at, int id) { ApplyPlayerInput({kind, id, at, Direction::Down}); };
    auto step = [this](Kind kind, Direction d = Direction::Down) { ApplyPlayerInput({kind, kMousePointer, Vec2(0), d}); };
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
            pointer(Kind::PointerDown, {float(e.button.x), float(e.button.y)}, kMousePointer);
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
            pointer(Kind::PointerUp, {float(e.button.x), float(e.button.y)}, kMousePointer);
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) pointer(Kind::PointerMove, {float(e.motion.x), float(e.motion.y)}, kMousePointer);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const Vec2 p{e.tfinger.x * screen.x, e.tfinger.y * screen.y};
        const int id = 1 + int(e.tfinger.fingerId & 0xffff);
        pointer(e.type == SDL_FINGERDOWN ? Kind::PointerDown : e.type == SDL_FINGERMOTION ? Kind::PointerMove : Kind::PointerUp, p, id);
        break;
    }
    case SDL_KEYDOWN: {
        const SDL_Keycode key = e.key.keysym.sym;
        // The window's own keys (F12's screenshot, F1's overlay, Alt+Enter) and
        // modifiers alone do not make a touch player a keyboard player.
        const bool windowKey = (key >= SDLK_F1 && key <= SDLK_F12) || (key >= SDLK_LCTRL && key <= SDLK_RGUI);
        if (!windowKey) lastPressWasTouch = false;
        if (key == SDLK_TAB) {
            step(Kind::Navigate, (e.key.keysym.mod & KMOD_SHIFT) ? Direction::Up : Direction::Down);
        } else if (showSelection) {
            if (key == SDLK_UP) step(Kind::Navigate, Direction::Up);
            else if (key == SDLK_DOWN) step(Kind::Navigate, Direction::Down);
            else if (key == SDLK_LEFT) step(Kind::Navigate, Direction::Left);
            else if (key == SDLK_RIGHT) step(Kind::Navigate, Direction::Right);
            else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) step(Kind::Submit);
        }
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
        lastPressWasTouch = false;
        switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: step(Kind::Navigate, Direction::Up); break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: step(Kind::Navigate, Direction::Down); break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: step(Kind::Navigate, Direction::Left); break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: step(Kind::Navigate, Direction::Right); break;
        case SDL_CONTROLLER_BUTTON_A: step(Kind::Submit); break;
        default: break;
        }
        break;
    default: break;
    }
}

}  // namespace rt
