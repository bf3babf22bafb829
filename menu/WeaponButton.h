// One row of the weapon shop: row i serves weapon i of whichever vehicle the garage
// shows, so the scene needs as many rows as the largest loadout.
#pragma once

#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/core/Reflection.h"

#include <string>

namespace rt {
class Button;
class Image;
class Text;
class Slider;
}  // namespace rt

// How the shop presents one weapon, by its name in the loadout: the title on its
// row, where on the vehicle it reaches zombies, and its picture under assets.
struct WeaponFacts {
    RT_RECORD(WeaponFacts)
    std::string weaponName;
    std::string title;
    std::string reach;
    std::string picture;
};

struct WeaponButton {
    RT_RECORD(WeaponButton)
    rt::Ref<rt::GameObject> content;  // the whole row; shown only when it has a weapon
    rt::Ref<rt::Button> buyButton;    // shown while the weapon is not owned
    rt::Ref<rt::Button> repairButton; // shown while durability is below a third
    rt::Ref<rt::Button> detachButton; // shown while the weapon is owned
    rt::Ref<rt::Text> price;
    rt::Ref<rt::Text> repairPrice;
    rt::Ref<rt::Text> name;
    rt::Ref<rt::Text> info;           // optional: what one hit does, where and when it hits
    rt::Ref<rt::Image> icon;          // optional: the weapon's picture
    rt::Ref<rt::Slider> hp;           // durability bar
    // The durability bar graphic's own colour, captured on the row's first refresh
    // (all zero until then); the bar blends from red to it as the weapon is mended.
    rt::Color orgColor{0, 0, 0, 0};
};
