// The music player that lives for the whole run: the menu music in the garage and
// the soundtrack of the selected wave in a wave's scene, switched when the active
// scene changes and never restarted for the clip already playing. Copies in scenes
// loaded later remove themselves.
#pragma once

#include "platform/runtime/audio/AudioClip.h"
#include "platform/runtime/core/Component.h"

namespace rt {
class AudioSource;
}

class QX_SoundtrackManager : public rt::Behaviour {
    RT_TYPE(QX_SoundtrackManager, rt::Behaviour)
public:
    static rt::Ref<QX_SoundtrackManager> instance;  // the surviving player
    rt::Ref<rt::AudioSource> audioSource;  // found on the object at start
    rt::AudioClip defaultClip;             // music of the main menu
    // Set after the first start; guards the first Check. Cleared when the surviving
    // player goes with its engine, so that a new run starts over.
    static bool init;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Check();
    void PlaySoundtrack(const rt::AudioClip& clip);
};
