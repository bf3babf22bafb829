#include "menu/CampaignShop.h"

#include <algorithm>
#include <fmt/format.h>
#include <optional>

#include "game/session/QX_API.h"
#include "game/session/QX_PlayerManager.h"
#include "game/session/QX_PlayerVehicles.h"
#include "game/weapons/QX_Weapons.h"
#include "menu/QX_MainMenuManager.h"
#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/services/PrefsStore.h"

namespace menu {
namespace {

constexpr const char* kSelectedVehicle = "SelectedPlayerVehicleIndex";

const std::vector<QX_PlayerVehicles::SelectablePlayerVehicles>& Vehicles() {
    return QX_PlayerVehicles::Instance()->playerVehicles;
}

bool VehicleOwned(rt::Engine& engine, int index) {
    const auto& entry = Vehicles().at(size_t(index));
    return entry.price < 1 || entry.unlocked ||
           rt::Prefs::GetInt(engine, QX_MainMenuManager::VehicleOwnedKey(index), 0) == 1;
}

QX_Weapons* Loadout(QX_MainMenuManager& garage) {
    return garage.playerVehicle ? garage.playerVehicle->GetComponent<QX_Weapons>() : nullptr;
}

// Browses the garage to the vehicle at `index`, as the arrows would.
void ShowVehicle(QX_MainMenuManager& garage, int index) {
    for (size_t turns = 0; garage.selectedPlayerVehicleIndex != index && turns < Vehicles().size(); ++turns)
        garage.SelectNext();
}

// Repairs the most worn of the weapons that the shop offers to repair and the
// coins cover; nothing when there is none.
std::optional<std::string> RepairOne(QX_MainMenuManager& garage) {
    QX_Weapons* loadout = Loadout(garage);
    if (!loadout) return std::nullopt;
    const QX_WeaponData* worst = nullptr;
    for (const QX_WeaponData& w : loadout->weapons) {
        if (!rt::Prefs::HasKey(garage.engine(), loadout->KeyOf(w)) || !w.RepairOffered() ||
            w.RepairCost() > QX_API::GetCurrency())
            continue;
        if (!worst || w.weaponDamaged / w.weaponMaxHP > worst->weaponDamaged / worst->weaponMaxHP) worst = &w;
    }
    if (!worst) return std::nullopt;
    const std::string name = worst->weaponName;
    const int cost = worst->RepairCost();
    const int before = QX_API::GetCurrency();
    garage.RepairWeapon(name);
    if (cost > 0 && QX_API::GetCurrency() == before) return std::nullopt;  // the repair was not stored
    return fmt::format("repaired {} on {} for {} coins", name, garage.playerVehicle->gameObject().name, cost);
}

// Buys the cheapest affordable upgrade; nothing when none is affordable.
std::optional<std::string> BuyOne(QX_MainMenuManager& garage) {
    const int coins = QX_API::GetCurrency();
    const int driven = garage.selectedPlayerVehicleIndex;
    std::optional<int> price;
    std::string weapon, weaponKey;
    int vehicle = -1;
    if (QX_Weapons* loadout = Loadout(garage))
        for (const QX_WeaponData& w : loadout->weapons)
            if (!rt::Prefs::HasKey(garage.engine(), loadout->KeyOf(w)) && w.weaponPrice <= coins &&
                (!price || w.weaponPrice < *price)) {
                price = w.weaponPrice;
                weapon = w.weaponName;
                weaponKey = loadout->KeyOf(w);
            }
    for (int i = 0; i < int(Vehicles().size()); ++i) {
        const int p = Vehicles()[size_t(i)].price;
        if (!VehicleOwned(garage.engine(), i) && p > Vehicles().at(size_t(driven)).price && p <= coins && (!price || p < *price)) {
            price = p;
            weapon.clear();
            vehicle = i;
        }
    }
    if (!price) return std::nullopt;
    if (vehicle < 0) {
        garage.BuyWeapon(weapon);
        if (*price > 0 && QX_API::GetCurrency() == coins) return std::nullopt;  // the purchase was not stored
        if (!rt::Prefs::HasKey(garage.engine(), weaponKey)) return std::nullopt;  // nor did it give the weapon
        return fmt::format("bought {} on {} for {} coins", weapon, garage.playerVehicle->gameObject().name, *price);
    }
    ShowVehicle(garage, vehicle);
    garage.BuyVehicle();
    if (!VehicleOwned(garage.engine(), vehicle)) {
        // The purchase did not go through: back to the vehicle driven, whose play
        // control the garage offers.
        ShowVehicle(garage, driven);
        return std::nullopt;
    }
    garage.SelectVehicle();
    return fmt::format("bought and drives {} for {} coins", garage.playerVehicle->gameObject().name, *price);
}

// The vehicle to drive: the stored choice when it is owned, else the first owned
// one (a store edited by hand, or the choice of a vehicle since sold back).
int DrivenVehicle(rt::Engine& engine) {
    const int stored = std::clamp(rt::Prefs::GetInt(engine, kSelectedVehicle, 0), 0, int(Vehicles().size()) - 1);
    if (VehicleOwned(engine, stored)) return stored;
    for (int i = 0; i < int(Vehicles().size()); ++i)
        if (VehicleOwned(engine, i)) return i;
    return stored;
}

}  // namespace

std::vector<std::string> ShopForCampaign(QX_MainMenuManager& garage) {
    std::vector<std::string> done;
    // A garage that has not started has no vehicles to browse yet.
    if (garage.instantiatedPlayerVehicles.size() != Vehicles().size() || Vehicles().empty()) return done;
    // The garage may show another vehicle than the one driven: shop for that one.
    const int driven = DrivenVehicle(garage.engine());
    ShowVehicle(garage, driven);
    if (rt::Prefs::GetInt(garage.engine(), kSelectedVehicle, 0) != driven) {
        garage.SelectVehicle();
        done.push_back(
            fmt::format("drives {}, the stored choice is not owned", garage.playerVehicle->gameObject().name));
    }
    // Every step spends coins, so the loop ends; the bound is a guard only.
    for (int step = 0; step < 100; ++step) {
        std::optional<std::string> did = RepairOne(garage);
        if (!did) did = BuyOne(garage);
        if (!did) break;
        done.push_back(*did);
    }
    return done;
}

}  // namespace menu
