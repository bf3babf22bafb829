/*
 * Selects the chosen control each time the component is enabled, if there is a UI system.
 */
#include "game/presentation/PanelSelection.h"

#include "platform/runtime/ui/Selectable.h"
#include "platform/runtime/ui/UiSystem.h"

RT_REFLECT(PanelSelection) { t.Field("selectOnShow", &PanelSelection::selectOnShow); }

void PanelSelection::OnEnable() {
    if (rt::UiSystem* ui = rt::UiSystem::Get()) ui->Select(selectOnShow.Get());
}
