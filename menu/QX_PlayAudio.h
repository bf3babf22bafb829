// Plays one clip, drawn at random from a list, at a random pitch that follows the
// time scale: click sounds of controls, animation events.
#pragma once

#include <vector>

#include "platform/runtime/audio/AudioClip.h"
#include "platform/runtime/core/Component.h"

namespace rt {
class AudioSource;
}

class QX_PlayAudio : public rt::Behaviour {
    RT_TYPE(QX_PlayAudio, rt::Behaviour)
public:
    rt::Ref<rt::AudioSource> source;   // found on the object when it is created
    std::vector<rt::AudioClip> sounds; // candidates; must not be empty
    rt::Vec2 pitchRange{0.9f, 1.1f};
    float volume = 1;                  // 0..1

    void PlayCurrentSound();

protected:
    void Awake() override;
};
