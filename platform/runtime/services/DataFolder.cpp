/*
 * Decides where the player's data and the game's assets are found: a data path set in the
 * application facts beats the XDG default, and an installed assets folder beats the fallback.
 */
#include "platform/runtime/services/DataFolder.h"

#include "platform/runtime/core/Application.h"
#include "platform/runtime/core/Folders.h"

namespace rt {

std::filesystem::path DefaultDataFolder() {
    return XdgBaseFolder("XDG_DATA_HOME", ".local/share") / "deadaxle";
}

std::filesystem::path DataFolderOf(const ApplicationFacts& application) {
    const auto& set = application.dataPath;
    return set.empty() ? DefaultDataFolder() : set;
}

std::filesystem::path DefaultAssetsFolder(const std::filesystem::path& installedRelative,
                                          const std::filesystem::path& fallback) {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && !installedRelative.empty()) {
        // /usr/bin/game with ../share/deadaxle gives /usr/share/deadaxle. The error-code overload
        // below makes an unreadable path fall back instead of throwing.
        const auto installed = (exe.parent_path() / installedRelative).lexically_normal();
        if (std::filesystem::is_regular_file(installed / "project.json", ec)) return installed;
    }
    return fallback;
}

}  // namespace rt
