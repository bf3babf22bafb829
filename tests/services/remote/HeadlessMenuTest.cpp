// The game itself, headless, in the main menu for 15 s of game time against the
// development backend, its store read with `deadaxle prefs`: the store ends up
// holding the region's block, and a backend that answers with garbage leaves the
// previous run's copy in force.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/core/Reflection.h"
#include "services/remote/MRM_JsonDataClass.h"
#include "tests/support/ChildProcess.h"
#include "tools/backend/BackendServer.h"

namespace {

const std::filesystem::path kBackend = std::filesystem::path(DEADAXLE_ASSETS_DIR) / "backend";

using Ran = test_support::ChildRun;

// Runs the game with `args` and waits for it, at most `limit`.
Ran RunDeadaxle(std::vector<std::string> args, const std::string& waitingFor,
                std::chrono::seconds limit = std::chrono::seconds(30)) {
    return test_support::RunGame(DEADAXLE_GAME_BINARY, std::move(args), {.waitingFor = waitingFor, .limit = limit});
}

// The geolocation is a route the server does not have: the consent check stores
// nothing and leaves the region as the test set it.
int RunMenu(const std::filesystem::path& dataDir, const std::string& settingsUrl) {
    const std::string noGeolocation = settingsUrl.substr(0, settingsUrl.rfind('/')) + "/no-geolocation";
    return RunDeadaxle({"--headless", "--scene", "Level_MainMenu", "--max-seconds", "15", "--fixed-dt", "0.02",
                        "--data-dir", dataDir.string(), "--settings-url", settingsUrl, "--geo-url", noGeolocation},
                       "15 s of the main menu", std::chrono::seconds(240))
        .status;
}

// `deadaxle --data-dir D prefs get KEY`: the value's text, or "(none)".
std::string PrefsGet(const std::filesystem::path& dataDir, const std::string& key) {
    const Ran ran = RunDeadaxle({"--data-dir", dataDir.string(), "prefs", "get", key}, "prefs get " + key);
    if (ran.status != 0) return "(none)";
    return ran.out.substr(0, ran.out.find('\n'));
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(HeadlessMenu, StoresTheRegionsBlockAndKeepsItWhenTheBackendSendsGarbage) {
    std::string pattern = (std::filesystem::temp_directory_path() / "deadaxle-headless-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const std::filesystem::path dataDir = pattern;
    // As the consent component leaves it.
    ASSERT_EQ(RunDeadaxle({"--data-dir", dataDir.string(), "prefs", "set", "CountryPromo", "string", "TR"}, "prefs set").status, 0);

    backend::BackendServer server({.root = kBackend});
    const int port = server.Start();
    ASSERT_GT(port, 0);
    ASSERT_EQ(RunMenu(dataDir, server.Url("/settings.json")), 0);
    EXPECT_EQ(server.RequestCount("/settings.json"), 1);

    const rt::Json tr = rt::Json::parse(ReadFile(kBackend / "settings.json"))["TR"];
    // Every key with its kind, from `prefs list`; one also with `prefs get`.
    auto expectTrBlock = [&] {
        std::map<std::string, std::string> stored;  // key -> "kind value"
        std::istringstream lines(RunDeadaxle({"--data-dir", dataDir.string(), "prefs", "list"}, "prefs list").out);
        for (std::string line; std::getline(lines, line);) {
            const size_t tab = line.find('\t');
            const size_t second = line.find('\t', tab + 1);
            ASSERT_NE(second, std::string::npos) << line;
            stored[line.substr(0, tab)] = line.substr(tab + 1, second - tab - 1) + " " + line.substr(second + 1);
        }
        for (const rt::FieldInfo& f : MRM_Values::StaticType().fields) {
            if (f.name == "DONTCHANCE") {
                EXPECT_EQ(stored.count(f.name), 0u) << "the permission itself is never stored";
                continue;
            }
            std::string expected;
            if (f.kind == rt::FieldKind::Bool) expected = tr[f.name].get<bool>() ? "int 1" : "int 0";
            else if (f.kind == rt::FieldKind::Int) expected = "int " + std::to_string(tr[f.name].get<int>());
            else if (f.name == "GlobalPromoURL") expected = "string " + server.Url("/promo/global.json");
            else expected = "string " + tr[f.name].get<std::string>();
            EXPECT_EQ(stored[f.name], expected) << f.name;
        }
        EXPECT_EQ(stored["SavedGameRemote"], "int 1");
        EXPECT_EQ(PrefsGet(dataDir, "AdmobAppId"), "dev-app-TR");
    };
    EXPECT_EQ(PrefsGet(dataDir, "Session"), "1");
    expectTrBlock();

    // Second start: a captive portal answers instead of the backend.
    server.Stop();
    server.options().fault = backend::Fault::Garbage;
    ASSERT_EQ(server.Start(port), port);
    ASSERT_EQ(RunMenu(dataDir, server.Url("/settings.json")), 0);
    EXPECT_EQ(server.RequestCount("/settings.json"), 2);
    EXPECT_EQ(PrefsGet(dataDir, "Session"), "2");
    expectTrBlock();
    const std::string log = ReadFile(dataDir / "deadaxle.log");
    EXPECT_NE(log.find("is not a settings document"), std::string::npos);
    EXPECT_NE(log.find("the stored copy is in force"), std::string::npos);

    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}

}  // namespace
