#include "game/session/QX_API.h"

#include <algorithm>

#include "game/session/QX_Waves.h"
#include "platform/runtime/services/PrefsStore.h"

namespace {
constexpr const char* kCurrency = "Currency";
constexpr const char* kNextWave = "NextWaveIndex";
constexpr const char* kSelectedWave = "SelectedWaveIndex";

int WaveCount() { return int(QX_Waves::Instance()->wave.size()); }
}  // namespace

int QX_API::GetCurrency() { return rt::Prefs::GetInt(kCurrency, 0); }

void QX_API::ConsumeCurrency(int consume) { rt::Prefs::SetInt(kCurrency, GetCurrency() - consume); }

void QX_API::AddCurrency(int add) { rt::Prefs::SetInt(kCurrency, GetCurrency() + add); }

int QX_API::GetNextWave() {
    const int next = rt::Prefs::GetInt(kNextWave, 0);
    const int count = WaveCount();
    return next < count ? next : count - 1;
}

int QX_API::GetLatestWave() { return std::min(GetNextWave(), rt::Prefs::GetInt(kSelectedWave, 0)); }

void QX_API::SetWave(int wave) { rt::Prefs::SetInt(kSelectedWave, std::min(GetNextWave(), wave)); }

void QX_API::UnlockWave(int wave) {
    if (rt::Prefs::GetInt(kNextWave, 0) < wave) rt::Prefs::SetInt(kNextWave, wave);
}

void QX_API::ClearedWave(int wave) {
    if (wave >= GetNextWave()) rt::Prefs::SetInt(kNextWave, wave + 1);
    if (wave < WaveCount() - 1) {
        const int next = GetNextWave();
        rt::Prefs::SetInt(kSelectedWave, next > wave ? wave + 1 : next);
    }
}

bool QX_API::AllWavesCleared() { return rt::Prefs::GetInt(kNextWave, 0) >= WaveCount(); }
