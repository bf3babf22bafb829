// Where the player's data lives: the store, pending notifications and the like.
#pragma once

#include <filesystem>

namespace rt {

// $XDG_DATA_HOME/deadaxle, else ~/.local/share/deadaxle. The --data-dir option
// overrides it (the app passes that to Application::SetDataPath).
std::filesystem::path DefaultDataFolder();

// Application::dataPath() when it has been set, else DefaultDataFolder().
std::filesystem::path CurrentDataFolder();

}  // namespace rt
