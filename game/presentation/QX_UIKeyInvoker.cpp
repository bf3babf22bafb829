#include "game/presentation/QX_UIKeyInvoker.h"

#include "platform/runtime/input/Input.h"
#include "platform/runtime/ui/Button.h"
#include "platform/runtime/ui/UiSystem.h"

RT_REFLECT(QX_UIKeyInvoker) { t.Field("input", &QX_UIKeyInvoker::input); }

void QX_UIKeyInvoker::Start() { button = GetComponent<rt::Button>(); }

void QX_UIKeyInvoker::Update() {
    if (!rt::Input::GetButtonDown(input)) return;
    // One press acts once (Esc closes the top panel, not the one under it too), and
    // never behind an open popup.
    if (rt::UiSystem* ui = rt::UiSystem::Get(); ui && !ui->TakeShortcut(*button, input)) return;
    button->InvokeClick();
}
