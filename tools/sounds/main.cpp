// deadaxle_sounds: writes the game's generated sounds (WAV) and music (Ogg Vorbis)
// into a folder. The build runs it so that the build tree's assets/audio holds
// every clip the scenes name. With --ogg-effects the sounds are Ogg Vorbis too: the
// browser build downloads them, and the game finds a clip by its name in either form.
//
//   deadaxle_sounds OUTPUT_FOLDER [--ogg-effects]
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string_view>

#include "tools/sounds/Recipes.h"
#include "tools/sounds/SoundFile.h"

int main(int argc, char** argv) {
    const bool oggEffects = argc == 3 && std::string_view(argv[2]) == "--ogg-effects";
    if (argc != 2 && !oggEffects) {
        std::cerr << "usage: deadaxle_sounds OUTPUT_FOLDER [--ogg-effects]\n";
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
        const bool ogg = clip.music || oggEffects;
        const auto file = folder / (clip.name + (ogg ? ".ogg" : ".wav"));
        // Effects are short and sharp: a higher quality than the music's keeps their attacks.
        const bool ok = ogg ? sounds::WriteOgg(file, clip.sampleRate, clip.channels, clip.samples,
                                               clip.music ? 0.4f : 0.6f, error)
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
