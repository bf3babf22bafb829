// The audio backend in the frame loop: owns the sound output, places every playing
// source relative to the listener after LateUpdate, and advances the output at the
// end of the frame by the frame's real time.
#pragma once

#include <memory>
#include <vector>

#include "platform/runtime/audio/AudioDevice.h"
#include "platform/runtime/audio/AudioMix.h"
#include "platform/runtime/core/Engine.h"

namespace rt {

class AudioSource;

class AudioSystem : public EngineSystem {
public:
    // Adds the clip folders of the engine's assets and of the build's generated
    // sounds, reads the mix of the engine's assets (mix.json), and resets the
    // listener's volume and pause.
    explicit AudioSystem(Engine& engine, AudioOutput output = AudioOutput::Device);
    ~AudioSystem() override;

    AudioOutput output() const { return dev->output(); }
    audio::Device& device() { return *dev; }
    // The groups' volumes; after a change, ApplyGlobals() sets the playing sources.
    AudioMix& mix() { return groups; }
    // Loopback: mixes the next `frames` frames (interleaved stereo) after placing
    // the sources as they stand now. Turns automatic mixing off for good.
    std::vector<float> Mix(int frames);

    void Render() override;
    void EndFrame() override;

    // Internals used by the components.
    void ApplyGlobals();
    void Track(AudioSource& source);
    audio::VoiceParams ParamsFor(const AudioSource& source, float volumeScale) const;
    void UpdateSources();
    // Sources that hold a voice, as of the last update.
    size_t sourceCount() const { return sources.size(); }

private:
    Engine& engine;
    std::unique_ptr<audio::Device> dev;
    AudioMix groups;
    std::vector<Ref<AudioSource>> sources;  // sources with voices
    std::vector<Ref<AudioSource>> keptSources;  // UpdateSources' next list, empty between passes
};

void RegisterAudioTypes();

}  // namespace rt
