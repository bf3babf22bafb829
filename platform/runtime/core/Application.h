// The facts of the application an engine runs (Engine::application()): version,
// data folder, target frame rate, screen orientation and its lock, headless.
// BuildEngine sets them from its options; backends keep them current (the window
// its shape and the headless flag). Also the graphics quality names and level, and
// counters for the developer overlay.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class Engine;

enum class ScreenOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

struct ApplicationFacts {
    std::string version = "0.0.0";    // from the build's project version
    std::filesystem::path dataPath;    // the player's data folder; empty: the default one
    int targetFrameRate = -1;          // -1: the platform's default
    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
    bool orientationFixed = false;     // fixed by hand (--orientation): not the window's shape
    bool headless = true;
};

// Six named graphics quality levels; the renderer reads the current one, which
// belongs to the engine.
namespace Quality {
const std::vector<std::string>& names();
// Each engine has its own level, the default (3) at first.
int level(Engine& engine);
void SetLevel(Engine& engine, int index);  // clamped to the named levels
}  // namespace Quality

// Named counters that backends publish each frame (draw calls, bodies, ...), for the
// developer overlay and the benchmarks. They describe the frame just run and decide
// nothing; each thread keeps its own, so engines side by side do not mix them. A
// counter set before is set again without making its name anew.
namespace Stats {
using Table = std::map<std::string, double, std::less<>>;
void Set(std::string_view name, double value);
double Get(std::string_view name);
const Table& All();
}  // namespace Stats

}  // namespace rt
