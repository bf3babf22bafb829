// The game itself, headless, in the main menu with its consent popups, update prompt
// and reminders as the content has them, against the development backend; scripted
// clicks, pause and resume; the store read with `deadaxle prefs` and the reminders
// with `deadaxle notifications list`.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tools/backend/BackendServer.h"

namespace {

using Ran = test_support::ChildRun;

Ran RunDeadaxle(std::vector<std::string> args, const std::string& waitingFor,
                std::chrono::seconds limit = std::chrono::seconds(30)) {
    return test_support::RunGame(DEADAXLE_GAME_BINARY, std::move(args), {.waitingFor = waitingFor, .limit = limit});
}

class MenuServices : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "deadaxle-menu-services-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir = pattern;
        server.emplace(backend::BackendOptions{.root = std::filesystem::path(DEADAXLE_ASSETS_DIR) / "backend"});
        ASSERT_GT(server->Start(), 0);
    }
    void TearDown() override {
        server.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // A run of the main menu playing `script` (a JSON list of actions).
    Ran Menu(const std::string& script, const std::string& geoUrl = {}) {
        std::ofstream(dir / "script.json") << script;
        return RunDeadaxle({"--headless", "--scene", "Level_MainMenu", "--fixed-dt", "0.02", "--max-seconds", "30",
                            "--data-dir", (dir / "data").string(), "--settings-url", server->Url("/settings.json"),
                            "--geo-url", geoUrl.empty() ? server->Url("/geolocation") : geoUrl, "--script",
                            (dir / "script.json").string()},
                           "the scripted main menu to quit", std::chrono::seconds(240));
    }
    std::string Get(const std::string& key) {
        const Ran r = RunDeadaxle({"--data-dir", (dir / "data").string(), "prefs", "get", key}, "prefs get " + key);
        return r.status == 0 ? r.out.substr(0, r.out.find('\n')) : "(none)";
    }
    std::string Reminders() {
        return RunDeadaxle({"--data-dir", (dir / "data").string(), "notifications", "list"}, "notifications list").out;
    }
    void Country(const std::string& code) {
        server->Stop();
        server->options().country = code;
        server->Start(server->port());
    }

    std::filesystem::path dir;
    std::optional<backend::BackendServer> server;
};

TEST_F(MenuServices, APlayerInEuropeIsAskedOnceAndAnOfflineStartAsksNothing) {
    Country("DE");
    // Offline: nothing stored, the menu runs on (it reaches its quit).
    Ran r = Menu(R"([{"time": 3, "quit": true}])", "http://127.0.0.1:1/geolocation");
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Completed"), std::string::npos);
    EXPECT_EQ(Get("npa"), "(none)");
    EXPECT_EQ(Get("CountryCode"), "(none)");

    // Online: the landscape popup holds the game until the player declines.
    r = Menu(R"([{"time": 2, "click": "ServiceCanvas/Consent/Landscape/Decline"}, {"time": 3, "quit": true}])");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("Completed"), std::string::npos);
    EXPECT_EQ(Get("npa"), "1");
    EXPECT_EQ(Get("CountryCode"), "DE");
    EXPECT_EQ(Get("CountryPromo"), "OTHER");

    // The next start keeps the answer and asks nothing: the accept button is not up.
    r = Menu(R"([{"time": 2, "click": "ServiceCanvas/Consent/Landscape/Accept"}, {"time": 3, "quit": true}])");
    EXPECT_EQ(Get("npa"), "1");
}

TEST_F(MenuServices, SixRemindersInTheChosenLanguageAfterAPauseAndAfterQuitting) {
    Country("US");
    ASSERT_EQ(RunDeadaxle({"--data-dir", (dir / "data").string(), "prefs", "set", "Language", "string", "de"}, "prefs set").status, 0);
    ASSERT_EQ(Menu(R"([{"time": 1, "pause": true}, {"time": 2, "quit": true}])").status, 0);
    const std::string pending = Reminders();
    size_t lines = 0;
    for (size_t at = 0; (at = pending.find("[pending, Bell]", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 6u) << pending;
    EXPECT_NE(pending.find("Die Horde ist zurück"), std::string::npos) << pending;
    EXPECT_NE(pending.find("Lass uns nicht allein"), std::string::npos) << pending;

    // Coming back cancels them, and quitting is leaving again: six, timed from the quit.
    ASSERT_EQ(Menu(R"([{"time": 1, "pause": true}, {"time": 1.5, "resume": true}, {"time": 2, "quit": true}])").status,
              0);
    const std::string again = Reminders();
    lines = 0;
    for (size_t at = 0; (at = again.find("[pending, Bell]", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 6u) << again;
}

}  // namespace
