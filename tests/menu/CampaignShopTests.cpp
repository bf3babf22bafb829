// The campaign's shopping rule on the real garage and a real store: worn-out
// weapons are repaired first, then the cheapest affordable upgrade is bought, a
// weapon of the driven vehicle or a dearer vehicle, until nothing more is
// affordable.
#include <gtest/gtest.h>

#include <array>

#include "game/session/QX_API.h"
#include "game/session/QX_PlayerManager.h"
#include "game/session/QX_PlayerVehicles.h"
#include "game/weapons/QX_Weapons.h"
#include "menu/CampaignShop.h"
#include "platform/runtime/services/PrefsStore.h"
#include "tests/menu/GarageTest.h"

namespace menu::test {
namespace {

class CampaignShop : public GarageTest {
protected:
    // Prices of our own, so that the cases do not follow the game's tuning: the free
    // vehicle's weapons 300, 800 and 2000, the second vehicle 1500 with its first
    // weapon at 1000, the third 5000.
    CampaignShop() {
        auto& table = QX_PlayerVehicles::Instance()->playerVehicles;
        table.at(1).price = 1500;
        table.at(2).price = 5000;
        int i = 0;
        for (QX_WeaponData& w : Weapons(0)) w.weaponPrice = std::array{300, 800, 2000}.at(size_t(i++));
        Weapons(1).at(0).weaponPrice = 1000;
    }
    static std::vector<QX_WeaponData>& Weapons(int vehicle) {
        return QX_PlayerVehicles::Instance()->playerVehicles.at(size_t(vehicle)).vehicle->GetComponent<QX_Weapons>()->weapons;
    }
    static std::string Name(int vehicle) {
        return QX_PlayerVehicles::Instance()->playerVehicles.at(size_t(vehicle)).vehicle->gameObject().name;
    }
    static std::string Key(int vehicle, int weapon) { return Name(vehicle) + "_" + Weapons(vehicle).at(size_t(weapon)).weaponName; }
};

TEST_F(CampaignShop, RepairsFirstThenBuysTheCheapestAffordableUpgradeWhileItCan) {
    struct Case {
        const char* what;
        int coins;
        std::vector<int> owned;    // weapons of the free vehicle owned before
        float wear;                // on its first weapon
        std::vector<std::string> steps;
        int coinsLeft;
        int driven;                // the selected vehicle afterwards
        std::vector<std::string> ownedAfter;
    };
    const std::string w0 = Weapons(0).at(0).weaponName, w1 = Weapons(0).at(1).weaponName;
    const std::string r0 = Weapons(1).at(0).weaponName;
    const std::string on0 = " on " + Name(0), on1 = " on " + Name(1);
    const Case cases[] = {
        {"a fresh store buys the cheapest weapon, then the next", 1200, {}, 0,
         {"bought " + w0 + on0 + " for 300 coins", "bought " + w1 + on0 + " for 800 coins"}, 100, 0, {Key(0, 0), Key(0, 1)}},
        {"too few coins for anything", 250, {}, 0, {}, 250, 0, {}},
        {"a dearer vehicle cheaper than the next weapon is bought and its weapons then", 2700, {0, 1}, 0,
         {"bought and drives " + Name(1) + " for 1500 coins", "bought " + r0 + on1 + " for 1000 coins"}, 200, 1,
         {Key(1, 0)}},
        {"a worn-out weapon is repaired before anything is bought", 1000, {0}, 90,
         {"repaired " + w0 + on0 + " for 270 coins"}, 730, 0, {Key(0, 0)}},
        {"wear the shop does not offer to repair is left", 1000, {0}, 50,
         {"bought " + w1 + on0 + " for 800 coins"}, 200, 0, {Key(0, 0), Key(0, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rt::Prefs::DeleteAll(*engine);
        QX_API::AddCurrency(c.coins);
        for (int w : c.owned) rt::Prefs::SetInt(*engine, Key(0, w), 1);
        if (c.wear > 0) rt::Prefs::SetFloat(*engine, Key(0, 0) + "_Damage", c.wear);
        QX_MainMenuManager& garage = OpenGarage();
        EXPECT_EQ(ShopForCampaign(garage), c.steps);
        EXPECT_EQ(QX_API::GetCurrency(), c.coinsLeft);
        EXPECT_EQ(rt::Prefs::GetInt(*engine, "SelectedPlayerVehicleIndex", 0), c.driven);
        EXPECT_EQ(garage.selectedPlayerVehicleIndex, c.driven) << "the garage shows the vehicle it drives";
        for (const std::string& key : c.ownedAfter) EXPECT_TRUE(rt::Prefs::HasKey(*engine, key)) << key;
        if (c.wear > 66) {
            EXPECT_EQ(rt::Prefs::GetFloat(*engine, Key(0, 0) + "_Damage", -1), 0) << "repaired for good";
        }
    }
}

}  // namespace
}  // namespace menu::test
