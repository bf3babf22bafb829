// Audio clips: decoded sample data (WAV through SDL, Ogg Vorbis through vorbisfile)
// and the light handle that components keep in their fields. A handle names a clip;
// the samples are loaded on first use from the clip folders (assets/audio and the
// build's generated assets/audio) and shared by every handle of that name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/core/Reflection.h"

namespace rt {

// Decoded 16-bit PCM, interleaved when stereo.
struct ClipData {
    std::string name;
    int sampleRate = 44100;
    int channels = 1;  // 1 or 2; only mono clips are placed in 3D
    std::vector<int16_t> samples;

    size_t frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
    double length() const { return sampleRate > 0 ? double(frames()) / sampleRate : 0.0; }
    // From floats in -1..1 (clamped), interleaved when stereo.
    static std::shared_ptr<ClipData> FromFloats(std::string name, int sampleRate, int channels,
                                                const std::vector<float>& samples);
};

// Decodes a .wav or .ogg file. Null, with an error line naming the file, when the
// file is missing, damaged or of another format.
std::shared_ptr<ClipData> LoadClipFile(const std::filesystem::path& file);

// A clip by name ("engine_loop", "music/menu"); empty when no clip is set.
class AudioClip {
public:
    AudioClip() = default;
    explicit AudioClip(std::string name) : clipName(std::move(name)) {}
    explicit AudioClip(std::shared_ptr<const ClipData> data);

    const std::string& name() const { return clipName; }
    bool empty() const { return clipName.empty(); }
    explicit operator bool() const { return !empty(); }
    // The samples, loaded on first use from the engine's clips; null when the clip
    // cannot be found or read.
    std::shared_ptr<const ClipData> data(Engine& engine) const;
    float length(Engine& engine) const;  // seconds; 0 when missing
    bool operator==(const AudioClip& other) const { return clipName == other.clipName; }

private:
    std::string clipName;
    mutable std::shared_ptr<const ClipData> cached;
};

// The clips known by name: files in the clip folders, and clips registered from code.
// Each engine has its own.
namespace AudioClips {
// Folders searched in order for <name>.wav, then <name>.ogg.
void AddFolder(Engine& engine, std::filesystem::path folder);
const std::vector<std::filesystem::path>& Folders(Engine& engine);
void Register(Engine& engine, std::shared_ptr<const ClipData> clip);
// The clip of this name, loading it on first use; null (logged once) when missing.
std::shared_ptr<const ClipData> Find(Engine& engine, const std::string& name);
// Forgets loaded and registered clips and the folders (tests).
void Clear(Engine& engine);
}  // namespace AudioClips

// In content an audio clip is its name, or null for none.
template <> struct FieldCodec<AudioClip> {
    static constexpr FieldKind kind = FieldKind::Other;
    static bool Read(AudioClip& v, const Json& j, ReadContext& ctx) {
        if (j.is_null()) {
            v = AudioClip();
            return true;
        }
        if (!j.is_string()) {
            ctx.Problem("expected an audio clip name, found " + detail::JsonTypeName(j));
            return false;
        }
        v = AudioClip(j.get<std::string>());
        return true;
    }
    static Json Write(const AudioClip& v) { return v.empty() ? Json() : Json(v.name()); }
};

}  // namespace rt
