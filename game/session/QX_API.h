// The player's progress: the coin balance, the furthest unlocked wave and the wave
// chosen for the next play, read and written only here, at once in the store.
#pragma once

class QX_API {
public:
    // The balance stays from 0 to the integer maximum: sums saturate at either end.
    static int GetCurrency();
    static void ConsumeCurrency(int consume);  // spending more than the balance leaves 0
    // True once stored (inside a transaction: written, and kept only by its commit).
    static bool AddCurrency(int add);
    // "NextWaveIndex" clamped into the wave table (-1 for an empty table).
    static int GetNextWave();
    // The wave being played or about to be: "SelectedWaveIndex" clamped to 0..GetNextWave().
    static int GetLatestWave();
    static void SetWave(int wave);
    // Makes `wave` and those before it playable (for runs that choose their wave).
    static void UnlockWave(int wave);
    // Records a won wave: unlocks the next one and selects it.
    static void ClearedWave(int wave);
    // Every wave has been won ("NextWaveIndex" has reached the number of waves).
    static bool AllWavesCleared();
    // Every wave that was played and finished, won or lost, added up: the coins it
    // paid, the zombies destroyed and the game time from its start to its end.
    struct Totals {
        int coinsEarned = 0;
        int zombiesDestroyed = 0;
        float secondsPlayed = 0;
    };
    static Totals GetTotals();
    static void AddToTotals(const Totals& wave);
};
