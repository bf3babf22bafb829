// A keyboard or controller shortcut for an on-screen control: presses the button
// of its object when the named input button goes down (the runtime's shortcut,
// under the game's name).
#pragma once

#include "platform/runtime/input/ButtonShortcut.h"

class QX_UIKeyInvoker : public rt::ButtonShortcut {
    RT_TYPE(QX_UIKeyInvoker, rt::ButtonShortcut)
};
