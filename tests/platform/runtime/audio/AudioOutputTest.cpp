// What is heard through OpenAL Soft's loopback device: pause, fall-off, panning,
// pitch and overlapping one-shots, and the deviceless form's play cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/runtime/audio/AudioListener.h"
#include "platform/runtime/audio/AudioSource.h"
#include "platform/runtime/audio/AudioSystem.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "tests/platform/runtime/services/TempFolder.h"

namespace rt {
namespace {

// The tests' tones are made at the device's own rate, so Mix(kRate / 10) stands for a tenth of a
// second.
constexpr int kRate = audio::Device::kLoopbackRate;

// Builds a mono sine with a peak of 0.5, whose RMS is about 0.354. Where hz times seconds is a
// whole number, as with 440 Hz for 1 s, a looped clip ends on a full cycle and joins its start
// without a step that would add other frequencies.
AudioClip Tone(const std::string& name, float hz, float seconds, int rate = kRate) {
    std::vector<float> s(size_t(seconds * float(rate)));
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * std::sin(2 * 3.14159265f * hz * float(i) / float(rate));
    return AudioClip(ClipData::FromFloats(name, rate, 1, s));
}

// RMS level per ear. The total adds the two as powers, so 0.3 and 0.4 give 0.5 and a sound keeps
// its total when its power merely moves from one ear to the other.
struct Level {
    double left = 0, right = 0;
    double total() const { return std::sqrt(left * left + right * right); }
};

// Takes interleaved frames, left sample at even and right at odd indices. It needs at least one
// frame, because the sums are divided by the frame count.
Level Rms(const std::vector<float>& stereo) {
    Level l;
    const size_t n = stereo.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        l.left += double(stereo[2 * i]) * stereo[2 * i];
        l.right += double(stereo[2 * i + 1]) * stereo[2 * i + 1];
    }
    l.left = std::sqrt(l.left / double(n));
    l.right = std::sqrt(l.right / double(n));
    return l;
}

// Strength of one frequency in the left+right sum (Goertzel).
double Strength(const std::vector<float>& stereo, double hz) {
    const size_t n = stereo.size() / 2;
    // Phase advance per frame of the frequency looked for, in radians.
    const double w = 2 * M_PI * hz / kRate;
    double s1 = 0, s2 = 0;
    for (size_t i = 0; i < n; ++i) {
        // Only the last two states are kept; each new one feeds the summed sample into a resonator
        // tuned to w, so other frequencies do not build up.
        const double s = double(stereo[2 * i] + stereo[2 * i + 1]) + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    // Dividing by n makes readings independent of the window's length. Over a tenth of a second
    // the tones used here fit whole cycles, 44 for 440 Hz and 66 for 660 Hz, so one tone hardly
    // shows in the reading of another.
    return std::sqrt(s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2) / double(n);
}

// Runs the audio system on a device that renders only when asked. The tests built on this fixture
// never call engine.Frame, so playback advances only through Mix and the results do not depend on
// the machine's clock. The engine takes ownership of the system; the raw pointers are just views
// into it.
class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        AudioClips::Clear(engine);
        audio = engine.AddSystem(std::make_unique<AudioSystem>(engine, AudioOutput::Loopback));
        // A fatal failure in SetUp skips the test body, which would otherwise measure an output
        // that is not the loopback one.
        ASSERT_EQ(audio->output(), AudioOutput::Loopback);
        ear = engine.CreateObject("Ear")->AddComponent<AudioListener>();
    }

    // The source is silent until the test calls Play. It loops so that a measurement cannot run
    // off the end of its clip; tests about clip length turn that off. A spatialBlend of 1 is fully
    // 3D, 0 is plain 2D.
    AudioSource* Source(Vec3 position, const AudioClip& clip, float spatialBlend = 1) {
        GameObject* o = engine.CreateObject("Speaker");
        o->transform().SetPosition(position);
        auto* s = o->AddComponent<AudioSource>();
        s->playOnAwake = false;
        s->clip = clip;
        s->loop = true;
        s->spatialBlend = spatialBlend;
        return s;
    }

    // Skips the output's short gain ramp, then measures a tenth of a second.
    std::vector<float> Hear() {
        // The first block is thrown away, yet it still moves playing sources on. Each call
        // therefore uses up 2048 frames plus a tenth of a second of a clip, which tests about
        // timing must count.
        audio->Mix(2048);
        return audio->Mix(kRate / 10);
    }

    Engine engine;
    AudioSystem* audio = nullptr;
    AudioListener* ear = nullptr;
};

TEST_F(LoopbackTest, ListenerPauseSilencesAndResumesWhereItWas) {
    AudioSource* s = Source({0, 0, 1}, Tone("a", 440, 2), 0);
    // Without looping the cursor cannot wrap back to the start, so the final comparison with
    // heldAt is meaningful. The 2 s clip outlasts everything mixed here.
    s->loop = false;
    s->Play();
    EXPECT_GT(Rms(Hear()).total(), 0.2);

    AudioListener::SetPause(engine, true);
    // Read after the pause, so it is the frozen position. The next Hear mixes more than a tenth of
    // a second, and a pause that merely muted the sound would let the cursor move.
    const float heldAt = s->time();
    EXPECT_LT(Rms(Hear()).total(), 1e-4);
    EXPECT_FLOAT_EQ(s->time(), heldAt);
    // A paused source still counts as playing; only its progress is held.
    EXPECT_TRUE(s->isPlaying());

    // A sound started while paused waits too.
    s->PlayOneShot(Tone("b", 660, 1));
    EXPECT_LT(Rms(Hear()).total(), 1e-4);

    AudioListener::SetPause(engine, false);
    const auto resumed = Hear();
    // Measured per frequency, because an overall level could not show that both the held clip and
    // the waiting one-shot came through.
    EXPECT_GT(Strength(resumed, 440), 0.1);
    EXPECT_GT(Strength(resumed, 660), 0.1);
    EXPECT_GT(s->time(), heldAt);
}

TEST_F(LoopbackTest, MasterVolumeScalesEverySound) {
    Source({0, 0, 1}, Tone("a", 440, 1), 0)->Play();
    // Later levels are divided by this one, so the test depends on the ratio and not on the gain
    // the output applies to a 2D source. The volume changes reach a source that is already
    // playing.
    const double full = Rms(Hear()).total();
    AudioListener::SetVolume(engine, 0.25f);
    EXPECT_NEAR(Rms(Hear()).total() / full, 0.25, 0.01);
    AudioListener::SetVolume(engine, 0);
    EXPECT_LT(Rms(Hear()).total(), 1e-4);
}

// The mix's group volumes multiply each source's own volume, a group may lift its
// sources over full volume, one group heard alone silences the others, and the
// master volume of the options still scales the whole.
TEST_F(LoopbackTest, GroupVolumesOfTheMixUnderTheMasterVolume) {
    AudioSource* music = Source({0, 0, 1}, Tone("a", 440, 1), 0);
    music->group = "music";
    music->volume = 0.5f;
    music->Play();
    // Each sound gets a baseline at its own volume before any group volume is set. Dividing by it
    // later leaves just the factor from the group, the solo and the master. The three frequencies
    // let one mixed block be read for all three sounds.
    const double alone = Strength(Hear(), 440);
    AudioSource* engineSound = Source({0, 0, 1}, Tone("b", 660, 1), 0);
    engineSound->group = "engine";
    // Low enough to leave room for the lift: 0.2 times the group's 2.5 is 0.5, still under full
    // volume.
    engineSound->volume = 0.2f;
    engineSound->Play();
    // Given no group on purpose: it is expected to follow the volume of \"effects\".
    AudioSource* other = Source({0, 0, 1}, Tone("c", 990, 1), 0);
    other->volume = 0.5f;
    other->Play();
    const auto heard = Hear();
    const double engineAtOwnVolume = Strength(heard, 660);
    const double otherAtOwnVolume = Strength(heard, 990);

    audio->mix().SetGroups({{"music", 0.5f}, {"engine", 2.5f}, {"effects", 0.25f}});
    audio->ApplyGlobals();
    // An empty solo means no group is heard alone. Each expected value is group times master: in
    // the second row 0.5 * 0.5 = 0.25, 2.5 * 0.5 = 1.25 and 0.25 * 0.5 = 0.125. In the solo rows
    // the chosen group keeps its volume and the others drop to 0.
    const struct {
        const char* solo;
        float master, music, engine, effects;  // expected, relative to the sources' own volume
    } cases[] = {{"", 1, 0.5f, 2.5f, 0.25f}, {"", 0.5f, 0.25f, 1.25f, 0.125f}, {"engine", 1, 0, 2.5f, 0}, {"music", 1, 0.5f, 0, 0}};
    for (const auto& c : cases) {
        audio->mix().Solo(c.solo);
        AudioListener::SetVolume(engine, c.master);
        const auto mixed = Hear();
        EXPECT_NEAR(Strength(mixed, 440) / alone, c.music, 0.03) << "solo '" << c.solo << "' master " << c.master;
        EXPECT_NEAR(Strength(mixed, 660) / engineAtOwnVolume, c.engine, 0.05) << "solo '" << c.solo << "' master " << c.master;
        EXPECT_NEAR(Strength(mixed, 990) / otherAtOwnVolume, c.effects, 0.03) << "solo '" << c.solo << "' master " << c.master;
    }
}

// The game's mix is data: assets/mix.json names the groups the game's sources use.
TEST(AudioMixFile, TheGamesMixNamesEveryGroupItsSourcesUse) {
    AudioMix mix;
    LogCapture log;
    mix.Load(std::filesystem::path(DEADAXLE_ASSETS_DIR) / "mix.json");
    EXPECT_EQ(log.Errors(), 0u);
    for (const char* g : {"music", "engine", "hits", "ui", "effects"})
        EXPECT_TRUE(std::any_of(mix.groups().begin(), mix.groups().end(), [&](const MixGroup& m) { return m.name == g; }))
            << g;
    // A source without a group gets the volume of \"effects\".
    EXPECT_EQ(mix.Volume(""), mix.Volume("effects"));
}

// A broken mix is one error naming the file and the place, and every group plays at
// its sources' own volume.
TEST(AudioMixFile, ABrokenMixNamesTheFileAndThePlaceAndPlaysEveryGroupAtOne) {
    rt::test::TempFolder dir;
    // Here says is a fragment the logged error must contain. The last case is cut-off JSON, for
    // which only the file name is required and not the parser's wording.
    const struct {
        const char* content;
        const char* says;
    } cases[] = {{R"({"groups": [{"name": "music", "volume": -1}]})", "groups[0]: volume -1 is outside"},
                 {R"({"groups": [{"name": "music", "volume": "loud"}]})", "volume"},
                 {R"({"groups": [{"volume": 0.5}]})", "a group needs a name"},
                 {R"({"levels": []})", "expected an object with \"groups\""},
                 {R"({"groups": [)", "mix.json"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before Load reads it.
        std::ofstream(dir / "mix.json") << c.content;
        AudioMix mix;
        // Starts from a volume other than 1, so the final check shows that a failed load drops the
        // earlier groups instead of keeping them.
        mix.SetGroups({{"music", 0.25f}});
        LogCapture log;
        mix.Load(dir / "mix.json");
        ASSERT_EQ(log.Errors(), 1u);
        EXPECT_TRUE(log.Contains("mix.json")) << "the file is named";
        EXPECT_TRUE(log.Contains(c.says));
        EXPECT_EQ(mix.Volume("music"), 1.0f);
    }
}

TEST_F(LoopbackTest, ThreeDimensionalSourcesFallOffLinearlyBetweenMinimumAndMaximum) {
    const AudioClip tone = Tone("a", 440, 1);
    // Full volume is taken at half a unit, straight ahead like the sources below, so that distance
    // is the only thing that differs between the readings.
    AudioSource* reference = Source({0, 0, 0.5f}, tone);
    reference->Play();
    const double full = Rms(Hear()).total();
    reference->Stop();

    // With a minimum of 2 and a maximum of 10 the gain is (10 - distance) / (10 - 2), held between
    // 0 and 1. Distance 6 gives 4 / 8 = 0.5 and distance 9 gives 1 / 8 = 0.125; 1 and 2 stay at
    // full volume, 10 and 40 are silent.
    const struct {
        float distance, expected;
    } cases[] = {{1, 1}, {2, 1}, {6, 0.5f}, {9, 0.125f}, {10, 0}, {40, 0}};
    for (const auto& c : cases) {
        AudioSource* s = Source({0, 0, c.distance}, tone);
        s->minDistance = 2;
        s->maxDistance = 10;
        s->Play();
        EXPECT_NEAR(Rms(Hear()).total() / full, c.expected, 0.02) << "at distance " << c.distance;
        // Hear measures the sum of whatever plays, so each source must stop before the next one is
        // measured.
        s->Stop();
    }

    // Half 2D, half 3D: beyond the maximum half the volume remains.
    AudioSource* blended = Source({0, 0, 40}, tone, 0.5f);
    blended->maxDistance = 10;
    blended->Play();
    EXPECT_NEAR(Rms(Hear()).total() / full, 0.5, 0.02);
}

TEST_F(LoopbackTest, ASourceOnTheRightIsHeardOnTheRight) {
    AudioSource* s = Source({3, 0, 0}, Tone("a", 440, 1));
    s->Play();
    Level l = Rms(Hear());
    // Ten times in RMS is 20 dB, a clear side without asking for complete silence in the far ear.
    EXPECT_GT(l.right, 10 * l.left);

    // Turned around, the same source is on the left.
    ear->transform().SetRotation(math::Euler(0, 180, 0));
    l = Rms(Hear());
    EXPECT_GT(l.left, 10 * l.right);

    // 2D sources stay in the middle wherever they are.
    s->spatialBlend = 0;
    l = Rms(Hear());
    EXPECT_NEAR(l.left, l.right, 1e-3);
}

TEST_F(LoopbackTest, PitchScalesThePlaybackRate) {
    AudioSource* s = Source({0, 0, 1}, Tone("a", 440, 0.5f), 0);
    s->loop = false;
    s->pitch = 2;
    s->Play();
    const auto heard = Hear();
    // Doubling the pitch moves the tone up an octave, from 440 to 880 Hz.
    EXPECT_GT(Strength(heard, 880), 10 * Strength(heard, 440));

    // Twice as fast: the half-second clip is over after a quarter second.
    audio->Mix(kRate / 20);
    EXPECT_TRUE(s->isPlaying());
    audio->Mix(kRate / 10);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(LoopbackTest, OneShotsOverlapWhatIsPlaying) {
    AudioSource* s = Source({0, 0, 1}, Tone("drone", 330, 2), 0);
    s->Play();
    s->PlayOneShot(Tone("first", 550, 1));
    // Lets the first one-shot run for 0.2 s before the second begins, so that a second one cutting
    // off the first would show in the readings.
    audio->Mix(kRate / 5);
    s->PlayOneShot(Tone("second", 770, 1), 0.5f);
    const auto heard = Hear();
    const double drone = Strength(heard, 330);
    EXPECT_GT(drone, 0.05);
    // The clips share one peak, so the ratio to the drone is the volume given to PlayOneShot: 1 by
    // default and 0.5 for the second.
    EXPECT_NEAR(Strength(heard, 550) / drone, 1.0, 0.05);
    EXPECT_NEAR(Strength(heard, 770) / drone, 0.5, 0.05);

    // Stop must end the one-shots as well. The second has used only a tenth of a second and 2048
    // frames of its 1 s, so it would still be heard otherwise.
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_LT(Rms(Hear()).total(), 1e-4);
}

TEST_F(LoopbackTest, DisablingASourceStopsItAndEnablingPlaysOnAwake) {
    AudioSource* s = Source({0, 0, 1}, Tone("a", 440, 1), 0);
    // Set after the component was created, so it takes the switch off and on below to start the
    // clip; nothing here calls Play.
    s->playOnAwake = true;
    s->gameObject().SetActive(false);
    s->gameObject().SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    s->SetEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_LT(Rms(Hear()).total(), 1e-4);
}

TEST(AudioWithoutDevice, EveryCallWorksAndClipsEndOnTheFrameClock) {
    EngineConfig cfg;
    // Makes each Frame() without an argument advance 0.1 s, so clip ends can be counted in frames.
    cfg.fixedFrameTime = 0.1;
    Engine engine(cfg);
    auto* audio = engine.AddSystem(std::make_unique<AudioSystem>(engine, AudioOutput::None));
    auto* s = engine.CreateObject("Speaker")->AddComponent<AudioSource>();
    s->clip = Tone("half", 440, 0.5f);
    s->pitch = 2;
    s->Play();
    // This clip is over within the first frame, so it cannot be what keeps the source playing
    // after the second.
    s->PlayOneShot(Tone("one", 440, 0.05f));
    EXPECT_TRUE(s->isPlaying());
    // At pitch 2 each frame uses 0.2 s of the clip: 0.4 s after two frames, still inside its 0.5
    // s, and 0.6 s after the third.
    engine.Frame();
    engine.Frame();
    EXPECT_TRUE(s->isPlaying());
    engine.Frame();  // 0.3 s at twice the rate: past the end
    EXPECT_FALSE(s->isPlaying());

    s->loop = true;
    s->Play();
    // Ten frames play 2 s of clip time, four passes of the half-second clip, so a source that
    // ignored loop would have ended.
    for (int i = 0; i < 10; ++i) engine.Frame();
    EXPECT_TRUE(s->isPlaying());
    AudioListener::SetPause(engine, true);
    AudioListener::SetVolume(engine, 0.5f);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    // With no device there must be no voice left in use, even after playing, pausing and stopping.
    EXPECT_EQ(audio->device().ActiveVoices(), 0);
}

TEST(AudioWithoutDevice, TheDefaultDeviceFallsBackToNoneWhenItCannotOpen) {
    Engine engine;
    auto* audio = engine.AddSystem(std::make_unique<AudioSystem>(engine, AudioOutput::Device));
    // Whatever this machine has, the calls work; without sound hardware it is None.
    EXPECT_TRUE(audio->output() == AudioOutput::Device || audio->output() == AudioOutput::None);
    auto* s = engine.CreateObject("Speaker")->AddComponent<AudioSource>();
    s->clip = Tone("a", 440, 0.2f);
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    engine.Frame(0.05);
}

}  // namespace
}  // namespace rt
