// The garage layer's one entry point: registers the component classes of menu/
// and its hooks with the engine being built. Empty until the garage arrives.
#pragma once

namespace rt {
class Engine;
}

namespace menu {
void Install(rt::Engine& engine);
}
