#include "game/presentation/QX_UIHealth.h"

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/render/Camera.h"
#include "platform/runtime/ui/UiSystem.h"

RT_REFLECT(QX_UIHealth) {}

// Late, after the camera rig and the zombie have moved this frame.
void QX_UIHealth::LateUpdate() {
    const rt::UiSystem* ui = engine().GetSystem<rt::UiSystem>();
    if (!ui || !ui->showsWorldCanvases()) return;
    if (rt::Camera* main = rt::Camera::main(engine())) transform().LookAt(main->transform().position());
}
