/*
 * Plays clips on a fixed set of voices, each backed by an OpenAL source, or merely timed by a
 * cursor when there is no OpenAL output. Start claims a voice and returns an id made of its index
 * and generation; later calls resolve that id through Find and do nothing once the voice has moved
 * on. Release is the one way back to the free state. Advance has to be called as time passes,
 * because it frees the voices that have ended and, on a loopback device with automatic mixing,
 * renders the sound.
 */
#include "platform/runtime/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/runtime/core/Log.h"

namespace rt::audio {

// `generation` goes up at each release, which is what makes old ids stop matching. `started` is a
// running number, not a time, and serves to find the oldest voice.
struct Device::Voice {
    ALuint source = 0;
    uint32_t generation = 1;
    bool busy = false;
    bool paused = false;
    bool stealable = false;
    uint64_t started = 0;
    std::shared_ptr<const ClipData> clip;
    VoiceParams params;
    double cursor = 0;  // seconds; deviceless voices only
};

struct Device::Backend {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    // Keyed by the clip's address. The shared pointer in the entry keeps the clip alive, so the
    // address cannot be reused by another clip while its buffer exists; uploaded clips therefore
    // stay in memory as long as the device.
    std::map<const ClipData*, std::pair<std::shared_ptr<const ClipData>, ALuint>> buffers;
};

Device::Device() : voices(kMaxVoices) {}

// Never returns null: each failure returns the device without a backend, and its voices then run
// on their cursors. `al` and `kind` are set at the very end, so an early return cannot leave a
// half-built backend behind.
std::unique_ptr<Device> Device::Open(AudioOutput wanted) {
    std::unique_ptr<Device> d(new Device());
    if (wanted == AudioOutput::None) return d;

    auto backend = std::make_unique<Backend>();
    std::vector<ALCint> attrs;
    if (wanted == AudioOutput::Device) {
        {
            log::LibraryOutput quiet("OpenAL");
            backend->device = alcOpenDevice(nullptr);
        }
        if (!backend->device) {
            log::Warning("No sound output could be opened; the game runs without sound");
            return d;
        }
    } else {
        bool loopback = false;
        {
            log::LibraryOutput quiet("OpenAL");
            loopback = alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback");
        }
        if (!loopback) {
            log::Warning("OpenAL has no loopback device; the game runs without sound");
            return d;
        }
        auto openLoopback =
            reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        backend->renderSamples =
            reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (openLoopback) {
            log::LibraryOutput quiet("OpenAL");
            backend->device = openLoopback(nullptr);
        }
        if (!backend->device || !backend->renderSamples) {
            log::Warning("The OpenAL loopback device could not be opened; the game runs without sound");
            return d;
        }
        // Plain stereo panning, no head-related filtering: what tests measure is level.
        attrs = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                 ALC_FREQUENCY, kLoopbackRate, ALC_HRTF_SOFT, ALC_FALSE};
    }
    if (alcIsExtensionPresent(backend->device, "ALC_SOFT_HRTF") && wanted == AudioOutput::Device) {
        attrs.insert(attrs.end(), {ALC_HRTF_SOFT, ALC_FALSE});
    }
    // OpenAL reads the attributes as pairs up to a terminating zero.
    attrs.push_back(0);
    bool current = false;
    {
        log::LibraryOutput quiet("OpenAL");
        backend->context = alcCreateContext(backend->device, attrs.data());
        current = backend->context && alcMakeContextCurrent(backend->context);
    }
    if (!current) {
        log::Warning("The sound output could not be set up; the game runs without sound");
        // Creation can succeed and making the context current still fail, so the context is
        // destroyed here if it exists, and before its device is closed.
        if (backend->context) alcDestroyContext(backend->context);
        alcCloseDevice(backend->device);
        return d;
    }
    // Fall-off and panning are computed by the audio system: sources are placed
    // relative to the listener by direction only.
    alDistanceModel(AL_NONE);
    alDopplerFactor(0.0f);
    // The first source that cannot be created ends the loop, leaving 0 in that voice and those
    // after it. Dropping them below shifts no id, as none has been handed out yet.
    for (Voice& v : d->voices) {
        alGenSources(1, &v.source);
        if (alGetError() != AL_NO_ERROR) {
            v.source = 0;
            break;
        }
        alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(v.source, AL_MAX_GAIN, VoiceParams::kMaxGain);
        alGetError();  // an OpenAL without a settable limit keeps its own; not a failed source
    }
    // Voices without an OpenAL source (a device with fewer sources) stay unused.
    std::erase_if(d->voices, [](const Voice& v) { return v.source == 0; });
    d->al = std::move(backend);
    d->kind = wanted;
    return d;
}

// Order matters: sources are stopped and let go of their buffers first, since OpenAL refuses to
// delete a buffer still attached to one. The context is then made non-current before it is
// destroyed, and the device is closed last.
Device::~Device() {
    if (!al) return;
    MakeCurrent();
    for (Voice& v : voices) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        alDeleteSources(1, &v.source);
    }
    for (auto& [key, entry] : al->buffers) alDeleteBuffers(1, &entry.second);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(al->context);
    alcCloseDevice(al->device);
}

// OpenAL calls act on the process's current context, which another Device may have changed, so
// methods call this before touching sources or buffers.
void Device::MakeCurrent() const {
    if (al && alcGetCurrentContext() != al->context) alcMakeContextCurrent(al->context);
}

// A stale id gives null: if voice 3 was started at generation 5 and then released, it is at 6, and
// the id {3, 5} no longer matches even when the voice plays something else.
Device::Voice* Device::Find(VoiceId id) {
    if (!id || id.index >= voices.size()) return nullptr;
    Voice& v = voices[id.index];
    return v.busy && v.generation == id.generation ? &v : nullptr;
}
const Device::Voice* Device::Find(VoiceId id) const { return const_cast<Device*>(this)->Find(id); }

// Uploads a clip once and reuses the buffer for later starts. Returns 0 on failure without storing
// anything, so the next start tries again. Needs a backend and its context current.
unsigned Device::BufferFor(const std::shared_ptr<const ClipData>& clip) {
    auto it = al->buffers.find(clip.get());
    if (it != al->buffers.end()) return it->second.second;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    const ALenum format = clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    alBufferData(buffer, format, clip->samples.data(), ALsizei(clip->samples.size() * sizeof(int16_t)),
                 clip->sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        log::Error("The sound {} could not be handed to the output", clip->name);
        return 0;
    }
    al->buffers[clip.get()] = {clip, buffer};
    return buffer;
}

void Device::Apply(Voice& v, const VoiceParams& p) {
    v.params = p;
    // A gain that is not finite becomes silence and a pitch that is not finite becomes normal
    // speed; negative values of either become 0. The cursor path reads the corrected pitch from
    // v.params.
    v.params.gain = std::clamp(std::isfinite(p.gain) ? p.gain : 0.0f, 0.0f, VoiceParams::kMaxGain);
    v.params.pitch = std::max(std::isfinite(p.pitch) ? p.pitch : 1.0f, 0.0f);
    if (!al) return;
    alSourcef(v.source, AL_GAIN, v.params.gain);
    alSourcef(v.source, AL_PITCH, v.params.pitch);
    alSourcei(v.source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    // OpenAL looks down -Z; our forward is +Z.
    const Vec3 d = p.spatial ? p.direction : Vec3(0);
    alSource3f(v.source, AL_POSITION, d.x, d.y, -d.z);
}

VoiceId Device::Start(std::shared_ptr<const ClipData> clip, const VoiceParams& params, bool paused, bool stealable) {
    if (!clip || clip->samples.empty()) return {};
    MakeCurrent();
    Voice* slot = nullptr;
    for (Voice& v : voices)
        if (!v.busy) {
            slot = &v;
            break;
        }
    if (!slot) {
        // With no free voice, the stealable one with the lowest start number gives way: of voices
        // started 12th and 7th, the 7th is taken. Voices not marked stealable are never cut off.
        for (Voice& v : voices)
            if (v.stealable && (!slot || v.started < slot->started)) slot = &v;
        if (!slot) {
            if (!reportedFull) log::Warning("Every sound voice is busy; a sound was not played");
            reportedFull = true;
            return {};
        }
        Release(*slot);
    }
    // The voice is marked busy only after its buffer is ready, so a failed upload leaves it free.
    if (al) {
        const ALuint buffer = BufferFor(clip);
        if (!buffer) return {};
        alSourcei(slot->source, AL_BUFFER, ALint(buffer));
    }
    slot->busy = true;
    slot->paused = paused;
    slot->stealable = stealable;
    slot->started = ++startCounter;
    slot->clip = std::move(clip);
    slot->cursor = 0;
    Apply(*slot, params);
    if (al) {
        if (paused) alSourcePause(slot->source);  // from the initial state: stays at the start
        else alSourcePlay(slot->source);
    }
    return {uint32_t(slot - voices.data()), slot->generation};
}

void Device::Update(VoiceId id, const VoiceParams& params) {
    if (Voice* v = Find(id)) {
        MakeCurrent();
        Apply(*v, params);
    }
}

void Device::Release(Voice& v) {
    if (al) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
    }
    v.busy = false;
    v.paused = false;
    v.clip.reset();
    ++v.generation;
    // Skips 0 when the counter wraps after 4294967295, so no voice ever carries generation 0.
    if (v.generation == 0) v.generation = 1;
}

void Device::Stop(VoiceId id) {
    if (Voice* v = Find(id)) {
        MakeCurrent();
        Release(*v);
    }
}

void Device::SetPaused(VoiceId id, bool paused) {
    Voice* v = Find(id);
    if (!v || v->paused == paused) return;
    v->paused = paused;
    // Without a backend the flag is enough, because Advance does not move the cursor of a paused
    // voice.
    if (!al) return;
    MakeCurrent();
    if (paused) alSourcePause(v->source);
    else alSourcePlay(v->source);
}

bool Device::IsActive(VoiceId id) const {
    const Voice* v = Find(id);
    if (!v) return false;
    // A voice on OpenAL can report false here while still busy: its source has ended, but Advance
    // has not released it yet. Until then ActiveVoices still counts it.
    if (!al || v->paused) return true;
    MakeCurrent();
    ALint state = AL_STOPPED;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

double Device::Position(VoiceId id) const {
    const Voice* v = Find(id);
    if (!v) return 0;
    if (!al) return v->cursor;
    MakeCurrent();
    ALfloat seconds = 0;
    alGetSourcef(v->source, AL_SEC_OFFSET, &seconds);
    return seconds;
}

void Device::SetMasterGain(float gain) {
    if (!al) return;
    MakeCurrent();
    alListenerf(AL_GAIN, std::max(std::isfinite(gain) ? gain : 0.0f, 0.0f));
}

int Device::ActiveVoices() const {
    int n = 0;
    for (const Voice& v : voices) n += v.busy;
    return n;
}

void Device::Advance(double seconds) {
    seconds = std::max(seconds, 0.0);
    if (kind == AudioOutput::Loopback && autoMix) {
        // The fraction of a frame is carried over so that rounding does not add up to drift: an
        // exact count of 735.6 renders 735 frames and leaves 0.6 for the next call. Rendering
        // comes before the check of the voices, so a sound that ends within this step is released
        // in the same call.
        const double exact = seconds * kLoopbackRate + mixCarry;
        const int frames = int(exact);
        mixCarry = exact - frames;
        if (frames > 0) {
            const std::vector<float> mixed = Render(frames);
            if (outputTap) outputTap(mixed);
        }
    }
    MakeCurrent();
    for (Voice& v : voices) {
        if (!v.busy) continue;
        if (al) {
            if (v.paused) continue;
            ALint state = AL_STOPPED;
            alGetSourcei(v.source, AL_SOURCE_STATE, &state);
            if (state == AL_STOPPED) Release(v);
            continue;
        }
        if (v.paused) continue;
        // Pitch scales the clock: in a 2 s clip at 1.9 s, a step of 0.2 s at pitch 1.5 reaches 2.2
        // s. A looping voice wraps to 0.2 s, keeping the overshoot; any other is released.
        v.cursor += seconds * v.params.pitch;
        const double len = v.clip->length();
        if (v.cursor >= len) {
            if (v.params.loop && len > 0) v.cursor = std::fmod(v.cursor, len);
            else Release(v);
        }
    }
}

std::vector<float> Device::Render(int frames) {
    // Two floats per frame, for left and right. Any output other than loopback gets silence of the
    // requested length, and a negative count gives an empty result.
    std::vector<float> out(size_t(std::max(frames, 0)) * 2, 0.0f);
    if (kind != AudioOutput::Loopback || frames <= 0) return out;
    MakeCurrent();
    al->renderSamples(al->device, out.data(), frames);
    return out;
}

}  // namespace rt::audio
