/*
 * Plays a randomly picked clip on its own object's AudioSource, at a random pitch that follows the
 * game's time scale.
 */
#include "menu/QX_PlayAudio.h"

#include "platform/runtime/audio/AudioSource.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Random.h"

RT_REFLECT(QX_PlayAudio) {
    t.Field("sounds", &QX_PlayAudio::sounds);
    t.Field("pitchRange", &QX_PlayAudio::pitchRange);
    t.Field("volume", &QX_PlayAudio::volume);
    t.Method("PlayCurrentSound", &QX_PlayAudio::PlayCurrentSound);
}

void QX_PlayAudio::Awake() { source = GetComponent<rt::AudioSource>(); }

void QX_PlayAudio::PlayCurrentSound() {
    if (!source) {
        rt::log::Info("AudioSource not found!");
        return;
    }
    // The list needs at least one clip, as at() throws on an empty one.
    const rt::AudioClip& clip = sounds.at(size_t(engine().random().Range(0, int(sounds.size()))));
    if (clip.empty()) return;
    // At a timeScale of 0.5, a drawn pitch of 1.2 becomes 0.6.
    source->pitch = engine().random().Range(pitchRange.x, pitchRange.y) * engine().time().timeScale;
    source->volume = volume;
    source->PlayOneShot(clip, volume);
}
