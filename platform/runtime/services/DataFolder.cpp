#include "platform/runtime/services/DataFolder.h"

#include <cstdlib>

#include "platform/runtime/core/Application.h"

namespace rt {

std::filesystem::path DefaultDataFolder() {
    // XDG says a relative value is to be ignored.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return std::filesystem::path(data) / "deadaxle";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "deadaxle";
}

std::filesystem::path CurrentDataFolder() {
    const auto& set = Application::dataPath();
    return set.empty() ? DefaultDataFolder() : set;
}

}  // namespace rt
