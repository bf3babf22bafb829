// Anything drawn in the interface: a colour and whether pointer hits stop on it.
#pragma once

#include "platform/runtime/core/Component.h"

namespace rt {

class Graphic : public Behaviour {
    RT_TYPE(Graphic, Behaviour)
public:
    Color color = Color::White();
    bool raycastTarget = true;  // pointer hits stop here (and reach the control above)
};

}  // namespace rt
