// Application-wide state that backends and game code share: version, data folder,
// target frame rate, screen orientation, graphics quality, and counters for the
// developer overlay. Backends fill it; the core only stores it.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/core/Event.h"

namespace rt {

enum class ScreenOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

namespace Application {

const std::string& version();           // from the build's project version
void SetVersion(std::string v);
const std::filesystem::path& dataPath();  // the player's data folder
void SetDataPath(std::filesystem::path p);
int targetFrameRate();                  // -1: the platform's default
void SetTargetFrameRate(int fps);
ScreenOrientation orientation();
void SetOrientation(ScreenOrientation o);  // desktop: from the window's shape; tests: by hand
bool isHeadless();
void SetHeadless(bool headless);
void Quit();  // ends the frame loop after the current frame

}  // namespace Application

// Six named graphics quality levels; the renderer reads the current one.
namespace Quality {
const std::vector<std::string>& names();
int level();
void SetLevel(int index);  // clamped to the named levels
extern Event<int> OnLevelChanged;
}  // namespace Quality

// Named counters that backends publish each frame (draw calls, bodies, ...). A
// counter set before is set again without making its name anew.
namespace Stats {
using Table = std::map<std::string, double, std::less<>>;
void Set(std::string_view name, double value);
double Get(std::string_view name);
const Table& All();
}  // namespace Stats

}  // namespace rt
