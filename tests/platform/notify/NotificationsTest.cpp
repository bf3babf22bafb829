// The pending notifications in the store's database and the command that lists
// and delivers them, in a temporary data folder.
#include "platform/notify/NotificationsCommand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/core/Application.h"
#include "platform/runtime/services/PrefsStore.h"
#include "tests/support/ChildProcess.h"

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

// Shows every notification but those with a title it is told to refuse.
class Recording : public rt::DesktopNotifier {
public:
    explicit Recording(std::string refused) : refused(std::move(refused)) {}
    bool Available(std::string&) override { return true; }
    bool Show(const rt::PendingNotification& n, std::string& error) override {
        if (n.title == refused) {
            error = "refused (test)";
            return false;
        }
        shown.push_back(n.title);
        return true;
    }
    std::string refused;
    std::vector<std::string> shown;
};

class Notifications : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "deadaxle-notifications-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dataDir = pattern;
        rt::Application::SetDataPath(dataDir);
    }
    void TearDown() override {
        rt::Prefs::Close();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    // The command without a session bus or display, its errors in its output.
    std::string Run(const std::string& operation, int& status) {
        const test_support::ChildRun run = test_support::RunChild(
            {"/usr/bin/env", "-u", "DBUS_SESSION_BUS_ADDRESS", "-u", "DISPLAY", DEADAXLE_GAME_BINARY, "--data-dir",
             dataDir.string(), "notifications", operation},
            {.waitingFor = "notifications " + operation, .limit = std::chrono::seconds(60), .withErrors = true});
        status = run.status;
        return run.out;
    }
    std::filesystem::path dataDir;
};

TEST_F(Notifications, PendingOnesLiveBesideThePrefsAndSurviveTheProcess) {
    rt::Prefs::SetInt("Currency", 7);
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
    EXPECT_EQ(rt::Prefs::GetInt("Currency"), 7) << "the prefs are untouched";

    rt::Prefs::DeleteAll();
    EXPECT_EQ(store.Pending().size(), 2u) << "a table of their own";

    int status = 0;
    const std::string listed = Run("list", status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(listed.find("Soon - it's"), std::string::npos) << listed;
    EXPECT_NE(listed.find(rt::FormatUtc(pending[1].due) + "  Later - second"), std::string::npos) << listed;

    EXPECT_TRUE(store.CancelAll());
    EXPECT_NE(Run("list", status).find("No pending notifications"), std::string::npos);
}

// Due means due at or before the moment of delivery; what is shown goes, what the
// desktop refused and what is not due yet stay for the next delivery.
TEST_F(Notifications, DeliveryShowsAndRemovesEachDueOneAndKeepsTheRest) {
    rt::NotificationStore store(dataDir);
    // On a whole millisecond, as the store keeps times: "Due now" is due at this very moment.
    const rt::WallClock::time_point now = std::chrono::time_point_cast<std::chrono::milliseconds>(rt::WallClock::now());
    for (const auto& [delay, title] : {std::pair{-hours(2), "Overdue"}, std::pair{hours(0), "Due now"},
                                       std::pair{-hours(1), "Refused"}, std::pair{hours(1), "Later"}})
        ASSERT_TRUE(store.Schedule(delay, title, "text", "deadaxle", {}, rt::SmallIcon::Bell, now));
    Recording desktop("Refused");
    const rt::DeliveryReport r = rt::DeliverDue(store, desktop, now);
    EXPECT_EQ(r.shown, 2);
    EXPECT_EQ(r.kept, 1);
    EXPECT_EQ(r.problem, "refused (test)");
    EXPECT_EQ(desktop.shown, (std::vector<std::string>{"Overdue", "Due now"})) << "soonest first";
    std::vector<std::string> left;
    for (const rt::PendingNotification& n : store.Pending()) left.push_back(n.title);
    EXPECT_EQ(left, (std::vector<std::string>{"Refused", "Later"}));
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
