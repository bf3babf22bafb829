#include "platform/notify/Notifications.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/services/DataFolder.h"
#include "platform/runtime/services/PrefsStore.h"

namespace rt {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS notifications ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " scheduled_ms INTEGER NOT NULL, due_ms INTEGER NOT NULL,"
    " title TEXT NOT NULL, body TEXT NOT NULL, icon TEXT NOT NULL,"
    " red REAL NOT NULL, green REAL NOT NULL, blue REAL NOT NULL, alpha REAL NOT NULL,"
    " kind INTEGER NOT NULL)";

int64_t ToMs(WallClock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}
WallClock::time_point FromMs(int64_t ms) {
    return WallClock::time_point(std::chrono::duration_cast<WallClock::duration>(std::chrono::milliseconds(ms)));
}

// One connection for one call: opened on the store's file with the table in place.
class Db {
public:
    explicit Db(const std::filesystem::path& file) {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            Fail("open");
            return;
        }
        sqlite3_busy_timeout(db, 2000);  // the game and the command may meet
        ok = Exec(kSchema);
    }
    ~Db() { sqlite3_close(db); }
    explicit operator bool() const { return ok; }
    bool Exec(const char* sql) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
        Fail(sql);
        return false;
    }
    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) Fail(sql);
        return st;
    }
    bool Step(sqlite3_stmt* st) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
        Fail("step");
        return false;
    }
    void Fail(const char* what) {
        log::Error("Notifications: the database failed ({}): {}", what, db ? sqlite3_errmsg(db) : "no connection");
        ok = false;
    }

private:
    sqlite3* db = nullptr;
    bool ok = false;
};

struct Statement {
    sqlite3_stmt* st;
    ~Statement() { sqlite3_finalize(st); }
};

}  // namespace

const char* SmallIconName(SmallIcon kind) {
    static constexpr const char* names[] = {"Bell", "Star", "Coin", "Warning"};
    const int i = int(kind);
    return i >= 0 && i < 4 ? names[i] : "Bell";
}

NotificationStore::NotificationStore(std::filesystem::path folder) : file(std::move(folder) / "prefs.db") {}

bool NotificationStore::CancelAll() {
    Db db(file);
    return db && db.Exec("DELETE FROM notifications");
}

bool NotificationStore::Schedule(WallClock::duration delay, const std::string& title, const std::string& text,
                                 const std::string& icon, Color color, SmallIcon kind, WallClock::time_point now) {
    Db db(file);
    if (!db) return false;
    Statement s{db.Prepare(
        "INSERT INTO notifications (scheduled_ms, due_ms, title, body, icon, red, green, blue, alpha, kind)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")};
    if (!s.st) return false;
    sqlite3_bind_int64(s.st, 1, ToMs(now));
    sqlite3_bind_int64(s.st, 2, ToMs(now + delay));
    sqlite3_bind_text(s.st, 3, title.c_str(), int(title.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s.st, 4, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s.st, 5, icon.c_str(), int(icon.size()), SQLITE_TRANSIENT);
    sqlite3_bind_double(s.st, 6, color.r);
    sqlite3_bind_double(s.st, 7, color.g);
    sqlite3_bind_double(s.st, 8, color.b);
    sqlite3_bind_double(s.st, 9, color.a);
    sqlite3_bind_int(s.st, 10, int(kind));
    return db.Step(s.st);
}

std::vector<PendingNotification> NotificationStore::Pending() {
    std::vector<PendingNotification> out;
    Db db(file);
    if (!db) return out;
    Statement s{db.Prepare(
        "SELECT id, scheduled_ms, due_ms, title, body, icon, red, green, blue, alpha, kind FROM notifications"
        " ORDER BY due_ms, id")};
    if (!s.st) return out;
    while (sqlite3_step(s.st) == SQLITE_ROW) {
        PendingNotification n;
        n.id = sqlite3_column_int64(s.st, 0);
        n.scheduled = FromMs(sqlite3_column_int64(s.st, 1));
        n.due = FromMs(sqlite3_column_int64(s.st, 2));
        auto text = [&](int col) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s.st, col));
            return p ? std::string(p, size_t(sqlite3_column_bytes(s.st, col))) : std::string();
        };
        n.title = text(3);
        n.text = text(4);
        n.icon = text(5);
        n.color = {float(sqlite3_column_double(s.st, 6)), float(sqlite3_column_double(s.st, 7)),
                   float(sqlite3_column_double(s.st, 8)), float(sqlite3_column_double(s.st, 9))};
        const int kind = sqlite3_column_int(s.st, 10);
        n.kind = kind >= 0 && kind <= int(SmallIcon::Warning) ? SmallIcon(kind) : SmallIcon::Bell;
        out.push_back(std::move(n));
    }
    return out;
}

bool NotificationStore::Remove(int64_t id) {
    Db db(file);
    if (!db) return false;
    Statement s{db.Prepare("DELETE FROM notifications WHERE id = ?")};
    if (!s.st) return false;
    sqlite3_bind_int64(s.st, 1, id);
    return db.Step(s.st);
}

DeliveryReport DeliverDue(NotificationStore& store, DesktopNotifier& notifier, WallClock::time_point now) {
    DeliveryReport report;
    std::vector<PendingNotification> due;
    for (PendingNotification& n : store.Pending())
        if (n.due <= now) due.push_back(std::move(n));
    if (due.empty()) return report;
    if (!notifier.Available(report.problem)) {
        report.kept = int(due.size());
        return report;
    }
    for (const PendingNotification& n : due) {
        std::string error;
        if (notifier.Show(n, error) && store.Remove(n.id)) {
            ++report.shown;
        } else {
            ++report.kept;
            if (report.problem.empty()) report.problem = error;
        }
    }
    return report;
}

namespace Notifications {
NotificationStore Store(const Engine& engine) { return NotificationStore(DataFolderOf(engine.application())); }
bool CancelAll(const Engine& engine) { return Store(engine).CancelAll(); }
bool ScheduleWithAppIcon(const Engine& engine, WallClock::duration delay, const std::string& title,
                         const std::string& text, Color color, SmallIcon kind) {
    return Store(engine).Schedule(delay, title, text, kAppIcon, color, kind);
}
}  // namespace Notifications

}  // namespace rt
