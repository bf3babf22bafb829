// Application services: the open-link rule, the data folder, orientation names.
#include "platform/runtime/services/AppServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/runtime/core/Log.h"
#include "platform/runtime/services/DataFolder.h"
#include "tests/platform/runtime/core/EnvScope.h"
#include "tests/platform/runtime/services/TempFolder.h"

namespace rt {
namespace {

using test::EnvScope;

// Runs the services' free functions on plain ApplicationFacts values, with no engine. Links are
// tried twice: a table of addresses with default facts, where the log is the evidence, and one
// address with headless off, where a small script takes the desktop handler's place and its output
// file is the evidence. The folder and handler tests steer the code through environment variables
// held by EnvScope objects, which have to stay in scope for as long as the calls under test read
// them.
TEST(OpenURL, OnlyHttpAndHttpsAddressesAreOpened) {
    // Addresses at the length limit and just over it.
    const std::string longest = "https://example.com/" + std::string(4096 - 20, 'a');
    struct Case {
        std::string url;
        bool opened;
    } cases[] = {
        {"http://example.com", true},
        {"https://example.com/garage?vehicle=3#top", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"https://example.com:8443/a%20b", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"JavaScript://example.com/%0aalert(1)", false},
        {"ftp://example.com/", false},
        {"-http://example.com", false},
        {"--help", false},
        {" https://example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\"quoted\"", false},
        {"https://example.com/<script>", false},
        {"https://example.com/\nsecond line", false},
        {"https://", false},
        {"http:/example.com", false},
        {"", false},
        {longest, true},
        {longest + "a", false},
        {"https://example.com/\x7f", false},
        {"https://example.com/caf\xc3\xa9", false},
    };
    const ApplicationFacts headless;  // links are logged, never handed to a desktop
    for (const auto& c : cases) {
        // Cut to 80 characters so that a failure on a 4096-character row stays readable.
        SCOPED_TRACE(c.url.substr(0, 80));
        LogCapture log;
        EXPECT_EQ(IsOpenableURL(c.url), c.opened);
        EXPECT_EQ(OpenURL(headless, c.url), c.opened);
        EXPECT_EQ(log.Contains(std::string("Opening link: ") + c.url), c.opened);
        if (!c.opened) {
            // The check above would also pass if a refused address were logged in an altered form,
            // so the bare prefix is counted too.
            EXPECT_EQ(log.Count("Opening link"), 0u);
        }
    }
}

// A stand-in link handler that writes its argument count and arguments to
// $DEADAXLE_LINK_OUT.
void WriteHandler(const std::filesystem::path& file) {
    // The script writes under a .tmp name and renames it at the end, so the output file appears
    // only when complete; the test below waits for the file to exist and could otherwise read half
    // of it.
    std::ofstream(file) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$DEADAXLE_LINK_OUT.tmp\"\n"
                           "mv \"$DEADAXLE_LINK_OUT.tmp\" \"$DEADAXLE_LINK_OUT\"\n";
    // A file made by ofstream has no execute bit, and without it the script cannot be started.
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
}

// XDG_DATA_HOME counts only as an absolute path; an empty, relative or missing value falls back to
// .local/share under HOME.
TEST(DataFolder, FollowsXdgThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/data", "/home/p", "/data/deadaxle"},
        {"", "/home/p", "/home/p/.local/share/deadaxle"},
        {"relative/path", "/home/p", "/home/p/.local/share/deadaxle"},
        {nullptr, "/home/p", "/home/p/.local/share/deadaxle"},
    };
    for (const auto& c : cases) {
        EnvScope xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
        EXPECT_EQ(DefaultDataFolder(), c.folder);
    }
    // With the variable set, the next two lines tell the cases apart: a given dataPath is used as
    // it is, with nothing appended, and an empty one yields the default folder.
    EnvScope xdg("XDG_DATA_HOME", "/data");
    EXPECT_EQ(DataFolderOf(ApplicationFacts{.dataPath = "/given"}), "/given");
    EXPECT_EQ(DataFolderOf(ApplicationFacts{}), "/data/deadaxle");
}

// With a window, the link goes to the desktop's handler as one argument, never
// through a shell: a stand-in xdg-open first in PATH records what it was given.
TEST(OpenURL, DesktopHandlerGetsTheAddressAsOneArgument) {
    test::TempFolder dir;
    WriteHandler(dir / "xdg-open");
    // The old PATH is kept behind the temporary folder because the script itself needs mv.
    const std::string path = dir.path().string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    EnvScope pathScope("PATH", path.c_str());
    EnvScope outScope("DEADAXLE_LINK_OUT", (dir / "args").c_str());
    // The link rule accepts all of these characters, but a shell would act on ; & $( ) ' and *, so
    // an unchanged argument shows that none was interpreted.
    const std::string url = "https://example.com/a;b&c=$(touch%20pwned)'x'*";
    ASSERT_TRUE(IsOpenableURL(url));

    const bool opened = OpenURL(ApplicationFacts{.headless = false}, url);
    ASSERT_TRUE(opened);
    // The handler is a separate process that may still be running when OpenURL returns. If it
    // writes nothing within 10 seconds, count stays empty and the check against "1" fails.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(dir / "args") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::ifstream in(dir / "args");
    std::string count, arg;
    std::getline(in, count);
    std::getline(in, arg);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(arg, url);
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST(Orientation, NamesAndWindowShapes) {
    for (auto o : {ScreenOrientation::Portrait, ScreenOrientation::PortraitUpsideDown, ScreenOrientation::LandscapeLeft,
                   ScreenOrientation::LandscapeRight, ScreenOrientation::AutoRotation, ScreenOrientation::Unknown})
        EXPECT_EQ(ParseOrientation(OrientationName(o)), o);
    // An unrecognised name gives no value at all, which keeps it apart from the valid name of
    // Unknown.
    EXPECT_EQ(ParseOrientation("sideways"), std::nullopt);
    EXPECT_EQ(OrientationFromSize(1280, 720), ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(OrientationFromSize(720, 1280), ScreenOrientation::Portrait);
    EXPECT_EQ(OrientationFromSize(0, 0), ScreenOrientation::Unknown);

    ApplicationFacts app;
    FixOrientation(app, ScreenOrientation::PortraitUpsideDown);
    EXPECT_TRUE(app.orientationFixed);
    EXPECT_EQ(app.orientation, ScreenOrientation::PortraitUpsideDown);
    // Passing no orientation releases the fixed state set above.
    FixOrientation(app, std::nullopt);
    EXPECT_FALSE(app.orientationFixed);
}

}  // namespace
}  // namespace rt
