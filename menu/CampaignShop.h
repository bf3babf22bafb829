// How an unattended campaign spends its coins in the garage between waves, by one
// simple rule a player could follow: first repair the driven vehicle's weapons
// that the shop offers to repair (worn below a third, most worn first), then buy
// the cheapest affordable upgrade, again while one is affordable. An upgrade is a
// weapon of the driven vehicle not yet owned, or a vehicle dearer than the driven
// one (bought and then driven). Ties go to the weapon. Everything goes through the
// garage's own operations (BuyWeapon, RepairWeapon, SelectNext, BuyVehicle,
// SelectVehicle), as a player's presses would, never by writing the store.
//
//   QX_MainMenuManager& garage = *QX_MainMenuManager::Instance(engine);
//   for (const std::string& step : menu::ShopForCampaign(garage)) log it;
#pragma once

#include <string>
#include <vector>

class QX_MainMenuManager;

namespace menu {

// Spends the coins by the rule above; what it did, one line per step.
std::vector<std::string> ShopForCampaign(QX_MainMenuManager& garage);

}  // namespace menu
