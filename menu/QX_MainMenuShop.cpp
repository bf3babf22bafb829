// The garage's second half: the weapon shop rows of the shown vehicle and the wave
// list, and starting a wave (the next unlocked one, or one picked from the list).
#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "game/presentation/QX_UIInfo.h"
#include "game/session/QX_API.h"
#include "game/session/QX_PlayerManager.h"
#include "game/session/QX_Waves.h"
#include "game/weapons/QX_Weapons.h"
#include "menu/QX_MainMenuManager.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/runtime/ui/Button.h"
#include "platform/runtime/ui/Graphic.h"
#include "platform/runtime/ui/Image.h"
#include "platform/runtime/ui/Slider.h"
#include "platform/runtime/ui/Text.h"

namespace {
// The table's length as a signed int, so it mixes with the signed wave indices in the clamp and
// the row arithmetic below.
int WaveCount() { return int(QX_Waves::Instance()->wave.size()); }
}  // namespace

// Looked up at each call rather than kept, because playerVehicle changes with the vehicle shown.
// The result can be null, which AssignButtons and CheckButtons test for.
QX_Weapons* QX_MainMenuManager::Loadout() const { return playerVehicle->GetComponent<QX_Weapons>(); }

// Ties row i to weapon i of the shown vehicle. Every row is hidden first, so that rows of a
// vehicle with more weapons do not stay behind: with 5 rows and 2 weapons only rows 0 and 1 come
// back.
void QX_MainMenuManager::AssignButtons() {
    for (const WeaponButton& row : weaponButtons) row.content->SetActive(false);
    if (QX_Weapons* loadout = Loadout()) {
        const size_t n = loadout->weapons.size();
        // There must be a row for each weapon. at() throws here if rows run out, which lets the
        // next loop index without a check.
        for (size_t i = 0; i < n; ++i) weaponButtons.at(i).content->SetActive(true);
        for (size_t i = 0; i < n; ++i) {
            const WeaponButton& row = weaponButtons[i];
            // A row under a hidden parent keeps the handlers it had.
            if (!row.content->activeInHierarchy()) continue;
            const std::string w = loadout->weapons[i].weaponName;
            // Without the clearing, each call would stack another handler, and one click would
            // also act for the weapon this row stood for earlier.
            row.buyButton->onClick.RemoveAllListeners();
            row.repairButton->onClick.RemoveAllListeners();
            row.detachButton->onClick.RemoveAllListeners();
            // The name is captured by value, since the local is gone when the click comes. The
            // handler then looks the weapon up in the loadout of the vehicle shown at that moment.
            row.buyButton->onClick.AddListener([this, w](const rt::Value&) { BuyWeapon(w); });
            row.repairButton->onClick.AddListener([this, w](const rt::Value&) { RepairWeapon(w); });
            row.detachButton->onClick.AddListener([this, w](const rt::Value&) { DetachWeapon(w); });
        }
    }
    rt::Text* label = nextWaveButton->GetComponentInChildren<rt::Text>(true);
    // Waves count from 0 in code and from 1 on screen: a next wave of 0 reads "Wave 1".
    if (label) label->text = fmt::format("Play\nWave {}", QX_API::GetNextWave() + 1);
}

// Redraws the rows from the store and the loadout, so it runs after each buy, repair or detach. A
// vehicle without a loadout still gets the wave list, which is built on the first call only.
void QX_MainMenuManager::CheckButtons() {
    if (QX_Weapons* loadout = Loadout()) CheckWeaponRows(*loadout);
    if (!waveListBuilt) BuildWaveList();
}

void QX_MainMenuManager::CheckWeaponRows(QX_Weapons& loadout) {
    constexpr rt::Color red{1, 0, 0, 1};
    for (size_t i = 0; i < loadout.weapons.size(); ++i) {
        const QX_WeaponData& w = loadout.weapons[i];
        WeaponButton& r = weaponButtons.at(i);
        // Ownership is the mere presence of the key; its value is not read.
        const bool owned = rt::Prefs::HasKey(engine(), loadout.KeyOf(w));
        r.buyButton->gameObject().SetActive(!owned);
        const auto facts = std::find_if(weaponFacts.begin(), weaponFacts.end(),
                                        [&](const WeaponFacts& f) { return f.weaponName == w.weaponName; });
        // Null when the weapon has no entry in weaponFacts. The title then falls back to
        // weaponName, the reach is left out and the icon is hidden.
        const WeaponFacts* shown = facts == weaponFacts.end() ? nullptr : &*facts;
        r.name->text = shown && !shown->title.empty() ? shown->title : w.weaponName;
        if (r.info) {
            const std::string when = w.damageOnMove ? "on the move" : "even parked";
            r.info->text = shown && !shown->reach.empty()
                               ? fmt::format("{} dmg \u00b7 {} \u00b7 {}", int(std::lround(w.damage)), shown->reach, when)
                               : fmt::format("{} dmg \u00b7 {}", int(std::lround(w.damage)), when);
        }
        if (r.icon && shown) r.icon->picture = shown->picture;
        if (r.icon) r.icon->gameObject().SetActive(shown && !shown->picture.empty());
        r.price->text = fmt::format("BUY {}", w.weaponPrice);
        r.hp->SetMaxValue(w.weaponMaxHP);
        // The bar shows what is left, not the wear: a maximum of 100 with 30 worn gives 70.
        r.hp->SetValue(w.weaponMaxHP - w.weaponDamaged);
        rt::Graphic& bar = *r.hp->targetGraphic;
        const rt::Color c = r.orgColor;
        // An orgColor of all zeros means not taken yet. It has to be read before the tint below
        // overwrites the bar; taken later, an already reddened colour would pass for the original.
        if (c.r * c.r + c.g * c.g + c.b * c.b + c.a * c.a < 1e-10f) r.orgColor = bar.color;
        // The share left blends from red at 0 to the original colour at 1. With 25 of 100 left and
        // an original of (0, 1, 0, 1), t is 0.25 and the bar becomes (0.75, 0.25, 0, 1).
        const float t = std::clamp(r.hp->value() / r.hp->maxValue(), 0.f, 1.f);
        const rt::Color& o = r.orgColor;
        bar.color = {red.r + (o.r - red.r) * t, red.g + (o.g - red.g) * t, red.b + (o.b - red.b) * t,
                     red.a + (o.a - red.a) * t};
        r.repairButton->gameObject().SetActive(w.RepairOffered());
        r.detachButton->gameObject().SetActive(owned);
        // The amount Repair takes: the price times the share worn, rounded down.
        r.repairPrice->text = fmt::format("REPAIR {}", w.RepairCost());
    }
    loadout.CheckWeapons();
}

void QX_MainMenuManager::BuildWaveList() {
    // Set before the work, so that a build cut short by an exception is not repeated on top of the
    // copies already made.
    waveListBuilt = true;
    WaveButton& t = waveButton;
    const int n = WaveCount();
    // Rows as the garage sets them; a table longer than the rows hold gets longer rows
    // rather than waves without a row.
    const int lines = std::max(1, int(t.lines.size()));
    // The division rounds up: 20 waves on 3 lines need (20 + 2) / 3 = 7 a line, which overrides a
    // wavesPerLine of 5 and fills the lines with 7, 7 and 6.
    const int perLine = std::max({1, t.wavesPerLine, (n + lines - 1) / lines});
    size_t row = 0;
    for (int i = 0; i < n; ++i) {
        const int next = QX_API::GetNextWave();
        // The template itself is filled in before each copy, so the copy carries the text and lock
        // state. With a next wave of 2, waves 0 to 2 are selectable and 3 onwards locked, as of
        // the time of building.
        t.name->text = "Wave " + std::to_string(i + 1);
        t.locked->SetActive(next < i);
        t.selectButton->gameObject().SetActive(i <= next);
        rt::Transform& at = t.content->transform();
        rt::GameObject* copy =
            Instantiate(*t.content, at.position(), at.rotation(), &t.lines.at(row)->transform());
        copy->name = "Wave " + std::to_string(i + 1);  // a path of its own for scripts
        if (rt::Button* button = copy->GetComponentInChildren<rt::Button>(true))
            button->onClick.AddListener([this, i](const rt::Value&) { SelectWave(i); });
        // After the last wave this may step past the last line, but no copy reads it any more.
        if ((i + 1) % perLine == 0) ++row;
    }
    // The template stands for no wave. It is hidden last, so that no copy is taken from a
    // switched-off object.
    t.content->SetActive(false);
}

void QX_MainMenuManager::BuyWeapon(std::string weaponName) {
    QX_Weapons& loadout = *rt::Ref<QX_Weapons>(Loadout());
    // Must match what KeyOf gives for the weapon, since CheckWeaponRows tests that key; otherwise
    // a bought weapon would still be offered for sale.
    const std::string key = playerVehicle->gameObject().name + "_" + weaponName;
    if (rt::Prefs::HasKey(engine(), key)) return;
    const int balance = QX_API::GetCurrency();
    for (const QX_WeaponData& w : loadout.weapons) {
        if (w.weaponName != weaponName) continue;
        // An exact balance is enough: 500 coins buy a weapon priced 500. With 300, the message
        // below asks for 200 more.
        if (balance >= w.weaponPrice) {
            // The coins and the ownership go to the store together or not at all.
            rt::PrefsTransaction purchase(rt::Prefs::Store(engine()));
            QX_API::ConsumeCurrency(w.weaponPrice);
            rt::Prefs::SetInt(engine(), key, 1);
            if (!purchase.Commit()) {
                rt::log::Error("The purchase of {} for {} coins could not be stored; coins and ownership are as before",
                               key, w.weaponPrice);
                QX_UIInfo::ShowNotSaved(engine(), "PurchaseNotSaved");
            }
        } else if (QX_UIInfo* info = QX_UIInfo::Instance(engine())) {
            info->Show("Purchase Failed", fmt::format("You have to earn {} more coins to buy this weapon!",
                                                      w.weaponPrice - QX_API::GetCurrency()));
        }
    }
    CheckButtons();
}

void QX_MainMenuManager::RepairWeapon(std::string weaponName) {
    QX_Weapons& loadout = *rt::Ref<QX_Weapons>(Loadout());
    for (QX_WeaponData& w : loadout.weapons) {
        if (w.weaponName != weaponName) continue;
        // Taken before Repair, whose success changes the wear the cost is derived from; the log
        // needs the amount that was asked.
        const int cost = w.RepairCost();
        // Repair refuses what the coins do not cover; past that, a false is a
        // commit that failed.
        if (cost <= QX_API::GetCurrency() && !w.Repair(engine())) {
            rt::log::Error("The repair of {} for {} coins could not be stored; coins and wear are as before",
                           loadout.KeyOf(w), cost);
            QX_UIInfo::ShowNotSaved(engine(), "RepairNotSaved");
        }
    }
    CheckButtons();
}

void QX_MainMenuManager::DetachWeapon(std::string weaponName) {
    rt::Ref<QX_Weapons>(Loadout())->DetachWeapon(weaponName);
    CheckButtons();
}

// The caller opens the loading panel first. The operation is kept in async, and at() throws for an
// index outside the wave table.
void QX_MainMenuManager::LoadWave(int wave) {
    async = engine().scenes().LoadSceneAsync(QX_Waves::Instance()->wave.at(size_t(wave)).sceneName);
}

void QX_MainMenuManager::OpenNextWave() {
    OpenMenu(loadingMenu.Get());
    // Once the last wave is passed, it is played again: with 10 waves, a next wave of 10 becomes
    // 9.
    const int w = std::clamp(QX_API::GetNextWave(), 0, WaveCount() - 1);
    QX_API::SetWave(w);
    LoadWave(w);
}

// Picking index 5 while the next wave is 2 loads index 2.
void QX_MainMenuManager::SelectWave(int wave) {
    rt::log::Info("Selected Wave {}", wave);
    OpenMenu(loadingMenu.Get());
    QX_API::SetWave(wave);
    // The store caps the choice at the next unlocked wave; the scene loaded is the
    // wave that will be played.
    LoadWave(std::min(QX_API::GetNextWave(), wave));
}
