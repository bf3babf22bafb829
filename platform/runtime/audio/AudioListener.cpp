#include "platform/runtime/audio/AudioListener.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/runtime/audio/AudioSystem.h"

namespace rt {

namespace {
float masterVolume = 1;
bool paused = false;
std::vector<Ref<AudioListener>>& enabledListeners() {
    static std::vector<Ref<AudioListener>> list;
    return list;
}
}  // namespace

RT_REFLECT(AudioListener) {}

float AudioListener::volume() { return masterVolume; }

void AudioListener::SetVolume(float v) {
    masterVolume = std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f);
    if (AudioSystem* s = AudioSystem::Get()) s->ApplyGlobals();
}

bool AudioListener::pause() { return paused; }

void AudioListener::SetPause(bool p) {
    paused = p;
    if (AudioSystem* s = AudioSystem::Get()) s->ApplyGlobals();
}

void AudioListener::ResetGlobals() {
    masterVolume = 1;
    paused = false;
}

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
