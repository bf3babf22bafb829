// Where keyboard and controller navigation starts when a panel is shown: its
// default control is selected, so that Enter or the controller's A press it and
// the direction keys move on from it. Without one, showing the panel clears the
// selection, so that the arrow keys drive rather than navigate.
#pragma once

#include "platform/runtime/core/Component.h"

namespace rt {
class Selectable;
}

class PanelSelection : public rt::Behaviour {
    RT_TYPE(PanelSelection, rt::Behaviour)
public:
    rt::Ref<rt::Selectable> selectOnShow;

protected:
    void OnEnable() override;
};
