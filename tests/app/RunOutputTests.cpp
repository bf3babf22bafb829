// What a run writes for the user, --record FILE and --trace-hash FILE, on targets
// of every kind: the executable runs as a child process, and its exit status and
// what became of the target are checked. A file that was not written fails the
// run with the status of a path that cannot be written; a link stays a link and
// a device stays a device.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "tests/platform/runtime/services/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using rt::test::TempFolder;

struct Output {
    const char* option;
    const char* firstWords;  // what the written file starts with
};
const Output kOutputs[] = {{"--record", "{\"_\": \"Recorded by deadaxle"}, {"--trace-hash", "# deadaxle state trace"}};

class RunOutput : public ::testing::Test {
protected:
    // A short headless drive writing `option` to `target`; `wrap` puts a shell
    // command around it (in place of its "RUN"). The exit status.
    int Run(const std::string& option, const fs::path& target, std::string wrap = "RUN") {
        const std::string run = std::string("timeout 120 ") + DEADAXLE_GAME_BINARY +
                                " --headless --scene Test_Drive --frames 120 --fixed-dt 0.02 --seed 1 --data-dir " +
                                (work / "data").string() + " --log " + (work / "run.log").string() + " " + option +
                                " " + target.string();
        const int status = std::system(wrap.replace(wrap.find("RUN"), 3, run).c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string Head(const fs::path& file, size_t n) {
        std::ifstream in(file, std::ios::binary);
        std::string text(n, '\0');
        in.read(text.data(), std::streamsize(n));
        return text.substr(0, size_t(in.gcount()));
    }
    std::string Log() {
        std::ifstream in(work / "run.log");
        return {std::istreambuf_iterator<char>(in), {}};
    }

    TempFolder work;
};

TEST_F(RunOutput, FilesLinksAndPathsThatCannotBeWritten) {
    struct Case {
        const char* name;
        int status;
        bool written;  // the target (through the link) holds the output
    };
    const Case cases[] = {
        {"a file", 0, true},
        {"a link to a file", 0, true},
        {"a link to a file not there yet", 0, true},
        {"a folder that is not there", 2, false},
        {"a folder", 2, false},
    };
    for (const Output& out : kOutputs)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(out.option) + " to " + c.name);
            TempFolder dir;
            const std::string name = c.name;
            fs::path target = dir / "run.out", written = target;
            if (name.starts_with("a link")) {
                written = dir / "real.out";
                if (name == "a link to a file") std::ofstream(written) << "old";
                fs::create_symlink("real.out", dir / "link.out");
                target = dir / "link.out";
            } else if (name == "a folder that is not there") {
                target = dir / "missing" / "run.out";
            } else if (name == "a folder") {
                fs::create_directory(target);
            }
            EXPECT_EQ(Run(out.option, target), c.status) << Log();
            if (name.starts_with("a link")) {
                EXPECT_TRUE(fs::is_symlink(target)) << "the link is kept";
            }
            if (c.written) {
                EXPECT_EQ(Head(written, std::strlen(out.firstWords)), out.firstWords);
            } else {
                EXPECT_NE(Log().find("cannot write the"), std::string::npos) << Log();
            }
            EXPECT_FALSE(fs::exists(written.string() + ".tmp"));
        }
}

// Device nodes of our own beside the run (the system's /dev/full is never the
// target): one that is always full and one that takes everything.
TEST_F(RunOutput, DevicesAreWrittenInPlaceAndStayDevices) {
    struct Case {
        const char* name;
        unsigned minor;  // of the memory devices (major 1): 7 full, 3 null
        int status;
    };
    const Case cases[] = {{"a full device", 7, 2}, {"a null device", 3, 0}};
    for (const Output& out : kOutputs)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(out.option) + " to " + c.name);
            TempFolder dir;
            const fs::path node = dir / "device";
            if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, c.minor)) != 0)
                GTEST_SKIP() << "device nodes cannot be made here (" << std::strerror(errno) << ")";
            EXPECT_EQ(Run(out.option, node), c.status) << Log();
            EXPECT_TRUE(fs::is_character_file(node)) << "the device is left a device";
            EXPECT_FALSE(fs::exists(node.string() + ".tmp"));
            if (c.status != 0) {
                EXPECT_NE(Log().find("No space left on device"), std::string::npos) << Log();
            }
        }
}

// A small filesystem of its own, filled before the run, mounted in a mount
// namespace of the child's own so that nothing outlives it.
TEST_F(RunOutput, AFullFilesystemFailsTheRun) {
    const fs::path full = work / "full";
    fs::create_directory(full);
    const std::string wrap = "unshare --mount --propagation private sh -c 'mount -t tmpfs -o size=256k tmpfs " +
                             full.string() + " && (head -c 1M /dev/zero > " + full.string() +
                             "/fill 2>/dev/null; exec RUN)'";
    if (std::system(("unshare --mount --propagation private sh -c 'mount -t tmpfs -o size=256k tmpfs " +
                     full.string() + "' 2>/dev/null")
                        .c_str()) != 0)
        GTEST_SKIP() << "a filesystem cannot be mounted here (unshare and mount need the privilege)";
    for (const Output& out : kOutputs) {
        SCOPED_TRACE(out.option);
        EXPECT_EQ(Run(out.option, full / "run.out", wrap), 2) << Log();
        EXPECT_NE(Log().find("No space left on device"), std::string::npos) << Log();
    }
}

}  // namespace
