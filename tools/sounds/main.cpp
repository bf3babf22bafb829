// deadaxle_sounds: writes the game's generated sounds (WAV) and music (Ogg Vorbis)
// into a folder. The build runs it so that the build tree's assets/audio holds
// every clip the scenes name.
//
//   deadaxle_sounds OUTPUT_FOLDER
#include <filesystem>
#include <fstream>
#include <iostream>

#include "tools/sounds/Recipes.h"
#include "tools/sounds/SoundFile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: deadaxle_sounds OUTPUT_FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::cerr << "deadaxle_sounds: cannot create " << folder << ": " << ec.message() << "\n";
        return 1;
    }
    std::ofstream index(folder / "clips.txt", std::ios::trunc);
    for (const sounds::Clip& clip : sounds::GenerateAll()) {
        std::string error;
        const auto file = folder / (clip.name + (clip.music ? ".ogg" : ".wav"));
        const bool ok = clip.music ? sounds::WriteOgg(file, clip.sampleRate, clip.channels, clip.samples, 0.4f, error)
                                   : sounds::WriteWav(file, clip.sampleRate, clip.channels, clip.samples, error);
        if (!ok) {
            std::cerr << "deadaxle_sounds: " << error << "\n";
            return 1;
        }
        index << file.filename().string() << "\n";
    }
    if (!index) {
        std::cerr << "deadaxle_sounds: cannot write the clip index in " << folder << "\n";
        return 1;
    }
    return 0;
}
