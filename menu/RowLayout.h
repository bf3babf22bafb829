// Lays out the active children of an interface row side by side, left to right,
// each in a cell of the same size: the rows of the wave list, whose buttons are
// added while the scene runs.
#pragma once

#include "platform/runtime/core/Component.h"

class RowLayout : public rt::Behaviour {
    RT_TYPE(RowLayout, rt::Behaviour)
public:
    rt::Vec2 cellSize{60, 60};  // canvas units
    float spacing = 6;

protected:
    void LateUpdate() override;
};
