// Turns a world-space bar (a zombie's health bar) towards the main camera every
// frame, so that it always faces the player. Without a screen that shows world
// canvases (a headless run) nobody sees the bar, and a horde's bars stay as they are.
#pragma once

#include "platform/runtime/core/Component.h"

class QX_UIHealth : public rt::Behaviour {
    RT_TYPE(QX_UIHealth, rt::Behaviour)
protected:
    void LateUpdate() override;
};
