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
int& Level() { return CurrentRegistry<QualityLevelState>().level; }
}  // namespace
const std::vector<std::string>& names() {
    static const std::vector<std::string> n{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    return n;
}
int level() { return Level(); }
void SetLevel(int index) { Level() = std::clamp(index, 0, int(names().size()) - 1); }
}  // namespace Quality

namespace Stats {
namespace {
std::map<std::string, double>& Table() {
    thread_local std::map<std::string, double> table;
    return table;
}
}  // namespace
void Set(const std::string& name, double value) { Table()[name] = value; }
double Get(const std::string& name) {
    auto it = Table().find(name);
    return it == Table().end() ? 0 : it->second;
}
const std::map<std::string, double>& All() { return Table(); }
}  // namespace Stats

}  // namespace rt
