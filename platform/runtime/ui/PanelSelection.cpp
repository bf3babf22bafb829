#include "platform/runtime/ui/PanelSelection.h"

#include "platform/runtime/ui/Selectable.h"
#include "platform/runtime/ui/UiSystem.h"

namespace rt {

RT_REFLECT(PanelSelection) {
    t.Field("selectOnShow", &PanelSelection::selectOnShow);
    t.Field("modal", &PanelSelection::modal);
}

void PanelSelection::OnEnable() {
    if (UiSystem* ui = UiSystem::Get()) ui->OpenPanel(*this);
}

void PanelSelection::OnDisable() {
    if (UiSystem* ui = UiSystem::Get()) ui->ClosePanel(*this);
}

}  // namespace rt
