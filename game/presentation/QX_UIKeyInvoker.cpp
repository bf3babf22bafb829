/*
 * Looks its button up once in Start, then polls the input each frame and clicks once per press.
 */
#include "game/presentation/QX_UIKeyInvoker.h"

#include "platform/runtime/input/Input.h"
#include "platform/runtime/ui/Button.h"

RT_REFLECT(QX_UIKeyInvoker) { t.Field("input", &QX_UIKeyInvoker::input); }

void QX_UIKeyInvoker::Start() { button = GetComponent<rt::Button>(); }

void QX_UIKeyInvoker::Update() {
    if (rt::Input::GetButtonDown(input)) button->InvokeClick();
}
