// Runs one play of a wave: spawns the selected vehicle at the spawn point, counts
// down, hands the vehicle to the player, finishes with success or failure and pays
// out, pauses, and leaves the wave by restarting it, loading the next one or
// returning to the menu. One per wave scene.
#pragma once

#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/Event.h"

namespace rt {
class Engine;
}

class QX_PlayerManager;

class QX_GamePlayManager : public rt::Behaviour {
    RT_TYPE(QX_GamePlayManager, rt::Behaviour)
public:
    // The scene's manager, found once and cached until it is destroyed.
    static QX_GamePlayManager* Instance(rt::Engine& engine);

    static rt::Event<QX_PlayerManager*> OnPlayerSpawned;
    static rt::Event<> OnCountDownStarted;
    static rt::Event<> OnGameStarted;
    // Raised after the payout's commit: success, and the points and bonus paid (both
    // 0 when the payout could not be stored).
    static rt::Event<bool, int, int> OnGameFinished;
    static rt::Event<bool> OnGamePaused;              // true when now paused

    rt::Ref<QX_PlayerManager> playerVehicle;  // empty until SpawnPlayer
    rt::Ref<rt::GameObject> spawnPoint;
    bool isNight = false;
    int countDown = 3;

    void SpawnPlayer();
    void StartGame();
    void FinishGame(bool success);
    void RestartGame();
    void NextGame();
    void QuitGame();
    void PauseGame(bool state);
    bool HasFinished() const { return finished; }
    // The wave manager counts each kill here, for the totals the payout adds to.
    void CountKill() { ++kills; }
    // Back to the garage with its wave list open (the ending's control).
    void QuitToWaveList();
    // Whether the garage was left for with its wave list to open; asking clears it.
    static bool TakeWaveListRequest(rt::Engine& engine);
    bool HasCountDownStarted() const { return countDownStarted; }
    // FinishGame could not store the payout: coins and progress are as before.
    bool PayoutFailed() const { return payoutFailed; }
    // The wave FinishGame paid for (progress may have moved on since); -1 before.
    int PlayedWave() const { return playedWave; }

protected:
    void Awake() override;
    void Start() override;

private:
    rt::Routine StartGameWithCountDown();

    int selectedPlayerVehicleIndex = 0;
    bool countDownStarted = false;
    bool finished = false;  // the first FinishGame of the scene pays out; later ones are ignored
    int kills = 0;
    double startedAt = -1;  // game time the vehicle was handed over; -1 before
    bool payoutFailed = false;
    int playedWave = -1;
};
