// The countdown before play: shown by the gameplay interface when the countdown
// starts, it counts the session's seconds down on its text, shows a last word as
// play begins and then hides itself.
#pragma once

#include <string>

#include "platform/runtime/core/Component.h"

namespace rt {
class Text;
}

class CountDownDisplay : public rt::Behaviour {
    RT_TYPE(CountDownDisplay, rt::Behaviour)
public:
    std::string goText = "GO!";
    float goSeconds = 0.8f;  // how long the last word stays, game time

protected:
    void OnEnable() override;

private:
    rt::Routine Count();
};
