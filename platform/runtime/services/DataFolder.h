// Where the player's data lives: the store, pending notifications and the like.
#pragma once

#include <filesystem>

#include "platform/runtime/core/Application.h"

namespace rt {

// $XDG_DATA_HOME/deadaxle, else ~/.local/share/deadaxle. The --data-dir option
// overrides it (BuildEngine hands that to the engine's application facts).
std::filesystem::path DefaultDataFolder();

// The facts' data folder when it has been set, else DefaultDataFolder().
std::filesystem::path DataFolderOf(const ApplicationFacts& application);

// Writes what changed in the data folder through to lasting storage. The desktop's
// files are lasting already (the store syncs its own commits); the browser's are in
// memory, and this starts their copy into the page's IndexedDB.
void PersistDataFolder();

// The assets of an installed game: `installedRelative` (as seen from the folder
// of the running executable, such as ../share/deadaxle) when it holds a
// project.json; else `fallback` (the source tree of a development build).
std::filesystem::path DefaultAssetsFolder(const std::filesystem::path& installedRelative,
                                          const std::filesystem::path& fallback);

}  // namespace rt
