// The garage's second half: the weapon shop rows of the shown vehicle and the wave
// list, and starting a wave (the next unlocked one, or one picked from the list).
#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "game/presentation/QX_UIInfo.h"
#include "game/session/QX_API.h"
#include "game/session/QX_PlayerManager.h"
#include "game/session/QX_Waves.h"
#include "menu/QX_MainMenuManager.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/runtime/ui/Button.h"
#include "platform/runtime/ui/Graphic.h"
#include "platform/runtime/ui/Slider.h"
#include "platform/runtime/ui/Text.h"

namespace {
int WaveCount() { return int(QX_Waves::Instance()->wave.size()); }
}  // namespace

QX_Weapons* QX_MainMenuManager::Loadout() const { return nullptr; }

void QX_MainMenuManager::AssignButtons() {
    for (const WeaponButton& row : weaponButtons) row.content->SetActive(false);
    rt::Text* label = nextWaveButton->GetComponentInChildren<rt::Text>(true);
    if (label) label->text = fmt::format("Play\nWave {}", QX_API::GetNextWave() + 1);
}

void QX_MainMenuManager::CheckButtons() {
    if (QX_Weapons* loadout = Loadout()) CheckWeaponRows(*loadout);
    if (!waveListBuilt) BuildWaveList();
}

void QX_MainMenuManager::CheckWeaponRows(QX_Weapons&) {}

void QX_MainMenuManager::BuildWaveList() {
    waveListBuilt = true;
    WaveButton& t = waveButton;
    const int n = WaveCount();
    size_t row = 0;
    for (int i = 0; i < n; ++i) {
        const int next = QX_API::GetNextWave();
        t.name->text = "Wave " + std::to_string(i + 1);
        t.locked->SetActive(next < i);
        t.selectButton->gameObject().SetActive(i <= next);
        rt::Transform& at = t.content->transform();
        rt::GameObject* copy =
            rt::Instantiate(*t.content, at.position(), at.rotation(), &t.lines.at(row)->transform());
        if (rt::Button* button = copy->GetComponentInChildren<rt::Button>(true))
            button->onClick.AddListener([this, i](const rt::Value&) { SelectWave(i); });
        if ((i + 1) % 10 == 0) ++row;
    }
    t.content->SetActive(false);
}

void QX_MainMenuManager::BuyWeapon(std::string) { CheckButtons(); }
void QX_MainMenuManager::RepairWeapon(std::string) { CheckButtons(); }
void QX_MainMenuManager::DetachWeapon(std::string) { CheckButtons(); }

void QX_MainMenuManager::LoadWave(int wave) {
    async = rt::Engine::Current().scenes().LoadSceneAsync(QX_Waves::Instance()->wave.at(size_t(wave)).sceneName);
}

void QX_MainMenuManager::OpenNextWave() {
    OpenMenu(loadingMenu.Get());
    const int w = std::clamp(QX_API::GetNextWave(), 0, WaveCount() - 1);
    QX_API::SetWave(w);
    LoadWave(w);
}

void QX_MainMenuManager::SelectWave(int wave) {
    rt::log::Info("Selected Wave {}", wave);
    OpenMenu(loadingMenu.Get());
    QX_API::SetWave(wave);
    // The store caps the choice at the next unlocked wave; the scene loaded is the
    // wave that will be played.
    LoadWave(std::min(QX_API::GetNextWave(), wave));
}
