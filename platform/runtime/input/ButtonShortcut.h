// A keyboard or controller shortcut for an on-screen control: presses the button
// of its object when the named input button goes down, once per press among the
// controls sharing that input (one Esc closes one panel), and not while a popup
// other than its own is open.
#pragma once

#include <string>

#include "platform/runtime/core/Component.h"

namespace rt {

class Button;

class ButtonShortcut : public Behaviour {
    RT_TYPE(ButtonShortcut, Behaviour)
public:
    std::string input;  // a button of assets/input.json

protected:
    void Start() override;
    void Update() override;

private:
    Ref<Button> button;
};

// Registers the input library's component classes for scene files.
void RegisterInputTypes();

}  // namespace rt
