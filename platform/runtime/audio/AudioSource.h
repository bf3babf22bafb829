// A sound emitter on an object: one clip played (and looped) at a time, plus any
// number of overlapping one-shots. 2D sources (spatialBlend 0) play at their
// volume; 3D sources fall off linearly from full volume at minDistance to silence
// at maxDistance from the listener, and are panned by direction.
#pragma once

#include <string>
#include <vector>

#include "platform/runtime/audio/AudioClip.h"
#include "platform/runtime/audio/AudioDevice.h"
#include "platform/runtime/core/Component.h"

namespace rt {

class AudioSource : public Behaviour {
    RT_TYPE(AudioSource, Behaviour)
public:
    AudioClip clip;
    float volume = 1;        // 0..1
    float pitch = 1;         // playback rate factor; 2 plays an octave up, twice as fast
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;  // plays `clip` whenever the source becomes enabled
    float spatialBlend = 0;   // 0: 2D, 1: fully 3D; between, the fall-off is blended
    float minDistance = 1;    // full volume up to here
    float maxDistance = 500;  // silent from here on
    // The group of the mix whose volume this source plays under (AudioMix):
    // "music", "engine", "hits", "ui"; empty for "effects".
    std::string group;

    void Play();
    void Stop();  // the clip and the one-shots
    void Pause();
    void UnPause();
    // Plays `oneShot` once over whatever is playing, at volume x volumeScale.
    void PlayOneShot(const AudioClip& oneShot, float volumeScale = 1);
    // The clip or a one-shot is under way (paused counts).
    bool isPlaying() const;
    float time() const;  // seconds into the clip

private:
    friend class AudioSystem;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Register();
    bool HasVoices() const;

    audio::VoiceId mainVoice;
    std::vector<audio::VoiceId> oneShots;
    std::vector<float> oneShotScales;  // same length as oneShots
    bool userPaused = false;
};

}  // namespace rt
