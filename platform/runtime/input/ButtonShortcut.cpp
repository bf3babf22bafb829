/*
 * Finds its object's Button once at start, then checks the named input each frame and clicks that
 * button when the input goes down.
 */
#include "platform/runtime/input/ButtonShortcut.h"

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/input/InputSystem.h"
#include "platform/runtime/ui/Button.h"
#include "platform/runtime/ui/UiSystem.h"

namespace rt {

RT_REFLECT(ButtonShortcut) { t.Field("input", &ButtonShortcut::input); }

void ButtonShortcut::Start() { button = GetComponent<Button>(); }

void ButtonShortcut::Update() {
    // An engine without input (a tool, a services test) has no shortcuts.
    InputSystem* keys = engine().GetSystem<InputSystem>();
    if (!keys || !keys->GetButtonDown(input)) return;
    // The click may be refused here, when the interface denies this shortcut; without a UiSystem
    // nothing is asked and the click goes through.
    if (UiSystem* ui = engine().GetSystem<UiSystem>(); ui && !ui->TakeShortcut(*button, input)) return;
    button->InvokeClick();
}

void RegisterInputTypes() { ButtonShortcut::StaticType(); }

}  // namespace rt
