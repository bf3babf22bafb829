// The pending notifications in the store's database: a table of their own beside
// the prefs, and the delivery that shows the due ones.
//
// [SECTION] Database
// [SECTION] Rows
// [SECTION] The store
// [SECTION] Delivery
#include "platform/notify/Notifications.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include <cmath>
#include <initializer_list>
#include <optional>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/services/DataFolder.h"
#include "platform/runtime/services/PrefsStore.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

// AUTOINCREMENT keeps SQLite from giving a removed row's id to a new one, so a mark left behind
// cannot hide a later reminder. Each writing connection runs this text, hence IF NOT EXISTS.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS notifications ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " scheduled_ms INTEGER NOT NULL, due_ms INTEGER NOT NULL,"
    " title TEXT NOT NULL, body TEXT NOT NULL, icon TEXT NOT NULL,"
    " red REAL NOT NULL, green REAL NOT NULL, blue REAL NOT NULL, alpha REAL NOT NULL,"
    " kind INTEGER NOT NULL);"
    // The rows a delivery has handed to the desktop and not yet removed.
    "CREATE TABLE IF NOT EXISTS notifications_shown (id INTEGER PRIMARY KEY)";

using Ms = std::chrono::milliseconds;
// The times the clock can hold (its nanoseconds since the epoch fit 64 bits: some
// 292 years either way), in milliseconds since the epoch as the table keeps them.
constexpr int64_t kLatestMs = std::chrono::duration_cast<Ms>(WallClock::duration::max()).count();
// The casts round towards zero, so both limits lie inside the clock's range: -9223372036854775808
// ns becomes -9223372036854 ms, which FromMs can turn back without overflow.
constexpr int64_t kEarliestMs = std::chrono::duration_cast<Ms>(WallClock::duration::min()).count();

int64_t ToMs(WallClock::time_point t) { return std::chrono::duration_cast<Ms>(t.time_since_epoch()).count(); }
// Only for times from kEarliestMs to kLatestMs.
WallClock::time_point FromMs(int64_t ms) {
    return WallClock::time_point(std::chrono::duration_cast<WallClock::duration>(Ms(ms)));
}

// ---------------------------------------------------------------------------
// [SECTION] Database
// ---------------------------------------------------------------------------

struct Statement {
    sqlite3_stmt* st = nullptr;
    // Finalizing null does nothing, so a Statement that was not prepared is fine. Declare it after
    // its Db: it is then destroyed first, and sqlite3_close refuses while a statement is still
    // open.
    ~Statement() { sqlite3_finalize(st); }
};

// One connection for one call. For writing it creates the folder, the file and
// the tables when missing; for reading it only opens what is there.
class Db {
public:
    enum class Mode { Read, Write };
    // Failures are written to the caller's string, which must outlive the Db. The object tests
    // false when opening or the schema failed, and after any later Fail.
    Db(const fs::path& file, Mode mode, std::string& error) : error(error) {
        std::error_code ec;
        if (mode == Mode::Write) fs::create_directories(file.parent_path(), ec);
        const int flags = mode == Mode::Write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
        if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
            Fail();
            return;
        }
        sqlite3_busy_timeout(db, 2000);  // the game and the command may meet
        ok = mode == Mode::Read || Exec(kSchema);
    }
    ~Db() { sqlite3_close(db); }
    explicit operator bool() const { return ok; }
    // Runs several statements in a row and stops at the first that fails, which can leave a
    // transaction open; CancelAll and ForEach roll it back themselves.
    bool Exec(const char* sql) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
        return Fail();
    }
    bool Prepare(Statement& s, const char* sql) {
        return sqlite3_prepare_v2(db, sql, -1, &s.st, nullptr) == SQLITE_OK || Fail();
    }
    // For statements whose rows are not wanted, as the reset drops the row. The reset also readies
    // the statement for ForEach to bind the next id.
    bool Step(Statement& s) {
        const int rc = sqlite3_step(s.st);
        sqlite3_reset(s.st);
        return rc == SQLITE_DONE || rc == SQLITE_ROW || Fail();
    }
    // Runs each statement once for each id (bound as ?1), all in one transaction.
    bool ForEach(std::initializer_list<const char*> sql, const std::vector<int64_t>& ids) {
        if (!Exec("BEGIN IMMEDIATE")) return false;
        bool done = true;
        // After a failure the remaining statements are skipped. For ids 4 and 7, Remove deletes
        // both rows, then both marks; a failure at the last mark brings all of them back.
        for (const char* each : sql) {
            Statement s;
            done = done && Prepare(s, each);
            for (size_t i = 0; done && i < ids.size(); ++i) {
                sqlite3_bind_int64(s.st, 1, ids[i]);
                done = Step(s);
            }
        }
        if (done && Exec("COMMIT")) return true;
        // Also needed when COMMIT itself fails, which can leave the transaction open. It bypasses
        // Exec so that its own failure cannot overwrite the first reason.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    sqlite3* handle() const { return db; }
    // Returns false so that callers can write "|| Fail()". The message is copied because SQLite
    // owns it and later calls replace it.
    bool Fail() {
        error = db ? sqlite3_errmsg(db) : "cannot open the database";
        ok = false;
        return false;
    }

private:
    sqlite3* db = nullptr;
    std::string& error;
    bool ok = false;
};

// ---------------------------------------------------------------------------
// [SECTION] Rows
// ---------------------------------------------------------------------------

constexpr const char* kColumns = "n.id, n.scheduled_ms, n.due_ms, n.title, n.body, n.icon, n.red, n.green, n.blue, n.alpha, n.kind";

std::optional<int64_t> TimeOf(sqlite3_stmt* s, int col) {
    // A declared column type does not bind SQLite: text can sit in an INTEGER column, and "abc"
    // would be read as 0. FromMs relies on the range test that follows.
    if (sqlite3_column_type(s, col) != SQLITE_INTEGER) return std::nullopt;
    const int64_t ms = sqlite3_column_int64(s, col);
    if (ms < kEarliestMs || ms > kLatestMs) return std::nullopt;
    return ms;
}

// The notification of the current row, or why it cannot be one. Rows come from a
// file the player can edit: every column is checked before it is used.
std::optional<std::string> ReadRow(sqlite3_stmt* s, PendingNotification& n) {
    // Set first so that Read can name a broken row. The column numbers follow kColumns from 0, and
    // 11 is the shown flag that Read's query adds after them, so a new column shifts it.
    n.id = sqlite3_column_int64(s, 0);
    const auto scheduled = TimeOf(s, 1);
    const auto due = TimeOf(s, 2);
    if (!scheduled) return "its time of scheduling is not a time the clock can hold";
    if (!due) return "its due time is not a time the clock can hold";
    n.scheduled = FromMs(*scheduled);
    n.due = FromMs(*due);
    const char* texts[] = {"title", "text", "icon"};
    std::string* into[] = {&n.title, &n.text, &n.icon};
    for (int i = 0; i < 3; ++i) {
        if (sqlite3_column_type(s, 3 + i) != SQLITE_TEXT) return fmt::format("its {} is not text", texts[i]);
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, 3 + i));
        // The length is asked after the text, so it counts the bytes of that same text, and a zero
        // byte inside is kept. The copy is needed because the pointer does not outlast the row.
        into[i]->assign(p, size_t(sqlite3_column_bytes(s, 3 + i)));
    }
    float colour[4];
    for (int i = 0; i < 4; ++i) {
        const int type = sqlite3_column_type(s, 6 + i);
        const double v = sqlite3_column_double(s, 6 + i);
        if ((type != SQLITE_FLOAT && type != SQLITE_INTEGER) || !std::isfinite(v))
            return "its small-icon colour is not four numbers";
        colour[i] = float(v);
    }
    n.color = {colour[0], colour[1], colour[2], colour[3]};
    const int64_t kind = sqlite3_column_int64(s, 10);
    // Compared while still 64 bits wide: cast first, 4294967296 could turn into 0 and pass as
    // Bell.
    if (sqlite3_column_type(s, 10) != SQLITE_INTEGER || kind < 0 || kind > int64_t(SmallIcon::Warning))
        return "its small-icon kind is none of Bell, Star, Coin and Warning";
    n.kind = SmallIcon(kind);
    n.shown = sqlite3_column_int(s, 11) != 0;
    return std::nullopt;
}

}  // namespace

const char* SmallIconName(SmallIcon kind) {
    static constexpr const char* names[] = {"Bell", "Star", "Coin", "Warning"};
    const int i = int(kind);
    return i >= 0 && i < 4 ? names[i] : "Bell";
}

// ---------------------------------------------------------------------------
// [SECTION] The store
// ---------------------------------------------------------------------------

NotificationStore::NotificationStore(std::filesystem::path folder) : path(std::move(folder) / "prefs.db") {}

// Empties both tables in one transaction, so no mark outlives its row. Opening for writing creates
// the database if there is none.
bool NotificationStore::CancelAll() {
    Db db(path, Db::Mode::Write, error);
    if (db && db.Exec("BEGIN IMMEDIATE; DELETE FROM notifications; DELETE FROM notifications_shown; COMMIT")) return true;
    if (db.handle()) sqlite3_exec(db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    log::Error("Notifications: cannot cancel the pending ones in {}: {}", path.string(), error);
    return false;
}

bool NotificationStore::Schedule(WallClock::duration delay, const std::string& title, const std::string& text,
                                 const std::string& icon, Color color, SmallIcon kind, WallClock::time_point now) {
    // In milliseconds the sum cannot overflow; the clock's own units could.
    const int64_t dueMs = ToMs(now) + std::chrono::duration_cast<Ms>(delay).count();
    // Refused before any file is made: with now at 1700000000000 and a delay of 9223372036854, the
    // sum 10923372036854 is above kLatestMs. A negative delay is accepted and is due at the next
    // delivery.
    if (dueMs < kEarliestMs || dueMs > kLatestMs) {
        error = "the due time is not a time the clock can hold";
        log::Error("Notifications: cannot schedule \"{}\": {}", title, error);
        return false;
    }
    Db db(path, Db::Mode::Write, error);
    Statement s;
    if (db && db.Prepare(s,
                         "INSERT INTO notifications (scheduled_ms, due_ms, title, body, icon, red, green, blue, alpha, "
                         "kind) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")) {
        sqlite3_bind_int64(s.st, 1, ToMs(now));
        sqlite3_bind_int64(s.st, 2, dueMs);
        sqlite3_bind_text(s.st, 3, title.c_str(), int(title.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(s.st, 4, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(s.st, 5, icon.c_str(), int(icon.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(s.st, 6, color.r);
        sqlite3_bind_double(s.st, 7, color.g);
        sqlite3_bind_double(s.st, 8, color.b);
        sqlite3_bind_double(s.st, 9, color.a);
        sqlite3_bind_int(s.st, 10, int(kind));
        if (db.Step(s)) return true;
    }
    log::Error("Notifications: cannot schedule \"{}\" in {}: {}", title, path.string(), error);
    return false;
}

// Three outcomes: no rows and no error when nothing was scheduled, an error and no rows when the
// store cannot be read, else the readable rows, with a line in broken for each of the others.
// Nothing is written, so broken rows stay in the table.
PendingList NotificationStore::Read() {
    PendingList list;
    std::error_code ec;
    if (!fs::exists(path, ec)) return list;  // nothing was ever scheduled here
    // Reads `error` when called, so a failed sqlite3_step has to go through db.Fail() first. Rows
    // already gathered are dropped, lest half a list pass for the whole.
    auto failed = [&](const char* what) {
        list.error = fmt::format("{}: {}", what, error);
        list.rows.clear();
        log::Error("Notifications: cannot read the pending ones in {}: {}", path.string(), list.error);
        return list;
    };
    Db db(path, Db::Mode::Read, error);
    if (!db) return failed("the database cannot be opened");
    bool table = false, marks = false;
    {
        Statement s;
        // SQLite looks into the file only now, so one that is not a database fails here and not at
        // opening. LIKE also finds other names with this beginning; the exact comparisons below
        // decide.
        if (!db.Prepare(s, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name LIKE 'notifications%'"))
            return failed("the database cannot be read");
        int rc;
        while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
            const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(s.st, 0));
            table = table || name == "notifications";
            marks = marks || name == "notifications_shown";
        }
        if (rc != SQLITE_DONE) {
            db.Fail();
            return failed("the database cannot be read");
        }
    }
    if (!table) return list;  // a store that has not scheduled anything yet
    // Without the table of marks the flag is a constant 0 and the join falls away, so ReadRow
    // finds column 11 either way. DeliverDue relies on the order: oldest due time first, ties by
    // id.
    const std::string sql =
        fmt::format("SELECT {}, {} FROM notifications n {} ORDER BY n.due_ms, n.id", kColumns,
                    marks ? "s.id IS NOT NULL" : "0", marks ? "LEFT JOIN notifications_shown s ON s.id = n.id" : "");
    Statement s;
    if (!db.Prepare(s, sql.c_str())) return failed("the table \"notifications\" is not the one the game writes");
    int rc;
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
        PendingNotification n;
        if (const auto broken = ReadRow(s.st, n)) list.broken.push_back(fmt::format("reminder {}: {}", n.id, *broken));
        else list.rows.push_back(std::move(n));
    }
    if (rc != SQLITE_DONE) {
        db.Fail();
        return failed("the table \"notifications\" cannot be read");
    }
    return list;
}

// An unreadable store looks empty here, and rows already marked as shown are included; Read lets a
// caller tell.
std::vector<PendingNotification> NotificationStore::Pending() { return Read().rows; }

bool NotificationStore::Remove(const std::vector<int64_t>& ids) {
    if (ids.empty()) return true;
    Db db(path, Db::Mode::Write, error);
    // Row and mark go together; an id that is no longer there counts as removed.
    if (db && db.ForEach({"DELETE FROM notifications WHERE id = ?1", "DELETE FROM notifications_shown WHERE id = ?1"}, ids))
        return true;
    log::Error("Notifications: cannot remove {} from {}: {}", ids.size() == 1 ? "one" : std::to_string(ids.size()),
               path.string(), error);
    return false;
}

bool NotificationStore::MarkShown(int64_t id) {
    Db db(path, Db::Mode::Write, error);
    if (db && db.ForEach({"INSERT OR IGNORE INTO notifications_shown (id) VALUES (?1)"}, {id})) return true;
    log::Error("Notifications: cannot mark reminder {} as shown in {}: {}", id, path.string(), error);
    return false;
}

bool NotificationStore::Unmark(int64_t id) {
    Db db(path, Db::Mode::Write, error);
    if (db && db.ForEach({"DELETE FROM notifications_shown WHERE id = ?1"}, {id})) return true;
    log::Error("Notifications: cannot unmark reminder {} in {}: {}", id, path.string(), error);
    return false;
}

// ---------------------------------------------------------------------------
// [SECTION] Delivery
// ---------------------------------------------------------------------------

DeliveryReport DeliverDue(NotificationStore& store, DesktopNotifier& notifier, WallClock::time_point now) {
    // Each reminder is marked, shown, then removed. If the program stops after the mark, the next
    // delivery finds the row marked and removes it without showing it, so a stop can lose a
    // reminder but not repeat it.
    DeliveryReport report;
    PendingList list = store.Read();
    if (!list.ok()) {
        report.readable = false;
        report.problem = list.error;
        return report;
    }
    report.broken = std::move(list.broken);
    auto note = [&](std::string why) {
        if (report.problem.empty()) report.problem = std::move(why);
    };
    // Call it right after the failure, before another store call replaces the reason.
    auto storeProblem = [&] { return fmt::format("the store cannot be written ({})", store.lastError()); };

    std::vector<int64_t> shownBefore;  // by a delivery that was cut short before removing them
    std::vector<PendingNotification> due;
    for (PendingNotification& n : list.rows) {
        // A marked row goes whatever its due time; an unmarked one that is not yet due stays
        // untouched and uncounted.
        if (n.shown) shownBefore.push_back(n.id);
        else if (n.due <= now) due.push_back(std::move(n));
    }
    if (!store.Remove(shownBefore)) {
        report.unremoved += int(shownBefore.size());
        note(storeProblem());
    }
    if (due.size() > size_t(kMostShownAtOnce)) {
        // The list is sorted, so the oldest are at the front. Were the limit 5 and 8 due, the
        // first 3 would be removed unshown, even if the notifier then proves unavailable.
        const auto older = due.end() - kMostShownAtOnce;
        std::vector<int64_t> ids;
        for (auto it = due.begin(); it != older; ++it) ids.push_back(it->id);
        if (store.Remove(ids)) {
            report.dropped = int(ids.size());
        } else {
            // Still in the store but taken out of the list below, so they wait for a later
            // delivery.
            report.kept += int(ids.size());
            note(storeProblem());
        }
        due.erase(due.begin(), older);
    }
    // Leaves before asking the notifier, whose Available in the browser can prompt the player for
    // permission.
    if (due.empty()) return report;

    std::string why;
    if (!notifier.Available(why)) {
        report.kept += int(due.size());
        note(why);
        return report;
    }
    for (size_t i = 0; i < due.size(); ++i) {
        const PendingNotification& n = due[i];
        // Marked first, so that nothing is shown twice: a row that cannot be
        // marked is not shown, and neither are those after it.
        if (!store.MarkShown(n.id)) {
            // Counts this row and those after it: with 4 due and a failure at i = 1, 3 are kept.
            report.kept += int(due.size() - i);
            note(storeProblem());
            break;
        }
        std::string error;
        if (!notifier.Show(n, error)) {
            ++report.kept;
            note(fmt::format("the notification service refused it ({})", error));
            // With its mark gone the row is tried again next time. The loop goes on, as the next
            // reminder may still be accepted.
            if (!store.Unmark(n.id))
                log::Warning("Notifications: reminder {} stays marked as shown and will be removed unshown", n.id);
            continue;
        }
        ++report.shown;
        // If this fails the mark stays with the row, and the next delivery clears both.
        if (!store.Remove({n.id})) {
            ++report.unremoved;
            note(storeProblem());
        }
    }
    return report;
}

namespace Notifications {
NotificationStore Store(const Engine& engine) { return NotificationStore(DataFolderOf(engine.application())); }
bool CancelAll(const Engine& engine) { return Store(engine).CancelAll(); }
bool ScheduleWithAppIcon(const Engine& engine, WallClock::duration delay, const std::string& title,
                         const std::string& text, Color color, SmallIcon kind) {
    // The store lasts only for this call, so the reason of a failure is found in the log.
    return Store(engine).Schedule(delay, title, text, kAppIcon, color, kind);
}
}  // namespace Notifications

}  // namespace rt
