// Holds part of a scene back until the remote settings manager's first settings
// fetch has ended (the document applied, or the failure handled with the stored
// copy loaded when there is one), then activates `target`. The update prompt sits
// behind one, so that it decides on the settings of this start rather than on the
// manager's design-time values. After `maxSeconds` of real time it lets go anyway.
#pragma once

#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/Handle.h"

class RemoteSettingsGate : public rt::Behaviour {
    RT_TYPE(RemoteSettingsGate, rt::Behaviour)
public:
    rt::Ref<rt::GameObject> target;  // inactive until the settings are in
    float maxSeconds = 12;

protected:
    void Update() override;

private:
    float waited = 0;
    bool opened = false;
};
