// The game layer's one entry point: registers every component class of game/ that
// scene and template files may name, and the hooks the game provides to the
// runtime (what the autopilot chases and how it starts a wave). BuildEngine calls it
// on the engine it is building; a new folder of game/ adds its Register...Types()
// call here.
#pragma once

namespace rt {
class Engine;
}

namespace game {
void Install(rt::Engine& engine);
// A full-screen advertisement covers the game: drivers (the autopilot, the
// campaign) press nothing under it, so no play begins behind one.
bool FullScreenAdShowing(rt::Engine& engine);
}
