/*
 * Works out the user's folders from environment variables and user-dirs.dirs, without checking
 * that they exist.
 */
#include "platform/runtime/core/Folders.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace rt {

std::filesystem::path HomeFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? std::filesystem::path(home) : std::filesystem::path(".");
}

std::filesystem::path XdgBaseFolder(const char* variable, const std::filesystem::path& fallbackUnderHome) {
    if (const char* value = std::getenv(variable); value && *value == '/') return value;
    return HomeFolder() / fallbackUnderHome;
}

std::filesystem::path PicturesFolder() {
    // Lines read XDG_PICTURES_DIR="$HOME/Pictures" or an absolute path in quotes.
    std::ifstream dirs(XdgBaseFolder("XDG_CONFIG_HOME", ".config") / "user-dirs.dirs");
    const std::string key = "XDG_PICTURES_DIR=\"";
    for (std::string line; std::getline(dirs, line);) {
        // The size test drops a bare XDG_PICTURES_DIR=" (18 characters): its last quote is the
        // key's own, and the length taken below would be 18 - 18 - 1, which wraps round.
        if (!line.starts_with(key) || line.size() < key.size() + 1 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // Joined as text, since the / operator of path would let "/Pictures" replace the home
        // folder.
        if (value.starts_with("$HOME")) return HomeFolder().string() + value.substr(5);
        if (value.starts_with("/")) return value;
    }
    return HomeFolder();
}

}  // namespace rt
