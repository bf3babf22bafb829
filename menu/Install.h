// The garage layer's one entry point: registers the component classes of menu/
// and adds the garage's play control to the autopilot's way of starting.
#pragma once

namespace rt {
class Engine;
}

namespace menu {
void Install(rt::Engine& engine);
}
