/*
 * Plays a source's clip on one main voice and its one-shots on voices of their own, all on the
 * device of the engine's AudioSystem. The source keeps only voice ids; starting a voice registers
 * the source with the system, whose UpdateSources then refreshes the voices and clears the ids of
 * finished ones. Without an audio system nothing starts, isPlaying is false and time is 0.
 */
#include "platform/runtime/audio/AudioSource.h"

#include <algorithm>

#include "platform/runtime/audio/AudioListener.h"
#include "platform/runtime/audio/AudioSystem.h"
#include "platform/runtime/core/Engine.h"

namespace rt {

RT_REFLECT(AudioSource) {
    t.Field("clip", &AudioSource::clip);
    t.Field("volume", &AudioSource::volume);
    t.Field("pitch", &AudioSource::pitch);
    t.Field("loop", &AudioSource::loop);
    t.Field("mute", &AudioSource::mute);
    t.Field("playOnAwake", &AudioSource::playOnAwake);
    t.Field("spatialBlend", &AudioSource::spatialBlend);
    t.Field("minDistance", &AudioSource::minDistance);
    t.Field("maxDistance", &AudioSource::maxDistance);
    t.Field("group", &AudioSource::group);
    t.Method("Play", &AudioSource::Play);
    t.Method("Stop", &AudioSource::Stop);
    t.Method("Pause", &AudioSource::Pause);
    t.Method("UnPause", &AudioSource::UnPause);
}

// Restarts from the beginning. The old voice is stopped before the clip's data is looked up, so a
// clip without data leaves the main voice silent. The new voice is started as not stealable, so a
// later one-shot cannot take it.
void AudioSource::Play() {
    AudioSystem* sys = engine().GetSystem<AudioSystem>();
    if (!sys) return;
    sys->device().Stop(mainVoice);
    mainVoice = {};
    userPaused = false;
    const auto data = clip.data(engine());
    if (!data) return;
    mainVoice = sys->device().Start(data, sys->ParamsFor(*this, 1), AudioListener::pause(engine()), false);
    Register();
}

void AudioSource::Stop() {
    AudioSystem* sys = engine().GetSystem<AudioSystem>();
    if (sys) {
        sys->device().Stop(mainVoice);
        for (auto v : oneShots) sys->device().Stop(v);
    }
    // The ids are forgotten even when there is no system to stop them.
    mainVoice = {};
    oneShots.clear();
    oneShotScales.clear();
    userPaused = false;
}

void AudioSource::Pause() {
    // Remembered because UpdateSources sets the pause of the main voice anew on each pass and
    // would otherwise resume it. One-shots play on.
    userPaused = true;
    if (AudioSystem* sys = engine().GetSystem<AudioSystem>()) sys->device().SetPaused(mainVoice, true);
}

void AudioSource::UnPause() {
    userPaused = false;
    // While the engine's sound is paused the voice stays held, and UpdateSources resumes it later.
    if (AudioSystem* sys = engine().GetSystem<AudioSystem>()) sys->device().SetPaused(mainVoice, AudioListener::pause(engine()));
}

void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale) {
    AudioSystem* sys = engine().GetSystem<AudioSystem>();
    if (!sys) return;
    const auto data = oneShot.data(engine());
    if (!data) return;
    auto params = sys->ParamsFor(*this, volumeScale);
    // ParamsFor copies the source's loop flag, which would make the one-shot repeat without end.
    params.loop = false;
    const auto voice = sys->device().Start(data, params, AudioListener::pause(engine()), true);
    // With no voice free neither list grows, which keeps the two at equal length.
    if (!voice) return;
    oneShots.push_back(voice);
    oneShotScales.push_back(volumeScale);
    Register();
}

bool AudioSource::isPlaying() const {
    AudioSystem* sys = engine().GetSystem<AudioSystem>();
    if (!sys) return false;
    if (sys->device().IsActive(mainVoice)) return true;
    return std::any_of(oneShots.begin(), oneShots.end(), [&](auto v) { return sys->device().IsActive(v); });
}

float AudioSource::time() const {
    AudioSystem* sys = engine().GetSystem<AudioSystem>();
    return sys ? float(sys->device().Position(mainVoice)) : 0.0f;
}

bool AudioSource::HasVoices() const { return bool(mainVoice) || !oneShots.empty(); }

void AudioSource::Register() {
    if (AudioSystem* sys = engine().GetSystem<AudioSystem>()) sys->Track(*this);
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

// Play does not ask whether the source is enabled, so voices may have started since OnDisable;
// this ends them.
void AudioSource::OnDestroy() { Stop(); }

}  // namespace rt
