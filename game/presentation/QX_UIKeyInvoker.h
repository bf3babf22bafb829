// A keyboard or controller shortcut for an on-screen control: presses the button
// of its object when the named input button goes down, once per press among the
// controls sharing that input, and not while a popup other than its own is open.
#pragma once

#include <string>

#include "platform/runtime/core/Component.h"

namespace rt {
class Button;
}

class QX_UIKeyInvoker : public rt::Behaviour {
    RT_TYPE(QX_UIKeyInvoker, rt::Behaviour)
public:
    std::string input;

protected:
    void Start() override;
    void Update() override;

private:
    rt::Ref<rt::Button> button;
};
