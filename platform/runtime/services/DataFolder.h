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

// Writes what changed in the data folder through to lasting storage, with
// `committed` (a file of the folder whose change was just committed) kept before
// this returns. The desktop's files are lasting already (the store syncs its own
// commits). The browser's are in memory: there `committed` is copied at once into
// the page's synchronous storage, and the folder follows into IndexedDB.
void PersistDataFolder(const std::filesystem::path& committed);

// The assets of an installed game: `installedRelative` (as seen from the folder
// of the running executable, such as ../share/deadaxle) when it holds a
// project.json; else `fallback` (the source tree of a development build).
std::filesystem::path DefaultAssetsFolder(const std::filesystem::path& installedRelative,
                                          const std::filesystem::path& fallback);

}  // namespace rt
