// The gameplay interface of a wave scene: switches between the entrance, gameplay,
// game-over, wave-over and options panels, shows the wave number, the vehicle's
// health and armour, one bar per zombie kind with the number still alive, the
// coins earned so far and the result numbers. Its operations are bound to the
// panels' controls and drive the game through the session manager. One per wave
// scene, on its canvas.
#pragma once

#include <vector>

#include "platform/runtime/core/Component.h"

class QX_PlayerManager;
class QX_Enemy;
namespace rt {
class Text;
class Slider;
}  // namespace rt

class QX_UIManager : public rt::Behaviour {
    RT_TYPE(QX_UIManager, rt::Behaviour)
public:
    rt::Ref<rt::GameObject> entrance;
    rt::Ref<rt::GameObject> gamePlay;
    rt::Ref<rt::GameObject> gameOver;
    rt::Ref<rt::GameObject> waveOver;
    rt::Ref<rt::GameObject> options;  // laid over the current panel by the pause control
    // The ending, shown instead of waveOver when the last wave of the table is won,
    // with the totals of every wave played (optional: without it waveOver shows).
    rt::Ref<rt::GameObject> campaignComplete;
    rt::Ref<rt::Text> totalCoinsText;
    rt::Ref<rt::Text> totalZombiesText;
    rt::Ref<rt::Text> totalTimeText;
    // Every text of an array shows the same value.
    std::vector<rt::Ref<rt::Text>> waveTexts;
    std::vector<rt::Ref<rt::Text>> killedZombiesTexts;
    std::vector<rt::Ref<rt::Text>> earnedWaveCoinsTexts;
    std::vector<rt::Ref<rt::Text>> earnedCoinsTexts;
    std::vector<rt::Ref<rt::Text>> currentCoinsTexts;
    // One per zombie name of the wave, in tally order; each has a text among its children.
    std::vector<rt::Ref<rt::Slider>> enemySliders;
    rt::Ref<rt::Slider> hpSlider;
    rt::Ref<rt::Slider> armorSlider;
    rt::Ref<rt::GameObject> countDown;  // optional

    void StartGame();
    void PauseGame();
    void RestartGame();
    void NextGame();
    void QuitGame();
    void QuitToWaveList();
    void OpenMenu(rt::GameObject* panel);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    void PlayerSpawned(QX_PlayerManager* player);
    void CountDownStarted();
    void GameFinished(bool success, int playerScore, int waveScore);
    void EnemySpawned(QX_Enemy* enemy);
    void EnemyKilled(QX_Enemy* enemy);
    // Slider `index` shows the tally record `index`; false when there is no such slider.
    bool ShowRecord(size_t index, bool refill);

    rt::Ref<QX_PlayerManager> playerVehicle;
    bool reportedFewSliders = false;
};
