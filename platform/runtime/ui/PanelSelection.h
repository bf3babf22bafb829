// A panel or popup as the keyboard and the controller see it. Shown, it takes the
// selection to its default control (none: the selection is let go, so that the
// arrow keys drive rather than navigate); a modal one (a popup) keeps navigation,
// Enter and shortcut keys among its own controls until it is hidden; hidden, it
// gives the selection back to the control that had it when it opened, or to the
// default of the panel below. The interface system keeps the open ones in order.
#pragma once

#include "platform/runtime/core/Component.h"

namespace rt {

class Selectable;

class PanelSelection : public Behaviour {
    RT_TYPE(PanelSelection, Behaviour)
public:
    Ref<Selectable> selectOnShow;
    bool modal = false;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace rt
