// The player's folders as the XDG base directory and user directory rules place
// them. Every variable is read when asked, so tests can point them elsewhere.
#pragma once

#include <filesystem>

namespace rt {

// $HOME, or the working folder when it is unset.
std::filesystem::path HomeFolder();

// The folder a base directory variable names ($XDG_DATA_HOME, $XDG_STATE_HOME,
// ...), or $HOME/`fallbackUnderHome` when it is unset, empty or relative (the
// rules say a relative value is to be ignored).
std::filesystem::path XdgBaseFolder(const char* variable, const std::filesystem::path& fallbackUnderHome);

// The pictures folder: XDG_PICTURES_DIR from $XDG_CONFIG_HOME/user-dirs.dirs
// (~/.config/user-dirs.dirs), else the home folder, as xdg-user-dir answers.
std::filesystem::path PicturesFolder();

}  // namespace rt
