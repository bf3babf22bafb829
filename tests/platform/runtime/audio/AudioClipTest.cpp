// Clips from files: WAV and Ogg Vorbis decoding, lookup by name in the clip
// folders, and clear errors for missing or damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/runtime/audio/AudioClip.h"
#include "platform/runtime/audio/AudioSource.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "tools/sounds/SoundFile.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

// Writes small sound files into a folder of the test's own and reads them back as clips, either
// directly with LoadClipFile or by name through the folders registered with an engine. The fixture
// supplies an empty folder, a generated sine to compare with and an engine. The tests cover
// decoding, logged errors, lookup order and the reading of a clip's name from JSON.
class ClipFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart; the removal clears what
        // an earlier process with the same id may have left.
        dir = fs::temp_directory_path() / ("deadaxle_clips_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "music");
    }
    void TearDown() override { fs::remove_all(dir); }
    // A sine at `hz`; stereo clips carry it on the left and its negative on the right.
    static std::vector<float> Sine(int rate, int channels, float hz, float seconds) {
        std::vector<float> s;
        // Counts frames, not samples: 0.5 s at 44100 gives 22050 frames, which in stereo makes
        // 44100 interleaved values.
        for (int i = 0; i < int(seconds * float(rate)); ++i) {
            const float v = 0.5f * std::sin(2 * float(M_PI) * hz * float(i) / float(rate));
            s.push_back(v);
            // With opposite signs, swapped channels would show as a wrong sign and mixed ones as
            // silence.
            if (channels == 2) s.push_back(-v);
        }
        return s;
    }
    // GoogleTest builds a new fixture for each test, so folders added in one test are not searched
    // in another.
    Engine engine;  // the clip library is its engine's
    fs::path dir;
};

TEST_F(ClipFiles, WavAndOggDecodeToTheirRateChannelsAndSamples) {
    const struct {
        const char* file;
        int rate, channels;
        float tolerance;  // Vorbis is lossy
    } cases[] = {{"mono.wav", 22050, 1, 1e-4f}, {"stereo.wav", 44100, 2, 1e-4f}, {"music/loop.ogg", 44100, 2, 0.05f},
                 {"mono.ogg", 32000, 1, 0.05f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto samples = Sine(c.rate, c.channels, 440, 0.5f);
        std::string error;
        const fs::path file = dir / c.file;
        const bool ogg = file.extension() == ".ogg";
        ASSERT_TRUE(ogg ? sounds::WriteOgg(file, c.rate, c.channels, samples, 0.5f, error)
                        : sounds::WriteWav(file, c.rate, c.channels, samples, error))
            << error;
        const auto clip = LoadClipFile(file);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->sampleRate, c.rate);
        EXPECT_EQ(clip->channels, c.channels);
        // Length goes by frames: counting a stereo clip's interleaved samples instead would give
        // 1.0 here.
        EXPECT_NEAR(clip->length(), 0.5, 0.001);
        // Compare the middle of the clip (codec edges aside).
        const size_t mid = samples.size() / 2;
        // Stored samples are scaled by 32767, so one step is about 0.00003 and the WAV tolerance
        // of 1e-4 allows some three steps. In stereo the 64 values are 32 frames of both channels.
        for (size_t i = mid; i < mid + 64; ++i)
            ASSERT_NEAR(clip->samples[i] / 32767.0f, samples[i], c.tolerance) << "sample " << i;
    }
}

TEST_F(ClipFiles, DamagedOrUnknownFilesAreReportedByName) {
    // The first two begin with their format's own marker, so the extension and opening bytes look
    // right and decoding has to fail further in. The third has an extension of neither format, and
    // the fourth file is never made.
    std::ofstream(dir / "broken.wav") << "RIFF????WAVEjunk";
    std::ofstream(dir / "broken.ogg") << "OggS but not really";
    std::ofstream(dir / "notes.txt") << "la la la";
    for (const char* name : {"broken.wav", "broken.ogg", "notes.txt", "absent.wav"}) {
        // A new capture for each name, so the single error counted belongs to that file.
        LogCapture log;
        EXPECT_EQ(LoadClipFile(dir / name), nullptr) << name;
        EXPECT_EQ(log.Errors(), 1u) << name;
        EXPECT_TRUE(log.Contains(name)) << name;
    }
}

TEST_F(ClipFiles, ClipsAreFoundByNameInTheFoldersInOrder) {
    const fs::path second = dir / "second";
    fs::create_directories(second);
    std::string error;
    // Both folders get a "hit", at 22050 here and 44100 in the first folder, so the sample rate
    // tells which file was found.
    ASSERT_TRUE(sounds::WriteWav(second / "hit.wav", 22050, 1, Sine(22050, 1, 300, 0.1f), error));
    ASSERT_TRUE(sounds::WriteOgg(dir / "music" / "menu.ogg", 44100, 2, Sine(44100, 2, 300, 0.2f), 0.3f, error));
    ASSERT_TRUE(sounds::WriteWav(dir / "hit.wav", 44100, 1, Sine(44100, 1, 300, 0.1f), error));
    AudioClips::AddFolder(engine, dir);
    AudioClips::AddFolder(engine, second);

    EXPECT_EQ(AudioClip("hit").data(engine)->sampleRate, 44100);  // the first folder wins
    // A name is the path below a clip folder without its extension; here it leads to an Ogg file.
    EXPECT_EQ(AudioClip("music/menu").data(engine)->channels, 2);
    EXPECT_NEAR(AudioClip("music/menu").length(engine), 0.2, 0.001);
    EXPECT_EQ(AudioClips::Find(engine, "hit"), AudioClips::Find(engine, "hit"));  // loaded once

    LogCapture log;
    EXPECT_EQ(AudioClip("nothing").data(engine), nullptr);
    EXPECT_EQ(AudioClip("nothing").data(engine), nullptr);
    EXPECT_EQ(log.Count("Audio clip \"nothing\" not found"), 1u);  // said once
    // The path leads back to the existing hit.wav in dir, so the null comes from the name being
    // refused, not from a file being absent.
    EXPECT_EQ(AudioClip("../" + dir.filename().string() + "/hit").data(engine), nullptr);  // never outside the folders
    EXPECT_FALSE(AudioClip());
    EXPECT_EQ(AudioClip().length(engine), 0.0f);
}

TEST_F(ClipFiles, SourcesNameTheirClipInContent) {
    auto* s = engine.CreateObject("Speaker")->AddComponent<AudioSource>();
    ReadContext ctx;
    ctx.source = "test";
    // No file called engine_loop is made here: reading content stores the clip's name. The whole
    // number 40 is accepted for a float field.
    ReadFields(AudioSource::StaticType(), s,
               Json{{"clip", "engine_loop"}, {"volume", 0.5}, {"loop", true}, {"spatialBlend", 1}, {"maxDistance", 40}},
               ctx);
    EXPECT_EQ(s->clip.name(), "engine_loop");
    EXPECT_FLOAT_EQ(s->volume, 0.5f);
    EXPECT_TRUE(s->loop);
    EXPECT_FLOAT_EQ(s->maxDistance, 40.0f);
    EXPECT_EQ(WriteFields(AudioSource::StaticType(), s)["clip"], "engine_loop");

    // Read into the same component, whose clip is set by now, so this shows that null clears it.
    ReadFields(AudioSource::StaticType(), s, Json{{"clip", nullptr}}, ctx);
    EXPECT_FALSE(s->clip);
    // A clip given as a number is an error in the content, not converted to a name.
    EXPECT_THROW(ReadFields(AudioSource::StaticType(), s, Json{{"clip", 3}}, ctx), ContentError);
}

}  // namespace
}  // namespace rt
