// The game itself, headless, in the main menu for 15 s of game time against the
// development backend: the store ends up holding the region's block, and a
// backend that answers with garbage leaves the previous run's copy in force.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/runtime/core/Reflection.h"
#include "platform/runtime/services/PrefsStore.h"
#include "services/remote/MRM_JsonDataClass.h"
#include "tools/backend/BackendServer.h"

extern char** environ;

namespace {

const std::filesystem::path kBackend = std::filesystem::path(DEADAXLE_ASSETS_DIR) / "backend";

int RunGame(const std::filesystem::path& dataDir, const std::string& settingsUrl) {
    std::vector<std::string> args = {DEADAXLE_GAME_BINARY, "--headless",       "--scene",      "Level_MainMenu",
                                     "--max-seconds",      "15",               "--fixed-dt",   "0.02",
                                     "--data-dir",         dataDir.string(),   "--settings-url", settingsUrl};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(HeadlessMenu, StoresTheRegionsBlockAndKeepsItWhenTheBackendSendsGarbage) {
    std::string pattern = (std::filesystem::temp_directory_path() / "deadaxle-headless-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const std::filesystem::path dataDir = pattern;
    {
        rt::PrefsStore store(dataDir);
        store.SetString("CountryPromo", "TR");  // as the consent component leaves it
    }

    backend::BackendServer server({.root = kBackend});
    const int port = server.Start();
    ASSERT_GT(port, 0);
    ASSERT_EQ(RunGame(dataDir, server.Url("/settings.json")), 0);
    EXPECT_EQ(server.RequestCount("/settings.json"), 1);

    const rt::Json tr = rt::Json::parse(ReadFile(kBackend / "settings.json"))["TR"];
    auto expectTrBlock = [&](rt::PrefsStore& store) {
        for (const rt::FieldInfo& f : MRM_Values::StaticType().fields) {
            if (f.name == "DONTCHANCE") {
                EXPECT_FALSE(store.HasKey(f.name)) << "the permission itself is never stored";
            } else if (f.kind == rt::FieldKind::Bool) {
                EXPECT_EQ(store.GetInt(f.name, -1), tr[f.name].get<bool>() ? 1 : 0) << f.name;
            } else if (f.kind == rt::FieldKind::Int) {
                EXPECT_EQ(store.GetInt(f.name, -1), tr[f.name].get<int>()) << f.name;
            } else if (f.name != "GlobalPromoURL") {  // holds the server's address
                EXPECT_EQ(store.GetString(f.name, "?"), tr[f.name].get<std::string>()) << f.name;
            }
        }
        EXPECT_EQ(store.GetString("GlobalPromoURL"), server.Url("/promo/global.json"));
        EXPECT_EQ(store.GetInt("SavedGameRemote"), 1);
    };
    {
        rt::PrefsStore store(dataDir);
        EXPECT_EQ(store.GetInt("Session"), 1);
        expectTrBlock(store);
    }

    // Second start: a captive portal answers instead of the backend.
    server.Stop();
    server.options().fault = backend::Fault::Garbage;
    ASSERT_EQ(server.Start(port), port);
    ASSERT_EQ(RunGame(dataDir, server.Url("/settings.json")), 0);
    EXPECT_EQ(server.RequestCount("/settings.json"), 2);
    {
        rt::PrefsStore store(dataDir);
        EXPECT_EQ(store.GetInt("Session"), 2);
        expectTrBlock(store);
    }
    const std::string log = ReadFile(dataDir / "deadaxle.log");
    EXPECT_NE(log.find("is not a settings document"), std::string::npos);
    EXPECT_NE(log.find("the stored copy is in force"), std::string::npos);

    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}

}  // namespace
