/*
 * Runs the garage menu: browsing, buying and choosing vehicles, opening panels, and starting the
 * next wave. Awake settles which vehicle to show, Start builds one preview copy per table entry,
 * and from then on SpawnPlayer is the common refresh after browsing or buying. The browsed index
 * lives only in memory, while ownership and the vehicle to drive live in the preferences store.
 * The two can differ, so a locked vehicle may be on show while the stored choice stays as it was.
 */
#include "menu/QX_MainMenuManager.h"

#include "platform/runtime/core/SingleInstance.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <fmt/format.h>

#include "game/presentation/QX_UIInfo.h"
#include "game/session/QX_API.h"
#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_PlayerManager.h"
#include "game/session/QX_PlayerVehicles.h"
#include "game/session/QX_Settings.h"
#include "game/session/QX_Waves.h"
#include "platform/runtime/audio/AudioListener.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/input/InputSystem.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/runtime/ui/Button.h"
#include "platform/runtime/ui/Image.h"
#include "platform/runtime/ui/Slider.h"
#include "platform/runtime/ui/Text.h"
#include "platform/runtime/ui/UiSystem.h"
#include "platform/vehicle/VehicleController.h"


RT_REFLECT(WeaponButton) {
    t.Field("content", &WeaponButton::content);
    t.Field("buyButton", &WeaponButton::buyButton);
    t.Field("repairButton", &WeaponButton::repairButton);
    t.Field("detachButton", &WeaponButton::detachButton);
    t.Field("price", &WeaponButton::price);
    t.Field("repairPrice", &WeaponButton::repairPrice);
    t.Field("name", &WeaponButton::name);
    t.Field("info", &WeaponButton::info);
    t.Field("icon", &WeaponButton::icon);
    t.Field("hp", &WeaponButton::hp);
}

RT_REFLECT(WeaponFacts) {
    t.Field("weaponName", &WeaponFacts::weaponName);
    t.Field("title", &WeaponFacts::title);
    t.Field("reach", &WeaponFacts::reach);
    t.Field("picture", &WeaponFacts::picture);
}

RT_REFLECT(WaveButton) {
    t.Field("content", &WaveButton::content);
    t.Field("selectButton", &WaveButton::selectButton);
    t.Field("locked", &WaveButton::locked);
    t.Field("star1", &WaveButton::star1);
    t.Field("star2", &WaveButton::star2);
    t.Field("star3", &WaveButton::star3);
    t.Field("name", &WaveButton::name);
    t.Field("lines", &WaveButton::lines);
    t.Field("wavesPerLine", &WaveButton::wavesPerLine);
}

// The campaign and the autopilot press the play control by the method name "OpenNextWave", so a
// rename here has to be matched in menu/Install.cpp.
RT_REFLECT(QX_MainMenuManager) {
    t.Field("selectedPlayerVehicleIndex", &QX_MainMenuManager::selectedPlayerVehicleIndex);
    t.Field("hpSlider", &QX_MainMenuManager::hpSlider);
    t.Field("armorSlider", &QX_MainMenuManager::armorSlider);
    t.Field("attackSlider", &QX_MainMenuManager::attackSlider);
    t.Field("vehicleName", &QX_MainMenuManager::vehicleName);
    t.Field("vehicleLine", &QX_MainMenuManager::vehicleLine);
    t.Field("hpValue", &QX_MainMenuManager::hpValue);
    t.Field("armorValue", &QX_MainMenuManager::armorValue);
    t.Field("attackValue", &QX_MainMenuManager::attackValue);
    t.Field("vehicleSelectMenu", &QX_MainMenuManager::vehicleSelectMenu);
    t.Field("sceneSelectMenu", &QX_MainMenuManager::sceneSelectMenu);
    t.Field("creditsMenu", &QX_MainMenuManager::creditsMenu);
    t.Field("optionsMenu", &QX_MainMenuManager::optionsMenu);
    t.Field("loadingMenu", &QX_MainMenuManager::loadingMenu);
    t.Field("weaponShopMenu", &QX_MainMenuManager::weaponShopMenu);
    t.Field("currencyText", &QX_MainMenuManager::currencyText);
    t.Field("buyVehicleButton", &QX_MainMenuManager::buyVehicleButton);
    t.Field("selectWaveButton", &QX_MainMenuManager::selectWaveButton);
    t.Field("nextWaveButton", &QX_MainMenuManager::nextWaveButton);
    t.Field("weaponButtons", &QX_MainMenuManager::weaponButtons);
    t.Field("weaponFacts", &QX_MainMenuManager::weaponFacts);
    t.Field("waveButton", &QX_MainMenuManager::waveButton);
    t.Field("loadingBar", &QX_MainMenuManager::loadingBar);
    t.Field("spawnPoint", &QX_MainMenuManager::spawnPoint);
    t.Method("SpawnPlayer", &QX_MainMenuManager::SpawnPlayer);
    t.Method("BuyVehicle", &QX_MainMenuManager::BuyVehicle);
    t.Method("SelectPrevious", &QX_MainMenuManager::SelectPrevious);
    t.Method("SelectNext", &QX_MainMenuManager::SelectNext);
    t.Method("SelectVehicle", &QX_MainMenuManager::SelectVehicle);
    t.Method("OpenMenu", &QX_MainMenuManager::OpenMenu);
    t.Method("DeleteAll", &QX_MainMenuManager::DeleteAll);
    t.Method("AddCoins", &QX_MainMenuManager::AddCoins);
    t.Method("UnlockAllLevels", &QX_MainMenuManager::UnlockAllLevels);
    t.Method("Quit", &QX_MainMenuManager::Quit);
    t.Method("AssignButtons", &QX_MainMenuManager::AssignButtons);
    t.Method("CheckButtons", &QX_MainMenuManager::CheckButtons);
    t.Method("BuyWeapon", &QX_MainMenuManager::BuyWeapon);
    t.Method("RepairWeapon", &QX_MainMenuManager::RepairWeapon);
    t.Method("DetachWeapon", &QX_MainMenuManager::DetachWeapon);
    t.Method("OpenNextWave", &QX_MainMenuManager::OpenNextWave);
    t.Method("SelectWave", &QX_MainMenuManager::SelectWave);
}

namespace {
// menu/CampaignShop.cpp repeats this key; both must stay the same, or the campaign shops for a
// different vehicle than the one chosen here.
constexpr const char* kSelectedVehicle = "SelectedPlayerVehicleIndex";

std::vector<QX_PlayerVehicles::SelectablePlayerVehicles>& VehicleTable() {
    return QX_PlayerVehicles::Instance()->playerVehicles;
}

// The text label among a button's children, or null.
rt::Text* LabelOf(rt::Button& button) { return button.GetComponentInChildren<rt::Text>(true); }

// Loading the active scene again runs Awake and Start afresh, so the garage is rebuilt from what
// the store now holds.
void ReloadActiveScene(rt::Engine& engine) {
    rt::SceneManager& scenes = engine.scenes();
    scenes.LoadScene(scenes.GetActiveScene().buildIndex());
}
}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Vehicles and panels
// ---------------------------------------------------------------------------

QX_MainMenuManager* QX_MainMenuManager::Instance(rt::Engine& engine) { return rt::CachedInstance<QX_MainMenuManager>(engine); }

// Ownership hangs on the vehicle object's name, not its place in the table: an object named
// "Truck" uses "TruckOwned". Reordering the table keeps purchases, renaming an object loses them,
// and two objects of one name would share them. An index outside the table throws.
std::string QX_MainMenuManager::VehicleOwnedKey(int index) {
    return VehicleTable().at(size_t(index)).vehicle->gameObject().name + "Owned";
}

// Sets time scale, audio pause and volume whatever they were before, then settles the index. The
// copies don't exist yet, so showing the vehicle waits for Start.
void QX_MainMenuManager::Awake() {
    engine().time().SetScale(QX_Settings::Instance()->timeScale);
    rt::AudioListener::SetPause(engine(), false);
    rt::AudioListener::SetVolume(engine(), rt::Prefs::GetFloat(engine(), "MasterVolume", 1));
    selectedPlayerVehicleIndex = rt::Prefs::GetInt(engine(), kSelectedVehicle, 0);
    // A stored index from a longer table (or edited by hand) shows the first vehicle.
    if (selectedPlayerVehicleIndex < 0 || size_t(selectedPlayerVehicleIndex) >= VehicleTable().size())
        selectedPlayerVehicleIndex = 0;
}

// The order matters: SpawnPlayer indexes the list that CreateVehicles fills, and the started flag
// is raised only once a vehicle is on show. The campaign and autopilot hooks leave a garage alone
// until it has started.
void QX_MainMenuManager::Start() {
    CreateVehicles();
    SpawnPlayer();
    started = true;
    // Come back from the ending's wave-list control: the list is open.
    if (QX_GamePlayManager::TakeWaveListRequest(engine())) OpenMenu(sceneSelectMenu.Get());
}

void QX_MainMenuManager::CreateVehicles() {
    const rt::Transform& at = spawnPoint->transform();
    // Copies are appended in table order, so one index addresses both the table entry and its
    // copy.
    for (auto& entry : VehicleTable()) {
        rt::VehicleController* original = entry.vehicle->GetComponent<rt::VehicleController>();
        rt::VehicleController* copy =
            rt::VehicleController::Spawn(*original, at.position(), at.rotation(), true, false, false);
        // Each copy starts hidden; SpawnPlayer switches on the one to show.
        copy->gameObject().SetActive(false);
        copy->SetLowBeamHeadlights(true);
        instantiatedPlayerVehicles.emplace_back(&copy->gameObject());
    }
}

// Brings the whole garage in line with the selected index: buttons, visible copy, active vehicle,
// figures and weapon shop. It does not store the selection, so browsing alone never changes which
// vehicle is driven.
void QX_MainMenuManager::SpawnPlayer() {
    const auto& entry = VehicleTable().at(size_t(selectedPlayerVehicleIndex));
    const std::string key = VehicleOwnedKey(selectedPlayerVehicleIndex);
    // A free or already unlocked vehicle is written down as owned when it is first shown, so that
    // the checks here and in SelectVehicle need only the stored key.
    if (entry.price < 1 || entry.unlocked) rt::Prefs::SetInt(engine(), key, 1);

    rt::Text* label = LabelOf(*buyVehicleButton);
    // The wave list opens whichever vehicle is shown (a wave is played with the
    // selected one, which is always owned), so the player is never left with a
    // control that does nothing.
    selectWaveButton->interactable = true;
    // Exactly one of the buy and play controls is left active. NextWaveKeyOverAVehicleToBuy
    // depends on this to tell whether the vehicle on show is still to be bought.
    if (rt::Prefs::GetInt(engine(), key, 0) == 1) {
        if (label) label->text.clear();
        buyVehicleButton->gameObject().SetActive(false);
        nextWaveButton->gameObject().SetActive(true);
    } else {
        buyVehicleButton->gameObject().SetActive(true);
        nextWaveButton->gameObject().SetActive(false);
        if (label) label->text = fmt::format("BUY FOR\n{}", entry.price);
    }

    // Every copy is hidden first, including the one about to be shown, so a refresh after a
    // purchase switches the same copy off and on again.
    for (const auto& copy : instantiatedPlayerVehicles) copy->SetActive(false);
    rt::GameObject& shown = *instantiatedPlayerVehicles.at(size_t(selectedPlayerVehicleIndex));
    shown.SetActive(true);
    // Has to be set before the facts and sliders below, which read their figures from it.
    playerVehicle = shown.GetComponent<QX_PlayerManager>();
    rt::VehicleController::SetActivePlayerVehicle(shown.GetComponent<rt::VehicleController>());
    ShowVehicleFacts(rt::Prefs::GetInt(engine(), key, 0) == 1);

    AssignButtons();
    StartRoutine(CheckSliders());
    CheckButtons();
}

// Buys the vehicle on show but does not make it the driven one; that takes a SelectVehicle call
// afterwards, as the campaign shop does.
void QX_MainMenuManager::BuyVehicle() {
    const auto& entry = VehicleTable().at(size_t(selectedPlayerVehicleIndex));
    const int balance = QX_API::GetCurrency();
    if (balance >= entry.price) {
        {
            // The coins and the ownership go to the store together or not at all.
            rt::PrefsTransaction purchase(rt::Prefs::Store(engine()));
            QX_API::ConsumeCurrency(entry.price);
            rt::Prefs::SetInt(engine(), VehicleOwnedKey(selectedPlayerVehicleIndex), 1);
            if (!purchase.Commit()) {
                rt::log::Error("The purchase of {} for {} coins could not be stored; coins and ownership are as before",
                               VehicleOwnedKey(selectedPlayerVehicleIndex), entry.price);
                QX_UIInfo::ShowNotSaved(engine(), "PurchaseNotSaved");
                // Leaves without a refresh: the vehicle is still not owned, so the buy control
                // stays as it is.
                return;
            }
        }
        if (QX_UIInfo* info = QX_UIInfo::Instance(engine()))
            info->Show("New Vehicle Purchased", "You have purchased this vehicle!");
        // Reads ownership back from the store, which swaps the buy control for the play control.
        SpawnPlayer();
    } else if (QX_UIInfo* info = QX_UIInfo::Instance(engine())) {
        // With a price of 500 and a balance of 420 the message asks for 80 more coins.
        info->Show("Not Enough Coins", fmt::format("You have to earn {} more coins to buy this vehicle!",
                                                   entry.price - QX_API::GetCurrency()));
    }
}

void QX_MainMenuManager::SelectPrevious() {
    const int count = int(VehicleTable().size());
    // Wraps round at the start: with five vehicles, index 0 goes to 4.
    selectedPlayerVehicleIndex = selectedPlayerVehicleIndex <= 0 ? count - 1 : selectedPlayerVehicleIndex - 1;
    SpawnPlayer();
}

// Wraps from the last vehicle to the first. The campaign shop relies on this to reach a given
// vehicle by stepping forward, at most once per table entry.
void QX_MainMenuManager::SelectNext() {
    const int count = int(VehicleTable().size());
    selectedPlayerVehicleIndex = selectedPlayerVehicleIndex < count - 1 ? selectedPlayerVehicleIndex + 1 : 0;
    SpawnPlayer();
}

void QX_MainMenuManager::SelectVehicle() {
    // A vehicle still to buy cannot be taken into a wave: the selection stays on
    // the last owned one, and the player is told why.
    if (rt::Prefs::GetInt(engine(), VehicleOwnedKey(selectedPlayerVehicleIndex), 0) != 1) {
        if (QX_UIInfo* info = QX_UIInfo::Instance(engine()))
            info->Show("Vehicle Locked", "Buy this vehicle first! Until then you drive your selected one.");
        return;
    }
    // Browsing becomes a choice here: the stored index is the vehicle shown first the next time
    // the garage opens.
    rt::Prefs::SetInt(engine(), kSelectedVehicle, selectedPlayerVehicleIndex);
}

// Fills in name, description and the three figures. An owned vehicle gets plain numbers; one still
// to buy also gets its difference from the driven vehicle, green for more and red for less.
void QX_MainMenuManager::ShowVehicleFacts(bool owned) {
    const auto& entry = VehicleTable().at(size_t(selectedPlayerVehicleIndex));
    if (vehicleName) vehicleName->text = entry.displayName;
    if (vehicleLine) vehicleLine->text = entry.description;

    // A vehicle to buy is compared with the one the player drives now.
    const int driven = rt::Prefs::GetInt(engine(), kSelectedVehicle, 0);
    // Stays null, and the figures plain, when the vehicle is owned, when the stored index has no
    // copy, or when the driven vehicle is itself the one on show.
    const QX_PlayerManager* current = nullptr;
    if (!owned && driven >= 0 && size_t(driven) < instantiatedPlayerVehicles.size() &&
        driven != selectedPlayerVehicleIndex)
        current = instantiatedPlayerVehicles[size_t(driven)]->GetComponent<QX_PlayerManager>();
    const rt::Color kSame{0.93f, 0.94f, 0.96f, 1}, kMore{0.45f, 0.9f, 0.45f, 1}, kLess{1, 0.45f, 0.4f, 1};
    for (auto [text, stat, was] : {std::tuple{hpValue.Get(), playerVehicle->hp, current ? current->hp : 0.f},
                                   std::tuple{armorValue.Get(), playerVehicle->armor, current ? current->armor : 0.f},
                                   std::tuple{attackValue.Get(), playerVehicle->damage, current ? current->damage : 0.f}}) {
        if (!text) continue;
        // Both figures are rounded before they are subtracted, so the difference agrees with the
        // numbers the player sees: 80.4 against 74.6 shows "80 +5", not a change of 6. Stats that
        // round to the same number count as equal.
        const int value = int(std::lround(stat));
        const int change = current ? value - int(std::lround(was)) : 0;
        text->text = change == 0 ? std::to_string(value) : fmt::format("{} {:+}", value, change);
        text->color = change > 0 ? kMore : change < 0 ? kLess : kSame;
    }
}

// Eases the three bars towards the shown vehicle's stats over five seconds of game time. The stats
// are read again each frame, so a routine still running when the player browses on heads for the
// new vehicle's values.
rt::Routine QX_MainMenuManager::CheckSliders() {
    float seconds = 0;
    while (seconds < 5) {
        const float dt = engine().time().delta();
        seconds += dt;
        // The share of the remaining gap closed this frame: a twentieth at 60 frames per second,
        // which leaves about 5% after one second. The clamp keeps a frame longer than a third of a
        // second from overshooting.
        const float step = std::clamp(dt * 3, 0.f, 1.f);
        for (auto [slider, stat] : {std::pair{hpSlider.Get(), playerVehicle->hp},
                                    std::pair{armorSlider.Get(), playerVehicle->armor},
                                    std::pair{attackSlider.Get(), playerVehicle->damage}}) {
            // A stat of 75 fills three quarters of the bar; 100 and above fill it completely.
            const float target = std::clamp(stat / 100, 0.f, 1.f);
            slider->SetValue(slider->value() + (target - slider->value()) * step);
        }
        co_await rt::NextFrame();
    }
}

// Works as a toggle: called for a panel that is already open, it closes that panel and touches
// nothing else. Otherwise the other listed panels are closed first, so that one replaces another.
// A null panel throws.
void QX_MainMenuManager::OpenMenu(rt::GameObject* activeMenu) {
    if (!activeMenu) throw rt::MissingReference("OpenMenu needs a panel");
    if (activeMenu->activeInHierarchy()) {
        activeMenu->SetActive(false);
        return;
    }
    // The requested panel may be in this list as well; it is switched on at the end, after the
    // others are off.
    for (const auto& panel : {sceneSelectMenu, creditsMenu, optionsMenu, loadingMenu}) panel->SetActive(false);
    // The weapon shop too, so that it never stays open under another panel.
    if (weaponShopMenu && weaponShopMenu.Get() != activeMenu) weaponShopMenu->SetActive(false);
    // A toast still showing (a purchase just made) would sit over the panel's title
    // and its close control: the panel is what the player asked for. The loading
    // splash keeps it, for a "Vehicle Locked" said as the wave starts loading.
    if (QX_UIInfo* info = QX_UIInfo::Instance(engine()); info && activeMenu != loadingMenu.Get()) info->Dismiss();
    activeMenu->SetActive(true);
}

void QX_MainMenuManager::DeleteAll() {
    // The preview copies store their weapons' wear when they are hidden: hidden
    // first, they cannot write it back into the erased store as the scene ends.
    for (const auto& copy : instantiatedPlayerVehicles)
        if (copy) copy->SetActive(false);
    // Clears the whole store, not only purchases: the chosen vehicle and the master volume fall
    // back to their defaults too.
    rt::Prefs::DeleteAll(engine());
    ReloadActiveScene(engine());
}

void QX_MainMenuManager::AddCoins(int amount) { QX_API::AddCurrency(amount); }

// Marks the waves as cleared one by one from index 0 up, then reloads so that the garage is built
// from the new progress.
void QX_MainMenuManager::UnlockAllLevels() {
    const int count = int(QX_Waves::Instance()->wave.size());
    for (int i = 0; i < count; ++i) QX_API::ClearedWave(i);
    ReloadActiveScene(engine());
}

void QX_MainMenuManager::Quit() { engine().Quit(); }

void QX_MainMenuManager::Update() {
    // Read afresh each frame, so code that earns or spends coins has no need to update the
    // display.
    currencyText->text = std::to_string(QX_API::GetCurrency());
    // The load handle is empty until a wave starts loading; from then on the bar follows its
    // progress until it is done.
    if (async && !async->IsDone()) loadingBar->SetValue(async->Progress());
    NextWaveKeyOverAVehicleToBuy();
}

// While a vehicle still to buy is on show the play control is hidden, and with it
// its N / right-stick shortcut. The player still means to play the next wave: with
// the vehicle they drive, as WAVES does, saying so. The buy control in its place
// stands for it to the interface, so that the key does nothing behind a popup.
void QX_MainMenuManager::NextWaveKeyOverAVehicleToBuy() {
    rt::Button* play = nextWaveButton.Get();
    rt::Button* buy = buyVehicleButton.Get();
    // With the play control active, the key is left to that control's own shortcut, so one press
    // doesn't act twice.
    if (!play || !buy || play->isActiveAndEnabled() || !buy->isActiveAndEnabled()) return;
    rt::InputSystem* keys = engine().GetSystem<rt::InputSystem>();
    if (!keys || !keys->GetButtonDown("NextWave")) return;
    // Asked only on the frame the key goes down. A refusal from the interface drops the press;
    // without an interface system the press goes through.
    if (rt::UiSystem* ui = engine().GetSystem<rt::UiSystem>(); ui && !ui->TakeShortcut(*buy, "NextWave")) return;
    // For a vehicle that isn't owned this stores nothing and only shows the "Vehicle Locked"
    // message, so the wave opened next is played with the earlier choice.
    SelectVehicle();
    OpenNextWave();
}
