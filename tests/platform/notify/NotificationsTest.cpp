// The pending notifications in the store's database and the command that lists
// and delivers them, in a temporary data folder: the command runs as a child
// process, on a session bus of the test's own with a notification service that
// records what it is sent.
#include "platform/notify/NotificationsCommand.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>

#include "platform/runtime/core/Application.h"
#include "platform/runtime/services/PrefsStore.h"
#include "tests/platform/notify/SessionBus.h"
#include "tests/platform/runtime/services/StoreLock.h"
#include "tests/platform/runtime/services/TempFolder.h"

namespace {

using std::chrono::hours;
using Answer = rt::test::NotificationService::Answer;
constexpr auto npos = std::string::npos;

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
    // `deadaxle notifications ARGS` with its output and error lines; on `bus`, or
    // without any session bus when it is empty.
    std::string Run(const std::string& args, int& status, const std::string& bus = {}) {
        const std::string env = bus.empty() ? "env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY"
                                            : "env -u DISPLAY DBUS_SESSION_BUS_ADDRESS=" + bus;
        const std::string cmd = env + " timeout 120 " + DEADAXLE_GAME_BINARY + " --data-dir " + dataDir.string() +
                                " notifications " + args + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        char buf[512];
        while (p && fgets(buf, sizeof buf, p)) out += buf;
        status = p ? WEXITSTATUS(pclose(p)) : -1;
        return out;
    }
    // A session bus of our own, or a skip when this machine cannot start one.
    bool StartBus() {
        bus.emplace();
        return !bus->address().empty();
    }
    // Runs SQL on the store's file as it stands, as a hand edit would.
    void Sql(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dataDir / "prefs.db").c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
        sqlite3_free(error);
        sqlite3_close(db);
    }
    int RowsLeft() {
        sqlite3* db = nullptr;
        sqlite3_stmt* st = nullptr;
        int n = -1;
        if (sqlite3_open((dataDir / "prefs.db").c_str(), &db) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "SELECT count(*) FROM notifications", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
        return n;
    }
    rt::NotificationStore Store() { return rt::NotificationStore(dataDir); }

    rt::test::TempFolder data;
    const std::filesystem::path dataDir = data.path();
    std::optional<rt::test::SessionBus> bus;
};

TEST_F(Notifications, PendingOnesLiveBesideThePrefsAndSurviveTheProcess) {
    rt::PrefsStore prefs(dataDir);
    prefs.SetInt("Currency", 7);
    rt::NotificationStore store = Store();
    const auto now = rt::WallClock::now();
    ASSERT_TRUE(store.Schedule(hours(48), "Later", "second", "deadaxle", {0, 0, 1, 1}, rt::SmallIcon::Bell, now));
    ASSERT_TRUE(store.Schedule(hours(1), "Soon", "it's \"quoted\"; DROP TABLE notifications", "deadaxle",
                               {1, 0, 0, 1}, rt::SmallIcon::Star, now));
    // Beyond what the clock can hold: refused rather than wrapped round to the past.
    EXPECT_FALSE(store.Schedule(rt::WallClock::duration::max(), "Far", "", "deadaxle", {}, rt::SmallIcon::Bell, now));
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
    EXPECT_NE(listed.find("Soon - it's"), npos) << listed;
    EXPECT_NE(listed.find(rt::FormatUtc(pending[1].due) + "  Later - second"), npos) << listed;

    EXPECT_TRUE(store.CancelAll());
    EXPECT_NE(Run("list", status).find("No pending notifications"), npos);
    EXPECT_EQ(Run("launch", status).find("usage"), 0u);
    EXPECT_EQ(status, 2);
}

// Due means due at or before the moment of delivery, to the millisecond the store
// keeps: what is shown goes, soonest first; what the desktop refused and what is
// due a millisecond later stay for the next delivery.
TEST_F(Notifications, DeliveryShowsAndRemovesEachDueOneAndKeepsTheRest) {
    rt::NotificationStore store = Store();
    // On a whole millisecond, as the store keeps times: "Due now" is due at this very moment.
    const rt::WallClock::time_point now = std::chrono::time_point_cast<std::chrono::milliseconds>(rt::WallClock::now());
    using std::chrono::milliseconds;
    for (const auto& [delay, title] :
         {std::pair<rt::WallClock::duration, const char*>{-hours(2), "Overdue"}, {milliseconds(0), "Due now"},
          {-hours(1), "Refused"}, {milliseconds(1), "Next millisecond"}})
        ASSERT_TRUE(store.Schedule(delay, title, "text", "deadaxle", {}, rt::SmallIcon::Bell, now));
    Recording desktop("Refused");
    const rt::DeliveryReport r = rt::DeliverDue(store, desktop, now);
    EXPECT_EQ(r.shown, 2);
    EXPECT_EQ(r.kept, 1);
    EXPECT_EQ(r.problem, "the notification service refused it (refused (test))");
    EXPECT_EQ(desktop.shown, (std::vector<std::string>{"Overdue", "Due now"})) << "soonest first";
    std::vector<std::string> left;
    for (const rt::PendingNotification& n : store.Pending()) left.push_back(n.title);
    EXPECT_EQ(left, (std::vector<std::string>{"Refused", "Next millisecond"}));
}

// Rows as the file may hold them, edited by hand or written by something else:
// what `list` and `deliver` say, their exit status, what the desktop is sent and
// what stays. A row that cannot be read is never shown (a due time past what the
// clock holds once read as 1816, due at once); a table that cannot be read is a
// failure, never "No pending notifications".
TEST_F(Notifications, RowsAndTablesAsTheFileHoldsThem) {
    if (!StartBus()) GTEST_SKIP() << "dbus-daemon cannot be started here";
    rt::test::NotificationService service(bus->address(), Answer::Show);
    ASSERT_TRUE(service.ready());
    const int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(rt::WallClock::now().time_since_epoch()).count();
    const int64_t year = 31'557'600'000;
    auto row = [now](std::string due, std::string title = "'Due'", std::string scheduled = {}, std::string red = "0",
                     std::string kind = "0") {
        if (scheduled.empty()) scheduled = std::to_string(now - 60'000);
        return fmt::format("INSERT INTO notifications (scheduled_ms, due_ms, title, body, icon, red, green, blue, alpha, "
                           "kind) VALUES ({}, {}, {}, 'body', 'deadaxle', {}, 0, 1, 1, {});",
                           scheduled, due, title, red, kind);
    };
    const std::string dueNow = row(std::to_string(now - 3'600'000));
    std::string many;
    for (int i = 0; i < 3000; ++i) many += row(std::to_string(now - (i + 1) * 60'000), fmt::format("'R{}'", i));

    struct Case {
        std::string name;
        std::string sql;  // run on a store with an empty table; "garbage": the file is no database
        int listStatus;
        std::string listSays;
        int deliverStatus;
        std::string deliverSays;
        std::vector<std::string> shown;
        int left;  // rows in the table afterwards; -1: no table to count
    };
    const std::string unholdable = "its due time is not a time the clock can hold";
    const Case cases[] = {
        {"one due, one not yet", dueNow + row(std::to_string(now + 5 * 3'600'000), "'Later'"), 0, "Due - body  [due, Bell]",
         0, "Delivered 1 notification\n", {"Due"}, 1},
        {"due 300 years ahead", row(std::to_string(now + 300 * year)), 3, unholdable, 3, unholdable, {}, 1},
        {"due 400 years ago", row(std::to_string(now - 400 * year)), 3, unholdable, 3, unholdable, {}, 1},
        {"a due time in words", row("'tomorrow'"), 3, unholdable, 3, unholdable, {}, 1},
        {"scheduled at no time", row(std::to_string(now), "'Due'", "9223372036854775807"), 3,
         "its time of scheduling is not a time", 3, "its time of scheduling is not a time", {}, 1},
        {"a title that is no text, beside a good one", dueNow + row(std::to_string(now), "x'00'"), 3,
         "its title is not text", 3, "Delivered 1 notification", {"Due"}, 1},
        {"a colour in words", row(std::to_string(now), "'Due'", {}, "'red'"), 3, "small-icon colour", 3,
         "small-icon colour", {}, 1},
        {"an unknown icon kind", row(std::to_string(now), "'Due'", {}, "0", "9"), 3, "small-icon kind", 3,
         "small-icon kind", {}, 1},
        {"3000 due at once", many, 0, "R2999 - body", 0,
         "Dropped 2997 older due notifications: at most 3 are shown at once, the newest", {"R2", "R1", "R0"}, 0},
        {"a table of other columns",
         "DROP TABLE notifications; CREATE TABLE notifications (id INTEGER PRIMARY KEY, message TEXT);"
         "INSERT INTO notifications (message) VALUES ('hello');",
         3, "is not the one the game writes", 3, "is not the one the game writes", {}, 1},
        {"a file that is no database", "garbage", 3, "Cannot read the pending notifications", 3,
         "Cannot read the pending notifications", {}, -1},
    };
    size_t seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(dataDir / ("prefs.db" + std::string(suffix)));
        ASSERT_TRUE(Store().CancelAll());  // the tables, empty
        if (c.sql == "garbage") std::ofstream(dataDir / "prefs.db", std::ios::trunc) << std::string(4096, 'x');
        else Sql("BEGIN;" + c.sql + "COMMIT;");

        int status = -1;
        const std::string listed = Run("list", status, bus->address());
        EXPECT_EQ(status, c.listStatus);
        EXPECT_NE(listed.find(c.listSays), npos) << listed.substr(0, 2000);
        const std::string delivered = Run("deliver", status, bus->address());
        EXPECT_EQ(status, c.deliverStatus);
        EXPECT_NE(delivered.find(c.deliverSays), npos) << delivered.substr(0, 2000);
        const std::vector<std::string> shown = service.shown();
        EXPECT_EQ(std::vector<std::string>(shown.begin() + std::ptrdiff_t(seen), shown.end()), c.shown);
        seen = shown.size();
        EXPECT_EQ(RowsLeft(), c.left);
    }
}

// Marked before it is shown and removed after: a reminder reaches the desktop at
// most once, whenever another process holds the store, and the line says why
// the others wait.
TEST_F(Notifications, EachDueReminderIsShownAtMostOnceWhateverHoldsTheStore) {
    if (!StartBus()) GTEST_SKIP() << "dbus-daemon cannot be started here";
    rt::test::NotificationService service(bus->address(), Answer::Show);
    ASSERT_TRUE(service.ready());
    rt::NotificationStore store = Store();
    const auto now = rt::WallClock::now();
    ASSERT_TRUE(store.Schedule(-hours(2), "First", "", "deadaxle", {}, rt::SmallIcon::Bell, now));
    ASSERT_TRUE(store.Schedule(-hours(1), "Second", "", "deadaxle", {}, rt::SmallIcon::Bell, now));

    // Held through the whole delivery: nothing can be marked, so nothing is shown.
    int status = 0;
    {
        rt::test::StoreLock other(store.file());
        const std::string out = Run("deliver", status, bus->address());
        EXPECT_EQ(status, 1);
        EXPECT_NE(out.find("kept 2 that are due: the store cannot be written (database is locked)"), npos) << out;
    }
    EXPECT_TRUE(service.shown().empty());

    // Taken between showing and removing: the shown ones stay marked, and the next
    // delivery removes them without showing them again.
    class TakesTheStore : public rt::DesktopNotifier {
    public:
        explicit TakesTheStore(std::filesystem::path file) : file(std::move(file)) {}
        bool Available(std::string&) override { return true; }
        bool Show(const rt::PendingNotification& n, std::string&) override {
            shown.push_back(n.title);
            if (!other) other.emplace(file);
            return true;
        }
        std::filesystem::path file;
        std::vector<std::string> shown;
        std::optional<rt::test::StoreLock> other;
    } taking(store.file());
    const rt::DeliveryReport r = rt::DeliverDue(store, taking, now);
    EXPECT_EQ(taking.shown, (std::vector<std::string>{"First"})) << "nothing is shown that cannot be marked";
    EXPECT_EQ(r.shown, 1);
    EXPECT_EQ(r.unremoved, 1);
    EXPECT_EQ(r.kept, 1);
    taking.other.reset();
    EXPECT_NE(Run("list", status, bus->address()).find("First -   [shown, Bell]"), npos);

    const std::string out = Run("deliver", status, bus->address());
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("Delivered 1 notification\n"), npos) << out;
    EXPECT_EQ(service.shown(), (std::vector<std::string>{"Second"}));
    EXPECT_EQ(RowsLeft(), 0);
}

// Without a notification service that shows them (no session bus, nothing
// answering on it, or a service that refuses) due reminders stay pending, and
// the command says why and fails, so that the user timer records it.
TEST_F(Notifications, WithoutAServiceThatShowsThemDueOnesStayPendingWithTheReason) {
    if (!StartBus()) GTEST_SKIP() << "dbus-daemon cannot be started here";
    struct Case {
        std::string name;
        bool onBus;
        std::optional<Answer> service;
        int status;
        std::string says;
        int left;
    };
    const Case cases[] = {
        {"no session bus", false, std::nullopt, 1, "kept 1 that is due: no session bus", 1},
        {"nothing answering on the bus", true, std::nullopt, 1,
         "kept 1 that is due: no notification service answers on the session bus", 1},
        {"a service that refuses", true, Answer::Refuse, 1,
         "kept 1 that is due: the notification service refused it (notifications are switched off)", 1},
        {"a service that shows", true, Answer::Show, 0, "Delivered 1 notification\n", 0},
    };
    ASSERT_TRUE(Store().Schedule(-hours(1), "Due", "now", "deadaxle", {}, rt::SmallIcon::Bell));
    ASSERT_TRUE(Store().Schedule(hours(5), "Not yet", "later", "deadaxle", {}, rt::SmallIcon::Bell));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<rt::test::NotificationService> service;
        if (c.service) {
            service.emplace(bus->address(), *c.service);
            ASSERT_TRUE(service->ready());
        }
        int status = -1;
        const std::string out = Run("deliver", status, c.onBus ? bus->address() : std::string());
        EXPECT_EQ(status, c.status);
        EXPECT_NE(out.find(c.says), npos) << out;
        EXPECT_EQ(RowsLeft(), c.left + 1) << "the one not yet due stays";
    }
}

}  // namespace
