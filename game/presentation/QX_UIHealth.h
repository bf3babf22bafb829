// Turns a world-space bar (a zombie's health bar) towards the main camera every
// frame, so that it always faces the player.
#pragma once

#include "platform/runtime/core/Component.h"

class QX_UIHealth : public rt::Behaviour {
    RT_TYPE(QX_UIHealth, rt::Behaviour)
protected:
    void LateUpdate() override;
};
