// A fresh folder under the system's temporary folder, removed with its content.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace rt::test {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "deadaxle-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        dir = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(dir, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return dir; }
    std::filesystem::path operator/(const std::string& name) const { return dir / name; }

private:
    std::filesystem::path dir;
};

// Permissions do not bind root: a test run as root reads a read-only folder as
// nobody while this lives (the saved set-user-ID brings root back).
class AsUnprivileged {
public:
    AsUnprivileged() : dropped(geteuid() == 0 && seteuid(65534) == 0) {}
    ~AsUnprivileged() {
        if (dropped && seteuid(0) != 0) ADD_FAILURE() << "cannot become root again";
    }
    AsUnprivileged(const AsUnprivileged&) = delete;
    AsUnprivileged& operator=(const AsUnprivileged&) = delete;

private:
    bool dropped;
};

// Whether this process is refused a new file in `folder` (made read-only): false
// where permissions do not bind it, as for root in a user namespace that cannot
// become nobody. Tests of a read-only store skip there.
inline bool WritesAreRefused(const std::filesystem::path& folder) {
    const std::string probe = (folder / "write-probe").string();
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return true;
    ::close(fd);
    ::unlink(probe.c_str());
    return false;
}

inline constexpr const char* kPermissionsDoNotBind =
    "this process can write into a read-only folder (root that cannot become nobody, as in a user namespace): "
    "a read-only store cannot be made here";

// Takes away every write permission of `folder` and of the files in it.
inline void MakeReadOnly(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    const auto read = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const auto exec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    for (const auto& e : fs::directory_iterator(folder)) fs::permissions(e.path(), read);
    fs::permissions(folder, read | exec);
}

}  // namespace rt::test
