#include "game/presentation/QX_UIHealth.h"

#include "platform/runtime/render/Camera.h"
#include "platform/runtime/ui/UiSystem.h"

RT_REFLECT(QX_UIHealth) {}

// Late, after the camera rig and the zombie have moved this frame.
void QX_UIHealth::LateUpdate() {
    const rt::UiSystem* ui = rt::UiSystem::Get();
    if (!ui || !ui->showsWorldCanvases()) return;
    if (rt::Camera* main = rt::Camera::main()) transform().LookAt(main->transform().position());
}
