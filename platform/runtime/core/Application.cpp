/*
 * Keeps the quality level in the engine's registry and the named counters in a table for each
 * thread.
 */
#include "platform/runtime/core/Application.h"

#include <algorithm>

#include "platform/runtime/core/Engine.h"

namespace rt {

namespace Quality {
namespace {
// The quality level belongs to the engine: the next one starts at the default.
struct QualityLevelState {
    int level = 3;
};
int& Level(Engine& engine) { return engine.Registry<QualityLevelState>().level; }
}  // namespace
const std::vector<std::string>& names() {
    static const std::vector<std::string> n{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    return n;
}
int level(Engine& engine) { return Level(engine); }
// The upper bound follows the list of names: with six of them, 9 becomes 5 and -1 becomes 0.
void SetLevel(Engine& engine, int index) { Level(engine) = std::clamp(index, 0, int(names().size()) - 1); }
}  // namespace Quality

namespace Stats {
namespace {
Table& Counters() {
    // One table per thread needs no lock, but a reader sees only counters set on its own thread.
    thread_local Table table;
    return table;
}
}  // namespace
void Set(std::string_view name, double value) {
    // Looks up by view first, so a string is built only for a new name.
    Table& stats = Counters();
    if (auto it = stats.find(name); it != stats.end()) it->second = value;
    else stats.emplace(std::string(name), value);
}
double Get(std::string_view name) {
    auto it = Counters().find(name);
    // An unknown name reads as 0 and is not added.
    return it == Counters().end() ? 0 : it->second;
}
const Table& All() { return Counters(); }
}  // namespace Stats

}  // namespace rt
