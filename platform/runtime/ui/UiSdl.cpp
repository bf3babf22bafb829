// SDL input for the interface: mouse and touch become pointers, keys and
// controller buttons navigate. Navigation starts with Tab or the controller's
// direction pad, so that arrow keys drive the vehicle until then.
#include <SDL.h>

#include "platform/runtime/ui/UiSystem.h"

namespace rt {

void UiSystem::HandleEvent(const SDL_Event& e) {
    const Vec2 screen = screenSize();
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
            PointerDown({float(e.button.x), float(e.button.y)}, kMousePointer);
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
            PointerUp({float(e.button.x), float(e.button.y)}, kMousePointer);
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) PointerMove({float(e.motion.x), float(e.motion.y)}, kMousePointer);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const Vec2 p{e.tfinger.x * screen.x, e.tfinger.y * screen.y};
        const int pointer = 1 + int(e.tfinger.fingerId & 0xffff);
        if (e.type == SDL_FINGERDOWN) PointerDown(p, pointer);
        else if (e.type == SDL_FINGERMOTION) PointerMove(p, pointer);
        else PointerUp(p, pointer);
        break;
    }
    case SDL_KEYDOWN: {
        lastPressWasTouch = false;
        const SDL_Keycode key = e.key.keysym.sym;
        if (key == SDLK_TAB) {
            Navigate((e.key.keysym.mod & KMOD_SHIFT) ? Direction::Up : Direction::Down);
        } else if (selected() && showSelection) {
            if (key == SDLK_UP) Navigate(Direction::Up);
            else if (key == SDLK_DOWN) Navigate(Direction::Down);
            else if (key == SDLK_LEFT) Navigate(Direction::Left);
            else if (key == SDLK_RIGHT) Navigate(Direction::Right);
            else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) Submit();
            else if (key == SDLK_ESCAPE) Select(nullptr);
        }
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
        lastPressWasTouch = false;
        switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: Navigate(Direction::Up); break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: Navigate(Direction::Down); break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: Navigate(Direction::Left); break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: Navigate(Direction::Right); break;
        case SDL_CONTROLLER_BUTTON_A: Submit(); break;
        case SDL_CONTROLLER_BUTTON_B: Select(nullptr); break;
        default: break;
        }
        break;
    default: break;
    }
}

}  // namespace rt
