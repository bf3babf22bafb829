// Writers for the sound generator's output: 16-bit PCM WAV and Ogg Vorbis. Both are
// byte-for-byte reproducible for the same samples (fixed stream serial, no clock).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace sounds {

// Samples in -1..1 (clamped), interleaved when stereo. False with `error` set on failure.
bool WriteWav(const std::filesystem::path& file, int sampleRate, int channels, const std::vector<float>& samples,
              std::string& error);
// `quality` is libvorbis's -0.1..1 scale.
bool WriteOgg(const std::filesystem::path& file, int sampleRate, int channels, const std::vector<float>& samples,
              float quality, std::string& error);

}  // namespace sounds
