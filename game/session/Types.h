// Registers the session's reflected classes.
#pragma once

namespace game {
void RegisterSessionTypes();
}
