// Registers the world props' and effects' reflected classes.
#pragma once

namespace game {
void RegisterWorldTypes();
}
