// The countdown before play: shown by the gameplay interface when the countdown
// starts, it counts the session's seconds down on its text with a tick each second,
// shows a last word as play begins and then hides itself.
#pragma once

#include <string>

#include "platform/runtime/audio/AudioClip.h"
#include "platform/runtime/core/Component.h"

namespace rt {
class Text;
}

class CountDownDisplay : public rt::Behaviour {
    RT_TYPE(CountDownDisplay, rt::Behaviour)
public:
    std::string goText = "GO!";
    float goSeconds = 0.8f;  // how long the last word stays, game time
    // Played on the object's audio source, when it has one: each second, then the last word.
    rt::AudioClip tickSound;
    rt::AudioClip goSound;

protected:
    void OnEnable() override;

private:
    rt::Routine Count();
};
