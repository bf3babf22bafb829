/*
 * Loads the garage and wave scenes in an engine and checks which clip the single soundtrack player
 * holds after each load. It then checks the pitch, volume and error message of the click player.
 * The wave tests write the wave index to the prefs store before they load the scene, so the order
 * of those two steps matters.
 */
#include <gtest/gtest.h>

#include "game/session/QX_Waves.h"
#include "menu/QX_PlayAudio.h"
#include "menu/QX_SoundtrackManager.h"
#include "platform/runtime/audio/AudioSource.h"
#include "platform/runtime/core/Random.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/services/PrefsStore.h"
#include "services/consent/Notify.h"
#include "tests/menu/GarageTest.h"

namespace menu::test {
namespace {

class Sound : public GarageTest {
protected:
    rt::AudioSource& Music() { return *QX_SoundtrackManager::instance->audioSource; }
    // The 0.1 s of frames after the load let the new scene settle, and a second player go, before
    // the caller checks anything.
    void Play(const std::string& scene) {
        engine->scenes().LoadScene(scene);
        Run(0.1);
    }
};

TEST_F(Sound, OneSoundtrackPlayerFollowsTheScenes) {
    auto& waves = QX_Waves::Instance()->wave;
    ASSERT_GE(waves.size(), 3u);
    // The reference edits the wave table itself, so this must come before the scenes load. Waves 0
    // and 1 now share a clip and wave 2 has none.
    waves[1].soundtrack = waves[0].soundtrack;
    waves[2].soundtrack.clear();
    rt::Prefs::SetInt(*engine, "NextWaveIndex", 2);
    OpenGarage();
    QX_SoundtrackManager* player = QX_SoundtrackManager::instance.Get();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(Music().clip.name(), player->defaultClip.name());

    rt::Prefs::SetInt(*engine, "SelectedWaveIndex", 0);
    Play(waves[0].sceneName);
    EXPECT_EQ(QX_SoundtrackManager::instance.Get(), player) << "the first player lives on; later copies go";
    EXPECT_EQ(engine->FindObjectsOfType<QX_SoundtrackManager>().size(), 1u);
    EXPECT_EQ(Music().clip.name(), waves[0].soundtrack);
    Run(1);
    // Play ran 0.1 s and this ran 1 s more, so the position is about 1.1 s. A restart in the next
    // scene would leave it near 0.1 s, below this mark.
    const float into = Music().time();
    EXPECT_GT(into, 0);

    rt::Prefs::SetInt(*engine, "SelectedWaveIndex", 1);
    Play(waves[1].sceneName);
    EXPECT_GE(Music().time(), into) << "the same clip is not restarted";

    rt::Prefs::SetInt(*engine, "SelectedWaveIndex", 2);
    Play(waves[2].sceneName);
    EXPECT_EQ(Music().clip.name(), waves[0].soundtrack) << "a wave without a soundtrack keeps the music";

    Play("Level_MainMenu");
    EXPECT_EQ(Music().clip.name(), player->defaultClip.name());
}

// A wave started on its own (--wave, --scene) has its music too, and the return
// reminders' component is there as well; both kept ones are the garage's when the
// player came from it.
TEST_F(Sound, AWaveStartedOnItsOwnPlaysItsSoundtrackAndKeepsOneReminderComponent) {
    // Index 11 is used below, so the table must hold at least twelve waves.
    const auto& waves = QX_Waves::Instance()->wave;
    rt::Prefs::SetInt(*engine, "NextWaveIndex", 11);
    rt::Prefs::SetInt(*engine, "SelectedWaveIndex", 11);
    Play(waves[11].sceneName);
    ASSERT_NE(QX_SoundtrackManager::instance.Get(), nullptr);
    EXPECT_EQ(Music().clip.name(), waves[11].soundtrack);
    Run(0.5);
    EXPECT_TRUE(Music().isPlaying());
    EXPECT_EQ(engine->FindObjectsOfType<Notify>().size(), 1u);

    OpenGarage();
    // The pointer is kept because a count of one would also hold if the component had been
    // replaced by a new one.
    Notify* kept = engine->FindObjectOfType<Notify>();
    Play(waves[11].sceneName);
    EXPECT_EQ(engine->FindObjectsOfType<Notify>().size(), 1u);
    EXPECT_EQ(engine->FindObjectOfType<Notify>(), kept) << "the one from the first scene lives on";
}

TEST_F(Sound, ClickSoundsFollowTheTimeScale) {
    OpenGarage();
    QX_PlayAudio& clicks = *At("UI Sounds").GetComponent<QX_PlayAudio>();
    // A range of one value takes the chance out: pitch 1 times scale 0.5 gives 0.5.
    clicks.pitchRange = {1, 1};
    engine->time().SetScale(0.5f);
    clicks.PlayCurrentSound();
    EXPECT_FLOAT_EQ(clicks.source->pitch, 0.5f);
    EXPECT_FLOAT_EQ(clicks.source->volume, clicks.volume);

    clicks.pitchRange = {0.9f, 1.1f};
    engine->time().SetScale(1);
    // The pitch varies within the range, so one draw would prove little.
    for (int i = 0; i < 20; ++i) {
        clicks.PlayCurrentSound();
        EXPECT_GE(clicks.source->pitch, 0.9f);
        EXPECT_LE(clicks.source->pitch, 1.1f);
    }
}

TEST_F(Sound, ASoundPlayerWithoutASourceSaysSo) {
    OpenGarage();
    rt::GameObject* o = engine->CreateObject("Lonely");
    QX_PlayAudio* p = o->AddComponent<QX_PlayAudio>();
    // With a clip in the list, the source is the only thing missing.
    p->sounds = {rt::AudioClip("ui_click")};
    p->PlayCurrentSound();
    EXPECT_TRUE(log.Contains("AudioSource not found!"));
}

}  // namespace
}  // namespace menu::test
