// Registers the presentation's reflected classes.
#pragma once

namespace game {
void RegisterPresentationTypes();
}
