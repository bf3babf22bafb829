/*
 * Each frame turns the held on-screen controls into two axis values and two button states, and
 * hands them to Send, which writes those that differ from what it sent last. Hiding the pad or
 * disabling the component goes through the same call with zeros, so a control still held at that
 * moment is let go.
 */
#include "game/presentation/TouchDrivingControls.h"

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/input/Input.h"
#include "platform/runtime/ui/Selectable.h"
#include "platform/runtime/ui/UiSystem.h"

RT_REFLECT(TouchDrivingControls) {
    t.Field("pad", &TouchDrivingControls::pad);
    t.Field("throttle", &TouchDrivingControls::throttle);
    t.Field("brake", &TouchDrivingControls::brake);
    t.Field("left", &TouchDrivingControls::left);
    t.Field("right", &TouchDrivingControls::right);
    t.Field("handbrake", &TouchDrivingControls::handbrake);
    t.Field("recover", &TouchDrivingControls::recover);
    t.Field("verticalAxis", &TouchDrivingControls::verticalAxis);
    t.Field("horizontalAxis", &TouchDrivingControls::horizontalAxis);
    t.Field("handbrakeButton", &TouchDrivingControls::handbrakeButton);
    t.Field("recoverButton", &TouchDrivingControls::recoverButton);
}

void TouchDrivingControls::Update() {
    const rt::UiSystem* ui = engine().GetSystem<rt::UiSystem>();
    const bool wanted = ui && ui->TouchControlsWanted();
    if (pad->activeSelf() != wanted) pad->SetActive(wanted);
    // Without this release the last value sent would stay in the input once the pad hides.
    // Repeating it each frame writes nothing more, since the zeros then match the sent values.
    if (!wanted) {
        Send(0, 0, false);
        return;
    }
    // An unassigned, disabled or inactive control counts as not held.
    auto held = [&](const rt::Ref<rt::Selectable>& control) {
        return control && control->isActiveAndEnabled() && ui->IsHeld(*control) ? 1.0f : 0.0f;
    };
    // Opposite controls cancel: throttle with brake gives 1 - 1 = 0, brake alone gives -1.
    Send(held(throttle) - held(brake), held(right) - held(left), held(handbrake) > 0, held(recover) > 0);
}

void TouchDrivingControls::OnDisable() { Send(0, 0, false); }

void TouchDrivingControls::Send(float vertical, float horizontal, bool handbrakeHeld, bool recoverHeld) {
    if (vertical != sentVertical) rt::Input::SetAxis(engine(), verticalAxis, vertical);
    if (horizontal != sentHorizontal) rt::Input::SetAxis(engine(), horizontalAxis, horizontal);
    if (handbrakeHeld != sentHandbrake) rt::Input::SetButton(engine(), handbrakeButton, handbrakeHeld);
    sentVertical = vertical;
    sentHorizontal = horizontal;
    if (recoverHeld != sentRecover) rt::Input::SetButton(engine(), recoverButton, recoverHeld);
    sentHandbrake = handbrakeHeld;
    sentRecover = recoverHeld;
}
