#include "game/session/QX_API.h"

#include <algorithm>
#include <limits>

#include "game/session/QX_Waves.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/services/PrefsStore.h"

namespace {
constexpr const char* kCurrency = "Currency";
constexpr const char* kNextWave = "NextWaveIndex";
constexpr const char* kSelectedWave = "SelectedWaveIndex";
constexpr const char* kCoinsEarned = "CoinsEarned";
constexpr const char* kZombiesDestroyed = "ZombiesDestroyed";
constexpr const char* kSecondsPlayed = "SecondsPlayed";

int WaveCount() { return int(QX_Waves::Instance()->wave.size()); }

// QX_API is a class of static operations with no object and no engine at hand: the
// progress is in the store of the engine of this thread (named in Engine.h).
rt::Engine& Home() { return rt::Engine::Current(); }

// Coins are whole numbers from 0 to the integer maximum: a sum that would pass
// either end stops there, so a huge payout never wraps into a debt and spending
// more than the balance leaves 0.
int SaturatedBalance(long long value) {
    return int(std::clamp<long long>(value, 0, std::numeric_limits<int>::max()));
}

}  // namespace

int QX_API::GetCurrency() { return SaturatedBalance(rt::Prefs::GetInt(Home(), kCurrency, 0)); }

void QX_API::ConsumeCurrency(int consume) {
    rt::Prefs::SetInt(Home(), kCurrency, SaturatedBalance((long long)GetCurrency() - consume));
}

bool QX_API::AddCurrency(int add) {
    return rt::Prefs::SetInt(Home(), kCurrency, SaturatedBalance((long long)GetCurrency() + add));
}

// Stored indices come from a file the player can edit: they are clamped into the
// wave table (an empty table still gives -1).
int QX_API::GetNextWave() {
    const int count = WaveCount();
    if (count == 0) return -1;
    return std::clamp(rt::Prefs::GetInt(Home(), kNextWave, 0), 0, count - 1);
}

int QX_API::GetLatestWave() {
    const int next = GetNextWave();
    return next < 0 ? next : std::clamp(rt::Prefs::GetInt(Home(), kSelectedWave, 0), 0, next);
}

void QX_API::SetWave(int wave) { rt::Prefs::SetInt(Home(), kSelectedWave, std::min(GetNextWave(), wave)); }

void QX_API::UnlockWave(int wave) {
    if (rt::Prefs::GetInt(Home(), kNextWave, 0) < wave) rt::Prefs::SetInt(Home(), kNextWave, wave);
}

void QX_API::ClearedWave(int wave) {
    if (wave >= GetNextWave()) rt::Prefs::SetInt(Home(), kNextWave, wave + 1);
    if (wave < WaveCount() - 1) {
        const int next = GetNextWave();
        rt::Prefs::SetInt(Home(), kSelectedWave, next > wave ? wave + 1 : next);
    }
}

bool QX_API::AllWavesCleared() { return rt::Prefs::GetInt(Home(), kNextWave, 0) >= WaveCount(); }

QX_API::Totals QX_API::GetTotals() {
    return {SaturatedBalance(rt::Prefs::GetInt(Home(), kCoinsEarned, 0)),
            SaturatedBalance(rt::Prefs::GetInt(Home(), kZombiesDestroyed, 0)),
            std::max(0.0f, rt::Prefs::GetFloat(Home(), kSecondsPlayed, 0))};
}

void QX_API::AddToTotals(const Totals& wave) {
    const Totals sum = GetTotals();
    rt::Prefs::SetInt(Home(), kCoinsEarned, SaturatedBalance((long long)sum.coinsEarned + wave.coinsEarned));
    rt::Prefs::SetInt(Home(), kZombiesDestroyed, SaturatedBalance((long long)sum.zombiesDestroyed + wave.zombiesDestroyed));
    rt::Prefs::SetFloat(Home(), kSecondsPlayed, sum.secondsPlayed + std::max(0.0f, wave.secondsPlayed));
}
