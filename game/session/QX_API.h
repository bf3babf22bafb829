// The player's progress: the coin balance, the furthest unlocked wave and the wave
// chosen for the next play, read and written only here, at once in the store.
#pragma once

class QX_API {
public:
    static int GetCurrency();
    static void ConsumeCurrency(int consume);  // no check against the balance
    static void AddCurrency(int add);
    // "NextWaveIndex" while below the number of waves, else the last index.
    static int GetNextWave();
    // The wave being played or about to be: min(GetNextWave(), "SelectedWaveIndex").
    static int GetLatestWave();
    static void SetWave(int wave);
    // Makes `wave` and those before it playable (for runs that choose their wave).
    static void UnlockWave(int wave);
    // Records a won wave: unlocks the next one and selects it.
    static void ClearedWave(int wave);
    // Every wave has been won ("NextWaveIndex" has reached the number of waves).
    static bool AllWavesCleared();
};
