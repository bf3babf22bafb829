// The game's sounds and music, made from recipes instead of recordings.
#pragma once

#include <string>
#include <vector>

namespace sounds {

struct Clip {
    std::string name;  // file stem under assets/audio
    int sampleRate = 44100;
    int channels = 1;
    std::vector<float> samples;  // -1..1, interleaved when stereo
    bool loops = false;          // made to repeat seamlessly
    bool music = false;          // written as Ogg Vorbis; effects as WAV
};

// Every clip, in a fixed order; the same samples on every call.
std::vector<Clip> GenerateAll();

}  // namespace sounds
