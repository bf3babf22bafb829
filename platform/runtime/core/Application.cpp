#include "platform/runtime/core/Application.h"

#include <algorithm>

#include "platform/runtime/core/Engine.h"

namespace rt {
namespace {
struct AppState {
    std::string version = "0.0.0";
    std::filesystem::path dataPath;
    int targetFrameRate = -1;
    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
    bool headless = true;
    Stats::Table stats;
};
AppState& S() {
    static AppState s;
    return s;
}
}  // namespace

namespace Application {
const std::string& version() { return S().version; }
void SetVersion(std::string v) { S().version = std::move(v); }
const std::filesystem::path& dataPath() { return S().dataPath; }
void SetDataPath(std::filesystem::path p) { S().dataPath = std::move(p); }
int targetFrameRate() { return S().targetFrameRate; }
void SetTargetFrameRate(int fps) { S().targetFrameRate = fps; }
ScreenOrientation orientation() { return S().orientation; }
void SetOrientation(ScreenOrientation o) { S().orientation = o; }
bool isHeadless() { return S().headless; }
void SetHeadless(bool headless) { S().headless = headless; }
void Quit() {
    if (Engine::HasCurrent()) Engine::Current().Quit();
}
}  // namespace Application

namespace Quality {
namespace {
// The quality level belongs to the engine: the next one starts at the default.
struct QualityLevelState {
    int level = 3;
};
int& Level() { return CurrentRegistry<QualityLevelState>().level; }
}  // namespace
Event<int> OnLevelChanged;
const std::vector<std::string>& names() {
    static const std::vector<std::string> n{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    return n;
}
int level() { return Level(); }
void SetLevel(int index) {
    index = std::clamp(index, 0, int(names().size()) - 1);
    if (index == Level()) return;
    Level() = index;
    OnLevelChanged.Raise(index);
}
}  // namespace Quality

namespace Stats {
void Set(std::string_view name, double value) {
    Table& stats = S().stats;
    if (auto it = stats.find(name); it != stats.end()) it->second = value;
    else stats.emplace(std::string(name), value);
}
double Get(std::string_view name) {
    auto it = S().stats.find(name);
    return it == S().stats.end() ? 0 : it->second;
}
const Table& All() { return S().stats; }
}  // namespace Stats

}  // namespace rt
