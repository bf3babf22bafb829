// Registers the vehicle weapons' reflected classes.
#pragma once

namespace game {
void RegisterWeaponTypes();
}
