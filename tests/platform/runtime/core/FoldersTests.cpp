// The player's folders: base directory variables with their fallbacks, and the
// pictures folder from the user directories file.
#include "platform/runtime/core/Folders.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/runtime/core/Log.h"
#include "tests/platform/runtime/core/EnvScope.h"

namespace rt {
namespace {

using test::EnvScope;

TEST(Folders, LogFolderFollowsXdgStateHomeThenHome) {
    // Only an absolute XDG_STATE_HOME is used. Empty, relative and unset values all lead to
    // .local/state under HOME.
    struct Case {
        const char* state;
        const char* folder;
    } cases[] = {
        {"/state", "/state/deadaxle"},
        {"", "/home/p/.local/state/deadaxle"},
        {"relative/state", "/home/p/.local/state/deadaxle"},
        {nullptr, "/home/p/.local/state/deadaxle"},
    };
    EnvScope home("HOME", "/home/p");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state ? c.state : "(unset)");
        // Declared inside the loop so that its destructor puts the variable back before the next
        // case sets it.
        EnvScope state("XDG_STATE_HOME", c.state);
        EXPECT_EQ(log::DefaultFolder(), c.folder);
    }
}

TEST(Folders, PicturesFolderComesFromUserDirsElseHome) {
    const auto config = std::filesystem::temp_directory_path() / "deadaxle-folders-test";
    std::filesystem::create_directories(config);
    // Points the lookup at a scratch directory, so the result does not depend on the settings of
    // the user who runs the tests.
    EnvScope home("HOME", "/home/p"), xdgConfig("XDG_CONFIG_HOME", config.c_str());
    // $HOME in an entry expands to /home/p and an absolute path is taken as it is. A relative
    // path, a file without the pictures entry and a missing file all give the home folder itself.
    struct Case {
        const char* file;  // content of user-dirs.dirs; null: no file
        const char* folder;
    } cases[] = {
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         "/home/p/Bilder"},
        {"XDG_PICTURES_DIR=\"/srv/shots\"\n", "/srv/shots"},
        {"XDG_PICTURES_DIR=\"relative\"\n", "/home/p"},
        {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", "/home/p"},
        {nullptr, "/home/p"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "(no file)");
        // Without this, the null case would still find the file written by the case before it.
        std::filesystem::remove(config / "user-dirs.dirs");
        // The temporary stream closes at the end of the statement, so the content is on disk
        // before PicturesFolder reads it.
        if (c.file) std::ofstream(config / "user-dirs.dirs") << c.file;
        EXPECT_EQ(PicturesFolder(), c.folder);
    }
    std::filesystem::remove_all(config);
}

}  // namespace
}  // namespace rt
