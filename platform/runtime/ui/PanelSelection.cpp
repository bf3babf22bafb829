/*
 * Reports the panel to the interface system when it is enabled and again when disabled; without
 * that system both calls do nothing, and the selection order is kept there.
 */
#include "platform/runtime/ui/PanelSelection.h"

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/ui/Selectable.h"
#include "platform/runtime/ui/UiSystem.h"

namespace rt {

RT_REFLECT(PanelSelection) {
    t.Field("selectOnShow", &PanelSelection::selectOnShow);
    t.Field("modal", &PanelSelection::modal);
}

void PanelSelection::OnEnable() {
    if (UiSystem* ui = engine().GetSystem<UiSystem>()) ui->OpenPanel(*this);
}

void PanelSelection::OnDisable() {
    if (UiSystem* ui = engine().GetSystem<UiSystem>()) ui->ClosePanel(*this);
}

}  // namespace rt
