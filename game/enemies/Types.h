// Registers the enemies' reflected classes.
#pragma once

namespace game {
void RegisterEnemyTypes();
}
