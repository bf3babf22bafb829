/*
 * Keeps the enabled listeners in order of enabling, plus one master volume and pause flag, all in
 * a registry of the current engine. The two setters store their value first and then have the
 * AudioSystem, if there is one, apply it.
 */
#include "platform/runtime/audio/AudioListener.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/runtime/audio/AudioSystem.h"
#include "platform/runtime/core/Engine.h"

namespace rt {

namespace {
// The engine's enabled listeners and the global volume and pause of its sound.
struct ListenerRegistry {
    std::vector<Ref<AudioListener>> list;
    float masterVolume = 1;
    bool paused = false;
};
ListenerRegistry& Listeners() { return CurrentRegistry<ListenerRegistry>(); }
std::vector<Ref<AudioListener>>& enabledListeners() { return Listeners().list; }
}  // namespace

RT_REFLECT(AudioListener) {}

float AudioListener::volume() { return Listeners().masterVolume; }

void AudioListener::SetVolume(float v) {
    // clamp would let NaN through, so a non-finite volume is turned into 0, silence.
    Listeners().masterVolume = std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f);
    if (AudioSystem* s = AudioSystem::Get()) s->ApplyGlobals();
}

bool AudioListener::pause() { return Listeners().paused; }

void AudioListener::SetPause(bool p) {
    Listeners().paused = p;
    if (AudioSystem* s = AudioSystem::Get()) s->ApplyGlobals();
}

// Changes only the stored values; unlike the setters it does not call ApplyGlobals.
void AudioListener::ResetGlobals() {
    Listeners().masterVolume = 1;
    Listeners().paused = false;
}

// The last entry is the newest; when that listener is disabled, the one enabled before it takes
// over again.
AudioListener* AudioListener::active() {
    auto& list = enabledListeners();
    std::erase_if(list, [](const Ref<AudioListener>& r) { return !r; });
    return list.empty() ? nullptr : list.back().Get();
}

void AudioListener::OnEnable() { enabledListeners().push_back(this); }

void AudioListener::OnDisable() {
    std::erase_if(enabledListeners(), [this](const Ref<AudioListener>& r) { return !r || r.Get() == this; });
}

}  // namespace rt
