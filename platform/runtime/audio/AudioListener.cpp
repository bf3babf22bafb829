/*
 * Holds, for each engine, its enabled listeners and the master volume and pause of its sound in
 * one registry record. OnEnable appends and OnDisable removes, so the last entry is the listener
 * enabled most recently, and active() returns that one. The setters store their value first and
 * then have the audio system, if the engine has one, apply it to the playing voices.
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
ListenerRegistry& Listeners(Engine& engine) { return engine.Registry<ListenerRegistry>(); }
}  // namespace

RT_REFLECT(AudioListener) {}

float AudioListener::volume(Engine& engine) { return Listeners(engine).masterVolume; }

void AudioListener::SetVolume(Engine& engine, float v) {
    // NaN and infinity both become 0, as std::clamp would let NaN through; 1.5 ends as 1.
    Listeners(engine).masterVolume = std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f);
    if (AudioSystem* s = engine.GetSystem<AudioSystem>()) s->ApplyGlobals();
}

bool AudioListener::pause(Engine& engine) { return Listeners(engine).paused; }

void AudioListener::SetPause(Engine& engine, bool p) {
    Listeners(engine).paused = p;
    if (AudioSystem* s = engine.GetSystem<AudioSystem>()) s->ApplyGlobals();
}

// Only stores the values; the caller passes the volume on to the device.
void AudioListener::ResetGlobals(Engine& engine) {
    Listeners(engine).masterVolume = 1;
    Listeners(engine).paused = false;
}

AudioListener* AudioListener::active(Engine& engine) {
    auto& list = Listeners(engine).list;
    // References to listeners that are gone are dropped first, so back() is a live one.
    std::erase_if(list, [](const Ref<AudioListener>& r) { return !r; });
    return list.empty() ? nullptr : list.back().Get();
}

void AudioListener::OnEnable() { Listeners(engine()).list.push_back(this); }

void AudioListener::OnDisable() {
    std::erase_if(Listeners(engine()).list, [this](const Ref<AudioListener>& r) { return !r || r.Get() == this; });
}

}  // namespace rt
