/*
 * Switches between the scene's panels and copies the numbers of the session and the wave into
 * texts and bars. The reflected methods pass the player's commands on to the game play manager;
 * results come back through static events, heard only between OnEnable and OnDisable.
 * PlayerSpawned supplies the vehicle and the ranges of its bars, and from then on Update copies
 * health and armor every frame. The zombie bars move on events alone: a spawn refills them, a kill
 * updates them.
 */
#include "game/presentation/QX_UIManager.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <string>

#include "game/enemies/QX_WaveManager.h"
#include "game/presentation/QX_UIInfo.h"
#include "game/session/QX_API.h"
#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_PlayerManager.h"
#include "game/session/QX_Waves.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/ui/Slider.h"
#include "platform/runtime/ui/Text.h"

RT_REFLECT(QX_UIManager) {
    t.Field("entrance", &QX_UIManager::entrance);
    t.Field("gamePlay", &QX_UIManager::gamePlay);
    t.Field("gameOver", &QX_UIManager::gameOver);
    t.Field("waveOver", &QX_UIManager::waveOver);
    t.Field("options", &QX_UIManager::options);
    t.Field("campaignComplete", &QX_UIManager::campaignComplete);
    t.Field("totalCoinsText", &QX_UIManager::totalCoinsText);
    t.Field("totalZombiesText", &QX_UIManager::totalZombiesText);
    t.Field("totalTimeText", &QX_UIManager::totalTimeText);
    t.Field("waveTexts", &QX_UIManager::waveTexts);
    t.Field("killedZombiesTexts", &QX_UIManager::killedZombiesTexts);
    t.Field("earnedWaveCoinsTexts", &QX_UIManager::earnedWaveCoinsTexts);
    t.Field("earnedCoinsTexts", &QX_UIManager::earnedCoinsTexts);
    t.Field("currentCoinsTexts", &QX_UIManager::currentCoinsTexts);
    t.Field("enemySliders", &QX_UIManager::enemySliders);
    t.Field("hpSlider", &QX_UIManager::hpSlider);
    t.Field("armorSlider", &QX_UIManager::armorSlider);
    t.Field("countDown", &QX_UIManager::countDown);
    t.Method("StartGame", &QX_UIManager::StartGame);
    t.Method("PauseGame", &QX_UIManager::PauseGame);
    t.Method("RestartGame", &QX_UIManager::RestartGame);
    t.Method("NextGame", &QX_UIManager::NextGame);
    t.Method("QuitGame", &QX_UIManager::QuitGame);
    t.Method("QuitToWaveList", &QX_UIManager::QuitToWaveList);
    t.Method("OpenMenu", &QX_UIManager::OpenMenu);
}

namespace {
void ShowAll(const std::vector<rt::Ref<rt::Text>>& texts, const std::string& value) {
    for (const auto& t : texts) t->text = value;
}

void Show(const rt::Ref<rt::Text>& text, const std::string& value) {
    if (text) text->text = value;
}

// "1:02:05" or "2:05": hours only once there are some.
std::string Duration(float seconds) {
    // Rounds to whole seconds before splitting, so 59.6 becomes "1:00" and never "0:60"; negative
    // times count as 0. For 3725 s the parts are 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5,
    // giving "1:02:05".
    const long long s = std::llround(std::max(0.0f, seconds));
    if (s >= 3600) return fmt::format("{}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
    return fmt::format("{}:{:02}", s / 60, s % 60);
}
}  // namespace

void QX_UIManager::OnEnable() {
    QX_GamePlayManager::OnPlayerSpawned.Subscribe(this, &QX_UIManager::PlayerSpawned);
    QX_GamePlayManager::OnCountDownStarted.Subscribe(this, &QX_UIManager::CountDownStarted);
    QX_GamePlayManager::OnGameFinished.Subscribe(this, &QX_UIManager::GameFinished);
    QX_WaveManager::OnEnemySpawned.Subscribe(this, &QX_UIManager::EnemySpawned);
    QX_WaveManager::OnEnemyKilled.Subscribe(this, &QX_UIManager::EnemyKilled);
    // The stored wave is an index from 0, as the last-wave test in GameFinished shows, so the
    // player reads one more: index 0 is "Wave 1".
    ShowAll(waveTexts, "Wave " + std::to_string(QX_API::GetLatestWave() + 1));
}

void QX_UIManager::OnDisable() {
    QX_GamePlayManager::OnPlayerSpawned.Unsubscribe(this, &QX_UIManager::PlayerSpawned);
    QX_GamePlayManager::OnCountDownStarted.Unsubscribe(this, &QX_UIManager::CountDownStarted);
    QX_GamePlayManager::OnGameFinished.Unsubscribe(this, &QX_UIManager::GameFinished);
    QX_WaveManager::OnEnemySpawned.Unsubscribe(this, &QX_UIManager::EnemySpawned);
    QX_WaveManager::OnEnemyKilled.Unsubscribe(this, &QX_UIManager::EnemyKilled);
}

void QX_UIManager::Start() { OpenMenu(entrance.Get()); }

void QX_UIManager::Update() {
    // Until a vehicle has spawned there is nothing to read, and the bars stay as they are.
    if (!playerVehicle) return;
    hpSlider->SetValue(playerVehicle->hp);
    armorSlider->SetValue(playerVehicle->armor);
}

void QX_UIManager::StartGame() {
    OpenMenu(gamePlay.Get());
    QX_GamePlayManager::Instance(engine())->StartGame();
}

void QX_UIManager::PauseGame() {
    options->SetActive(!options->activeSelf());
    // Reads the panel's state after the toggle, so one control serves both ways: opening the
    // options pauses, closing them resumes.
    QX_GamePlayManager::Instance(engine())->PauseGame(options->activeSelf());
}

void QX_UIManager::RestartGame() { QX_GamePlayManager::Instance(engine())->RestartGame(); }
void QX_UIManager::NextGame() { QX_GamePlayManager::Instance(engine())->NextGame(); }
void QX_UIManager::QuitGame() { QX_GamePlayManager::Instance(engine())->QuitGame(); }
void QX_UIManager::QuitToWaveList() { QX_GamePlayManager::Instance(engine())->QuitToWaveList(); }

void QX_UIManager::OpenMenu(rt::GameObject* panel) {
    // Checked before any panel is touched, so a missing reference leaves the current panel on
    // screen.
    if (!panel) throw rt::MissingReference("OpenMenu needs a panel");
    // A panel that is already showing is left alone, and so are the others: nothing is switched
    // off and on again.
    if (panel->activeInHierarchy()) return;
    for (rt::GameObject* p :
         {entrance.Get(), gamePlay.Get(), gameOver.Get(), waveOver.Get(), options.Get(), campaignComplete.Get()})
        if (p) p->SetActive(false);
    panel->SetActive(true);
}

void QX_UIManager::PlayerSpawned(QX_PlayerManager* player) {
    playerVehicle = player;
    // The health and armor at spawn, without their fraction, become the full length of the bars:
    // 120.5 gives a maximum of 120. Later values are measured against these.
    hpSlider->SetMaxValue(std::trunc(player->hp));
    armorSlider->SetMaxValue(std::trunc(player->armor));
}

void QX_UIManager::CountDownStarted() {
    if (countDown) countDown->SetActive(true);
}

void QX_UIManager::GameFinished(bool success, int playerScore, int waveScore) {
    // The last wave won: the campaign is over, and there is no next wave to offer.
    // The session has added this wave to the totals already.
    const bool ending = success && campaignComplete &&
                        QX_API::GetLatestWave() == int(QX_Waves::Instance()->wave.size()) - 1;
    // With 10 waves only a win at index 9 gets here. A scene without a campaignComplete panel
    // never does, and its last win shows the ordinary waveOver panel.
    if (ending) {
        const QX_API::Totals totals = QX_API::GetTotals();
        Show(totalCoinsText, std::to_string(totals.coinsEarned));
        Show(totalZombiesText, std::to_string(totals.zombiesDestroyed));
        Show(totalTimeText, Duration(totals.secondsPlayed));
    }
    OpenMenu(ending ? campaignComplete.Get() : success ? waveOver.Get() : gameOver.Get());
    ShowAll(killedZombiesTexts, std::to_string(QX_WaveManager::Instance(engine())->killedEnemies));
    ShowAll(earnedCoinsTexts, std::to_string(playerScore));
    ShowAll(earnedWaveCoinsTexts, std::to_string(waveScore));
    const QX_GamePlayManager* session = QX_GamePlayManager::Instance(engine());
    // Comes after OpenMenu, so the result panel is already up when the toast reports that the
    // payout was not stored.
    if (session && session->PayoutFailed()) QX_UIInfo::ShowNotSaved(engine(), "PayoutNotSaved");
}

// Writes one zombie kind's name and remaining amount to the bar of the same index, and returns
// false when there is no such bar. The record is read before the bars are counted, so index must
// lie within the wave's data, as it does in both callers' loops.
bool QX_UIManager::ShowRecord(size_t index, bool refill) {
    const QX_EnemyData& record = QX_WaveManager::Instance(engine())->data[index];
    if (index >= enemySliders.size()) {
        // More zombie kinds than bars: the extra kinds go without one.
        if (!reportedFewSliders)
            rt::log::Warning("The interface has {} zombie bars for a wave of {} kinds", enemySliders.size(),
                             QX_WaveManager::Instance(engine())->data.size());
        // Kills call this again for every kind, so the flag keeps the warning to one for this
        // component.
        reportedFewSliders = true;
        return false;
    }
    rt::Slider& slider = *enemySliders[index];
    if (refill) slider.gameObject().SetActive(true);
    rt::Text* label = slider.GetComponentInChildren<rt::Text>(true);
    if (!label) throw rt::MissingReference("a zombie bar without a text among its children");
    label->text = record.enemyName + ": " + std::to_string(record.enemyAmount);
    if (refill) {
        // The maximum is set first because the value is then taken from it. A kind of 12 gets a
        // maximum and a value of 12; when a later kill leaves 9, only the value changes, and the
        // bar shows 9 out of 12.
        slider.SetMaxValue(float(record.enemyAmount));
        slider.SetValue(slider.maxValue());
    } else {
        slider.SetValue(float(record.enemyAmount));
    }
    return true;
}

void QX_UIManager::EnemySpawned(QX_Enemy*) {
    // All bars go off first and ShowRecord switches on those with a record, so with five bars and
    // three kinds the last two stay hidden.
    for (const auto& s : enemySliders) s->gameObject().SetActive(false);
    for (size_t i = 0; i < QX_WaveManager::Instance(engine())->data.size(); ++i) ShowRecord(i, true);
}

void QX_UIManager::EnemyKilled(QX_Enemy*) {
    // Every kind is refreshed, not just the killed one's, as the handler makes no use of the enemy
    // it is given. The maximums stay as the last spawn set them.
    for (size_t i = 0; i < QX_WaveManager::Instance(engine())->data.size(); ++i) ShowRecord(i, false);
    ShowAll(currentCoinsTexts, std::to_string(QX_WaveManager::Instance(engine())->score));
}
