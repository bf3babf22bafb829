// The generated sounds: reproducible, audible without clipping, loops that run
// into their own start, and the build tree's files readable by the game.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/runtime/audio/AudioClip.h"
#include "platform/runtime/core/Engine.h"
#include "tools/sounds/Recipes.h"

namespace sounds {
namespace {

// Runs the sound generator in memory and checks its clips for repeatable samples, expected names,
// level and loop seams, then compares them with the audio files in the build tree. The tests share
// one list, generated on the first call and kept for the process, so they can run in any order or
// alone. Only the repeatability test generates a second set to compare with it.
const std::vector<Clip>& All() {
    static const std::vector<Clip> clips = GenerateAll();
    return clips;
}

TEST(GeneratedSounds, EveryRunGivesTheSameSamples) {
    const auto again = GenerateAll();
    // Fatal, because the loop indexes both lists by position.
    ASSERT_EQ(again.size(), All().size());
    for (size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].name, All()[i].name);
        EXPECT_TRUE(again[i].samples == All()[i].samples) << again[i].name;
    }
}

TEST(GeneratedSounds, TheGameHasEveryKindOfSoundItNeeds) {
    std::set<std::string> names;
    int music = 0;
    for (const Clip& c : All()) {
        EXPECT_TRUE(names.insert(c.name).second) << "two clips named " << c.name;
        // The flag adds 1 for a music clip and 0 otherwise.
        music += c.music;
    }
    for (const char* n : {"engine_loop", "impact_light", "impact_heavy", "crunch_1", "zombie_groan_1", "zombie_attack_1",
                          "zombie_death_1", "hit_1", "throw", "explosion", "fire_crackle", "ui_click", "purchase_chime",
                          "countdown_beep", "music_menu", "music_arena_1"})
        EXPECT_TRUE(names.count(n)) << n;
    EXPECT_GE(music, 4);
}

TEST(GeneratedSounds, ClipsAreAudibleWithoutClippingAndLoopsAreSeamless) {
    for (const Clip& c : All()) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.samples.empty());
        float peak = 0, largestStep = 0;
        for (size_t i = 0; i < c.samples.size(); ++i) {
            // Must come before the peak: std::max keeps its first argument when the second is NaN,
            // so a NaN would go unnoticed.
            ASSERT_TRUE(std::isfinite(c.samples[i]));
            peak = std::max(peak, std::abs(c.samples[i]));
            // Samples are interleaved, so the same channel's previous value lies one frame back;
            // the first frame has none.
            if (i >= size_t(c.channels))
                largestStep = std::max(largestStep, std::abs(c.samples[i] - c.samples[i - size_t(c.channels)]));
        }
        EXPECT_LE(peak, 1.0f);
        EXPECT_GE(peak, 0.5f);
        if (!c.loops) continue;
        // The step from the last frame back to the first is no bigger than the clip's own steps.
        for (int ch = 0; ch < c.channels; ++ch) {
            // With 2 channels and 10 samples, channel 0 compares samples 0 and 8, channel 1
            // samples 1 and 9.
            const float seam = std::abs(c.samples[size_t(ch)] - c.samples[c.samples.size() - size_t(c.channels - ch)]);
            EXPECT_LE(seam, largestStep) << "channel " << ch;
        }
        EXPECT_GE(double(c.samples.size()) / c.channels / c.sampleRate, c.music ? 8.0 : 1.0);
    }
}

TEST(GeneratedSounds, TheBuildTreeHoldsEveryClipAndTheGameReadsThem) {
    const std::filesystem::path folder = std::filesystem::path(DEADAXLE_BINARY_DIR) / "assets" / "audio";
    rt::Engine engine;  // the clip library is an engine's
    rt::AudioClips::AddFolder(engine, folder);
    for (const Clip& c : All()) {
        SCOPED_TRACE(c.name);
        const auto data = rt::AudioClip(c.name).data(engine);
        // Fatal, since the lines below dereference the data.
        ASSERT_TRUE(data);
        EXPECT_EQ(data->channels, c.channels);
        EXPECT_EQ(data->frames(), c.samples.size() / size_t(c.channels));
    }
}

}  // namespace
}  // namespace sounds
