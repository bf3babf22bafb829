// The garage: one preview copy of every selectable vehicle at one spawn point, the
// shown vehicle's price or ownership and animated stat bars, browsing, buying and
// selecting vehicles, the menu panels, the coin balance, and the wave's scene loaded
// behind a loading panel. The weapon shop and the wave list are the second half of
// this component (QX_MainMenuShop.cpp). One per garage scene.
//
// [SECTION] Vehicles and panels (QX_MainMenuManager.cpp)
// [SECTION] Weapon shop and wave list (QX_MainMenuShop.cpp)
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "menu/WaveButton.h"
#include "menu/WeaponButton.h"
#include "platform/runtime/core/Component.h"

class QX_PlayerManager;
class QX_Weapons;
namespace rt {
class Button;
class Slider;
class Text;
class SceneLoadOperation;
}  // namespace rt

class QX_MainMenuManager : public rt::Behaviour {
    RT_TYPE(QX_MainMenuManager, rt::Behaviour)
public:
    // The scene's garage, found once and cached until it is destroyed.
    static QX_MainMenuManager* Instance(rt::Engine& engine);

    // One preview copy per entry of the vehicle table, in table order.
    std::vector<rt::Ref<rt::GameObject>> instantiatedPlayerVehicles;
    int selectedPlayerVehicleIndex = 0;  // the vehicle shown now
    rt::Ref<QX_PlayerManager> playerVehicle;  // on the shown copy
    rt::Ref<rt::Slider> hpSlider;
    rt::Ref<rt::Slider> armorSlider;
    rt::Ref<rt::Slider> attackSlider;
    // Optional: the shown vehicle's title and line, and each stat as a number with
    // what buying the shown vehicle changes against the one the player drives.
    rt::Ref<rt::Text> vehicleName;
    rt::Ref<rt::Text> vehicleLine;
    rt::Ref<rt::Text> hpValue;
    rt::Ref<rt::Text> armorValue;
    rt::Ref<rt::Text> attackValue;
    rt::Ref<rt::GameObject> vehicleSelectMenu;  // never switched by OpenMenu
    rt::Ref<rt::GameObject> sceneSelectMenu;
    rt::Ref<rt::GameObject> creditsMenu;
    rt::Ref<rt::GameObject> optionsMenu;
    rt::Ref<rt::GameObject> loadingMenu;
    rt::Ref<rt::GameObject> weaponShopMenu;  // optional; hidden with the panels OpenMenu switches
    rt::Ref<rt::Text> currencyText;
    rt::Ref<rt::Button> buyVehicleButton;   // its child text shows the price
    rt::Ref<rt::Button> selectWaveButton;   // opens the wave list
    rt::Ref<rt::Button> nextWaveButton;     // shown only for an owned vehicle
    std::vector<WeaponButton> weaponButtons;
    std::vector<WeaponFacts> weaponFacts;  // optional: titles, reach and pictures by weapon
    WaveButton waveButton;
    std::shared_ptr<rt::SceneLoadOperation> async;  // the running wave load, or none
    rt::Ref<rt::Slider> loadingBar;
    rt::Ref<rt::GameObject> spawnPoint;

    // ---- [SECTION] Vehicles and panels
    void SpawnPlayer();
    void BuyVehicle();
    void SelectPrevious();
    void SelectNext();
    void SelectVehicle();
    void OpenMenu(rt::GameObject* activeMenu);
    void DeleteAll();
    void AddCoins(int amount);
    void UnlockAllLevels();
    void Quit();

    // ---- [SECTION] Weapon shop and wave list
    void AssignButtons();
    void CheckButtons();
    void BuyWeapon(std::string weaponName);
    void RepairWeapon(std::string weaponName);
    void DetachWeapon(std::string weaponName);
    void OpenNextWave();
    void SelectWave(int wave);

    // Its Start has built the vehicle copies: drivers from outside the scene (the
    // autopilot, the campaign) act on the garage only from then on.
    bool HasStarted() const { return started; }

    // The ownership key of the vehicle at `index` of the table.
    static std::string VehicleOwnedKey(int index);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void CreateVehicles();
    void ShowVehicleFacts(bool owned);
    rt::Routine CheckSliders();
    void CheckWeaponRows(QX_Weapons& loadout);
    void BuildWaveList();
    void LoadWave(int wave);
    QX_Weapons* Loadout() const;
    void NextWaveKeyOverAVehicleToBuy();

    bool waveListBuilt = false;
    bool started = false;
};
