// The sound output behind the audio components: OpenAL Soft voices (one source
// playing one clip each), and the two forms without a sound card. Only this file
// and its source know OpenAL.
//
// - Device: the system's default output. When it cannot be opened (no sound
//   hardware) the device falls back to None and the game runs on without sound.
// - Loopback: OpenAL Soft's loopback device, mixed on demand. Headless runs mix and
//   discard each frame's worth so playback follows the frame clock exactly; tests
//   call Render and inspect what was heard.
// - None: no OpenAL at all; voices keep a play cursor so that is-playing, looping
//   and clip ends behave as with sound.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/runtime/audio/AudioClip.h"
#include "platform/runtime/core/Math.h"

namespace rt {

enum class AudioOutput { Device, Loopback, None };

namespace audio {

// A voice; stale once the voice has finished or was stopped (generation checked).
struct VoiceId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0: no voice
    explicit operator bool() const { return generation != 0; }
    bool operator==(const VoiceId&) const = default;
};

struct VoiceParams {
    static constexpr float kMaxGain = 4;  // a mix group may lift a source up to +12 dB
    float gain = 1;       // 0..kMaxGain, before the master gain
    float pitch = 1;      // playback rate factor, >= 0
    bool loop = false;
    bool spatial = false;  // mono clips only are panned
    Vec3 direction{0};     // from the listener, in listener space: +X right, +Y up, +Z forward
};

class Device {
public:
    static constexpr int kMaxVoices = 128;
    static constexpr int kLoopbackRate = 44100;

    // The output asked for; Device falls back to None with a warning.
    static std::unique_ptr<Device> Open(AudioOutput wanted);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    AudioOutput output() const { return kind; }

    // Starts `clip`; when every voice is busy the oldest stealable voice is taken,
    // and without one nothing plays (an empty id).
    VoiceId Start(std::shared_ptr<const ClipData> clip, const VoiceParams& params, bool paused, bool stealable);
    void Update(VoiceId voice, const VoiceParams& params);
    void Stop(VoiceId voice);
    void SetPaused(VoiceId voice, bool paused);
    // Started and not yet finished or stopped (paused voices count).
    bool IsActive(VoiceId voice) const;
    double Position(VoiceId voice) const;  // seconds into the clip
    void SetMasterGain(float gain);
    int ActiveVoices() const;

    // Once per frame: frees finished voices; moves deviceless cursors; a loopback
    // device with auto-mixing mixes and discards `seconds` of output.
    void Advance(double seconds);
    // Loopback: whether Advance mixes (true by default; tests turn it off and Render).
    void SetAutoMix(bool on) { autoMix = on; }
    // Loopback only: mixes the next `frames` frames as interleaved stereo floats.
    std::vector<float> Render(int frames);
    // Loopback: what Advance mixes is handed here (interleaved stereo) instead of
    // being thrown away; a measuring run reads the game's own output so.
    using OutputTap = std::function<void(const std::vector<float>& stereo)>;
    void SetOutputTap(OutputTap tap) { outputTap = std::move(tap); }

private:
    struct Voice;
    struct Backend;
    Device();
    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    void Release(Voice& v);
    void Apply(Voice& v, const VoiceParams& p);
    unsigned BufferFor(const std::shared_ptr<const ClipData>& clip);
    void MakeCurrent() const;

    AudioOutput kind = AudioOutput::None;
    std::unique_ptr<Backend> al;
    std::vector<Voice> voices;
    uint64_t startCounter = 0;
    bool autoMix = true;
    double mixCarry = 0;  // fraction of a frame not yet mixed
    bool reportedFull = false;
    OutputTap outputTap;
};

}  // namespace audio
}  // namespace rt
