// One entry of the props spawner: which prop template to copy and how often.
#pragma once

#include "platform/runtime/core/Handle.h"
#include "platform/runtime/core/Reflection.h"

class QX_Prop;

struct QX_PropData {
    RT_RECORD(QX_PropData)
    rt::Ref<QX_Prop> prop;  // the template root's prop
    int amount = 1;
};
