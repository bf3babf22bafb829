/*
 * Turns the state of sources, listener and mix into voice parameters and drives the device through
 * the frame. Track lists a source once it starts a voice, Render passes over the list with
 * UpdateSources, and EndFrame advances the device. ApplyGlobals and Mix run the same pass out of
 * turn, so that changes are heard without waiting for the next Render. A source left without
 * voices drops off the list until it plays again.
 */
#include "platform/runtime/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/audio/AudioListener.h"
#include "platform/runtime/audio/AudioSource.h"
#include "platform/runtime/core/GameObject.h"

namespace rt {

AudioSystem::AudioSystem(Engine& engine, AudioOutput output) : engine(engine), dev(audio::Device::Open(output)) {
    if (const auto& assets = engine.config().assetsDir; !assets.empty()) {
        AudioClips::AddFolder(engine, assets / "audio");
        // Assets without a mix (a test's own folder) play every group at 1.
        if (std::filesystem::exists(assets / "mix.json")) groups.Load(assets / "mix.json");
    }
#ifdef DEADAXLE_BUILD_ASSETS_DIR
    AudioClips::AddFolder(engine, std::filesystem::path(DEADAXLE_BUILD_ASSETS_DIR) / "audio");
#endif
    // The reset comes before the master gain is read, so the device starts at volume 1.
    AudioListener::ResetGlobals(engine);
    dev->SetMasterGain(AudioListener::volume(engine));
}

AudioSystem::~AudioSystem() = default;

void AudioSystem::Track(AudioSource& source) {
    for (const auto& s : sources)
        if (s.Get() == &source) return;
    sources.push_back(&source);
}

// Gain is volume x scale x group volume x distance factor. With volume 0.8, scale and group 1,
// blend 0.5, minDistance 10, maxDistance 110 and a distance of 60, the fall-off is 1 - 50/100 =
// 0.5, the factor 0.5 + 0.5 * 0.5 = 0.75 and the gain 0.6.
audio::VoiceParams AudioSystem::ParamsFor(const AudioSource& source, float volumeScale) const {
    audio::VoiceParams p;
    p.pitch = source.pitch;
    p.loop = source.loop;
    // Muting only sets the gain to 0; the voice keeps running, so unmuting joins the clip further
    // on.
    float gain = source.mute ? 0.0f
                             : std::clamp(source.volume, 0.0f, 1.0f) * std::max(volumeScale, 0.0f) *
                                   groups.Volume(source.group);
    const float blend = std::clamp(source.spatialBlend, 0.0f, 1.0f);
    if (blend > 0) {
        Vec3 earPos(0);
        Quat earRot(1, 0, 0, 0);
        if (AudioListener* ear = AudioListener::active(engine)) {
            earPos = ear->transform().position();
            earRot = ear->transform().rotation();
        }
        // The inverse rotation brings the offset from world space into the listener's own axes.
        const Vec3 rel = glm::inverse(earRot) * (source.transform().position() - earPos);
        const float dist = glm::length(rel);
        const float lo = std::max(source.minDistance, 0.0f);
        const float hi = std::max(source.maxDistance, lo);
        float falloff = 1;
        // Testing hi first means the division below is reached only when hi > lo. With both
        // distances equal, a source exactly at that distance still plays in full.
        if (dist >= hi) falloff = dist > lo ? 0.0f : 1.0f;
        else if (dist > lo) falloff = 1 - (dist - lo) / (hi - lo);
        gain *= (1 - blend) + blend * falloff;
        p.spatial = true;
        // Almost at the ear there is no usable direction, and dividing by dist could give NaN.
        p.direction = dist > 1e-4f ? rel / dist : Vec3(0);
    }
    p.gain = gain;
    return p;
}

void AudioSystem::UpdateSources() {
    const bool held = AudioListener::pause(engine);
    std::vector<Ref<AudioSource>>& keep = keptSources;
    keep.clear();
    for (const auto& ref : sources) {
        AudioSource* s = ref.Get();
        if (!s) continue;
        if (!dev->IsActive(s->mainVoice)) s->mainVoice = {};
        // Runs backwards so that erasing does not skip an entry; both lists lose the same index to
        // stay paired.
        for (size_t i = s->oneShots.size(); i-- > 0;) {
            if (dev->IsActive(s->oneShots[i])) continue;
            s->oneShots.erase(s->oneShots.begin() + long(i));
            s->oneShotScales.erase(s->oneShotScales.begin() + long(i));
        }
        if (!s->HasVoices()) continue;
        if (s->mainVoice) {
            dev->Update(s->mainVoice, ParamsFor(*s, 1));
            dev->SetPaused(s->mainVoice, held || s->userPaused);
        }
        for (size_t i = 0; i < s->oneShots.size(); ++i) {
            auto p = ParamsFor(*s, s->oneShotScales[i]);
            p.loop = false;
            dev->Update(s->oneShots[i], p);
            // The source's own pause is left out here, as it holds the main voice only.
            dev->SetPaused(s->oneShots[i], held);
        }
        keep.push_back(ref);
    }
    sources.swap(keep);  // the old list's room serves the next pass
    keep.clear();
}

void AudioSystem::ApplyGlobals() {
    dev->SetMasterGain(AudioListener::volume(engine));
    UpdateSources();
}

std::vector<float> AudioSystem::Mix(int frames) {
    // Otherwise EndFrame would mix and use up output between two calls, and it would be missing
    // from the next result.
    dev->SetAutoMix(false);
    UpdateSources();
    return dev->Render(frames);
}

void AudioSystem::Render() { UpdateSources(); }

void AudioSystem::EndFrame() {
    // Unscaled time keeps the sound at its normal rate when game time is slowed or stopped.
    const double dt = engine.time().unscaledDeltaTime;
    dev->Advance(dt);
}

void RegisterAudioTypes() {
    AudioListener::StaticType();
    AudioSource::StaticType();
}

}  // namespace rt
