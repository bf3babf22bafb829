// The pending notifications in the store's database and the command that lists
// and delivers them, in a temporary data folder.
#include "platform/notify/NotificationsCommand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "platform/runtime/core/Application.h"
#include "platform/runtime/services/PrefsStore.h"

namespace {

using std::chrono::hours;

class Refusing : public rt::DesktopNotifier {
public:
    bool Available(std::string& why) override {
        why = "no session bus (test)";
        return false;
    }
    bool Show(const rt::PendingNotification&, std::string&) override { return false; }
};

class Notifications : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "deadaxle-notifications-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dataDir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    std::string Run(const std::string& args, int& status) {
        const std::string cmd = "env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY " + std::string(DEADAXLE_GAME_BINARY) +
                                " --data-dir " + dataDir.string() + " notifications " + args + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        char buf[512];
        while (p && fgets(buf, sizeof buf, p)) out += buf;
        status = p ? WEXITSTATUS(pclose(p)) : -1;
        return out;
    }
    std::filesystem::path dataDir;
};

TEST_F(Notifications, PendingOnesLiveBesideThePrefsAndSurviveTheProcess) {
    rt::PrefsStore prefs(dataDir);
    prefs.SetInt("Currency", 7);
    rt::NotificationStore store(dataDir);
    const auto now = rt::WallClock::now();
    ASSERT_TRUE(store.Schedule(hours(48), "Later", "second", "deadaxle", {0, 0, 1, 1}, rt::SmallIcon::Bell, now));
    ASSERT_TRUE(store.Schedule(hours(1), "Soon", "it's \"quoted\"; DROP TABLE notifications", "deadaxle",
                               {1, 0, 0, 1}, rt::SmallIcon::Star, now));
    const auto pending = store.Pending();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].title, "Soon");
    EXPECT_EQ(pending[0].text, "it's \"quoted\"; DROP TABLE notifications");
    EXPECT_EQ(pending[0].kind, rt::SmallIcon::Star);
    EXPECT_EQ(pending[1].due - pending[1].scheduled, hours(48));
    EXPECT_EQ(prefs.GetInt("Currency"), 7) << "the prefs are untouched";

    prefs.DeleteAll();
    EXPECT_EQ(store.Pending().size(), 2u) << "a table of their own";

    int status = 0;
    const std::string listed = Run("list", status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(listed.find("Soon - it's"), std::string::npos) << listed;
    EXPECT_NE(listed.find(rt::FormatUtc(pending[1].due) + "  Later - second"), std::string::npos) << listed;

    EXPECT_TRUE(store.CancelAll());
    EXPECT_NE(Run("list", status).find("No pending notifications"), std::string::npos);
}

TEST_F(Notifications, WithoutASessionBusDueOnesAreKeptAndTheCommandSaysSo) {
    rt::NotificationStore store(dataDir);
    const auto now = rt::WallClock::now();
    ASSERT_TRUE(store.Schedule(-hours(1), "Due", "now", "deadaxle", {}, rt::SmallIcon::Bell, now));
    ASSERT_TRUE(store.Schedule(hours(5), "Not yet", "later", "deadaxle", {}, rt::SmallIcon::Bell, now));
    Refusing refusing;
    const rt::DeliveryReport r = rt::DeliverDue(store, refusing, now);
    EXPECT_EQ(r.shown, 0);
    EXPECT_EQ(r.kept, 1);

    int status = 0;
    const std::string out = Run("deliver", status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("kept 1 that is due: no session bus"), std::string::npos) << out;
    EXPECT_EQ(store.Pending().size(), 2u);

    EXPECT_EQ(Run("launch", status).find("usage"), 0u);
    EXPECT_EQ(status, 2);
}

}  // namespace
