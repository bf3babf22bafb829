/*
 * Decodes sound files to 16-bit samples and keeps them by name in a library that each engine owns.
 * A handle asks Find on first use; Find answers from the loaded or registered clips, then from the
 * names known to be missing, and only then searches the folders and decodes through LoadClipFile.
 * Clips are shared by pointer, so one that a handle or a voice still holds outlives its removal
 * from the library. Folders have to be added before a name is first looked up, because a failed
 * lookup is remembered.
 */
#include "platform/runtime/audio/AudioClip.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Engine.h"

namespace rt {

std::shared_ptr<ClipData> ClipData::FromFloats(std::string name, int sampleRate, int channels,
                                               const std::vector<float>& samples) {
    auto clip = std::make_shared<ClipData>();
    clip->name = std::move(name);
    clip->sampleRate = sampleRate;
    clip->channels = channels;
    clip->samples.resize(samples.size());
    // Clamping first keeps the product inside int16_t: 1.0 gives 32767, -1.0 gives -32767, and 2.5
    // is cut to 1.0. lround goes to the nearest value, so 0.5 (16383.5) becomes 16384.
    for (size_t i = 0; i < samples.size(); ++i)
        clip->samples[i] = int16_t(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    return clip;
}

namespace {

std::shared_ptr<ClipData> LoadWav(const std::filesystem::path& file) {
    SDL_AudioSpec wavFormat;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(file.c_str(), &wavFormat, &buffer, &length)) {
        log::Error("Cannot read the sound {}: {}", file.string(), SDL_GetError());
        return nullptr;
    }
    // To signed 16-bit at the file's rate; more than two channels become stereo.
    const int channels = wavFormat.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_S16SYS, Uint8(channels), wavFormat.freq) < 0) {
        log::Error("Cannot convert the sound {}: {}", file.string(), SDL_GetError());
        SDL_FreeWAV(buffer);
        return nullptr;
    }
    // SDL converts in place, so the buffer needs room for the largest stage, not just the input:
    // 1000 bytes of 8-bit mono become 2000 bytes at 16 bits.
    std::vector<Uint8> work(size_t(length) * size_t(std::max(cvt.len_mult, 1)));
    std::memcpy(work.data(), buffer, length);
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = int(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        log::Error("Cannot convert the sound {}: {}", file.string(), SDL_GetError());
        return nullptr;
    }
    // len_cvt is filled in by SDL_ConvertAudio, so when no conversion was needed the loaded length
    // is the one to use.
    const size_t bytes = cvt.needed ? size_t(cvt.len_cvt) : size_t(length);
    auto clip = std::make_shared<ClipData>();
    clip->sampleRate = wavFormat.freq;
    clip->channels = channels;
    clip->samples.resize(bytes / sizeof(int16_t));
    std::memcpy(clip->samples.data(), work.data(), clip->samples.size() * sizeof(int16_t));
    return clip;
}

std::shared_ptr<ClipData> LoadOgg(const std::filesystem::path& file) {
    OggVorbis_File vf;
    if (ov_fopen(file.c_str(), &vf) != 0) {
        log::Error("Cannot read the sound {}: not an Ogg Vorbis file", file.string());
        return nullptr;
    }
    const vorbis_info* info = ov_info(&vf, -1);
    // There is no mixing down here as there is for WAV: a file with more than two channels is
    // refused.
    if (!info || info->channels < 1 || info->channels > 2) {
        log::Error("Cannot read the sound {}: only mono and stereo are supported", file.string());
        ov_clear(&vf);
        return nullptr;
    }
    auto clip = std::make_shared<ClipData>();
    // `info` belongs to the open file, so rate and channels are copied out before ov_clear.
    clip->sampleRate = int(info->rate);
    clip->channels = info->channels;
    std::vector<char> chunk(16384);
    std::vector<char> bytes;
    int section = 0;
    for (;;) {
        // Asks for little-endian, 16-bit, signed samples. A call may return fewer bytes than the
        // chunk holds, so only the end (0) or an error (negative) stops the loop; one error
        // rejects the whole file rather than keeping what was decoded before it.
        const long n = ov_read(&vf, chunk.data(), int(chunk.size()), 0, 2, 1, &section);
        if (n == 0) break;
        if (n < 0) {
            log::Error("Cannot read the sound {}: damaged data", file.string());
            ov_clear(&vf);
            return nullptr;
        }
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
    }
    ov_clear(&vf);
    clip->samples.resize(bytes.size() / sizeof(int16_t));
    std::memcpy(clip->samples.data(), bytes.data(), clip->samples.size() * sizeof(int16_t));
    return clip;
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 can be.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// A name in `missing` is answered with null without searching or logging again. It stays there
// even when a folder is added later; Register takes out its own name and Clear empties the set.
struct Library {
    std::vector<std::filesystem::path> folders;
    std::map<std::string, std::shared_ptr<const ClipData>> clips;
    std::set<std::string> missing;  // reported once
};

Library& library(Engine& engine) { return engine.Registry<Library>(); }

}  // namespace

std::shared_ptr<ClipData> LoadClipFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        log::Error("Cannot read the sound {}: no such file", file.string());
        return nullptr;
    }
    const std::string ext = Lower(file.extension().string());
    std::shared_ptr<ClipData> clip;
    if (ext == ".wav") clip = LoadWav(file);
    else if (ext == ".ogg") clip = LoadOgg(file);
    else log::Error("Cannot read the sound {}: only .wav and .ogg files are played", file.string());
    if (clip) {
        // The name is only the last part of the path ("menu" for music/menu.ogg); Find replaces it
        // with the full name it was asked for. A clip without samples is still returned, with a
        // warning.
        clip->name = file.stem().string();
        if (clip->samples.empty()) log::Warning("The sound {} holds no samples", file.string());
    }
    return clip;
}

AudioClip::AudioClip(std::shared_ptr<const ClipData> data) : cached(std::move(data)) {
    if (cached) clipName = cached->name;
}

std::shared_ptr<const ClipData> AudioClip::data(Engine& engine) const {
    // A failed lookup leaves `cached` null, so the next call asks again; that also lets a clip
    // registered later be picked up. Once set, the handle keeps its clip even if another is
    // registered under the name.
    if (!cached && !clipName.empty()) cached = AudioClips::Find(engine, clipName);
    return cached;
}

float AudioClip::length(Engine& engine) const {
    const auto d = data(engine);
    return d ? float(d->length()) : 0.0f;
}

namespace AudioClips {

void AddFolder(Engine& engine, std::filesystem::path folder) {
    auto& f = library(engine).folders;
    if (std::find(f.begin(), f.end(), folder) == f.end()) f.push_back(std::move(folder));
}

const std::vector<std::filesystem::path>& Folders(Engine& engine) { return library(engine).folders; }

void Register(Engine& engine, std::shared_ptr<const ClipData> clip) {
    if (!clip) return;
    library(engine).missing.erase(clip->name);
    // std::move is only a cast here: the pointer is emptied inside the assignment, after
    // clip->name has been read as the key. A clip already registered under the name is replaced.
    library(engine).clips[clip->name] = std::move(clip);
}

std::shared_ptr<const ClipData> Find(Engine& engine, const std::string& name) {
    Library& lib = library(engine);
    if (auto it = lib.clips.find(name); it != lib.clips.end()) return it->second;
    if (lib.missing.count(name)) return nullptr;
    // A name never leaves the clip folders.
    const std::filesystem::path rel(name);
    // Parts are compared whole, so "music/menu" and "a..b" pass while "../menu" and "/menu" do
    // not. A refused name skips the search and is reported as not found.
    bool safe = !name.empty() && rel.is_relative();
    for (const auto& part : rel)
        if (part == "..") safe = false;
    if (safe) {
        // The folder counts before the extension: an .ogg in the first folder wins over a .wav in
        // the second. The first file found decides, so if it cannot be decoded the name is marked
        // missing and later folders are not tried.
        for (const auto& folder : lib.folders) {
            for (const char* ext : {".wav", ".ogg"}) {
                const std::filesystem::path file = folder / (name + ext);
                std::error_code ec;
                if (!std::filesystem::is_regular_file(file, ec)) continue;
                std::shared_ptr<ClipData> clip = LoadClipFile(file);
                if (!clip) {
                    lib.missing.insert(name);
                    return nullptr;
                }
                clip->name = name;
                lib.clips[name] = clip;
                return clip;
            }
        }
    }
    std::string searched;
    for (const auto& f : lib.folders) searched += (searched.empty() ? "" : ", ") + f.string();
    log::Error("Audio clip \"{}\" not found (searched: {})", name, searched.empty() ? "no folders" : searched);
    lib.missing.insert(name);
    return nullptr;
}

void Clear(Engine& engine) {
    library(engine) = Library();
}

}  // namespace AudioClips

}  // namespace rt
