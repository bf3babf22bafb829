#include "platform/runtime/services/DataFolder.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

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

void PersistDataFolder() {
#ifdef __EMSCRIPTEN__
    // One copy at a time; a commit made during one is taken by the next.
    EM_ASM({
        if (Module.persisting) { Module.persistAgain = true; return; }
        const persist = () => {
            Module.persisting = true;
            Module.persistAgain = false;
            FS.syncfs(false, (error) => {
                Module.persisting = false;
                if (error) console.error('Cannot keep the saved game in the browser: ' + error);
                else if (Module.persistAgain) persist();
            });
        };
        persist();
    });
#endif
}

std::filesystem::path DefaultAssetsFolder(const std::filesystem::path& installedRelative,
                                          const std::filesystem::path& fallback) {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && !installedRelative.empty()) {
        const auto installed = (exe.parent_path() / installedRelative).lexically_normal();
        if (std::filesystem::is_regular_file(installed / "project.json", ec)) return installed;
    }
    return fallback;
}

}  // namespace rt
