// The store on SQLite. Values are bound to prepared statements, never written into
// SQL. WAL with synchronous=FULL: a commit is fsynced before the call returns, so a
// write that has returned survives a crash of the process or of the machine.
//
// [SECTION] Statements
// [SECTION] Opening, checking and setting aside a damaged file
// [SECTION] Reads and writes
// [SECTION] Transactions
// [SECTION] The engine's store
#include "platform/runtime/services/PrefsStore.h"

#include <sqlite3.h>

#include <cassert>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <optional>

#include "platform/runtime/core/Log.h"
#include "platform/runtime/services/DataFolder.h"
#include "platform/runtime/core/Engine.h"

namespace rt {

const char* PrefKindName(PrefKind kind) {
    switch (kind) {
    case PrefKind::Int: return "int";
    case PrefKind::Float: return "float";
    case PrefKind::String: return "string";
    }
    return "int";
}

namespace {

// The kind check is written with OR rather than IN (...): SQLite evaluates an IN
// list of three through a temporary table built for every row written, which made
// each write allocate and zero about 90 KB (several times the cost of the write).
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key TEXT PRIMARY KEY, "
    "kind TEXT NOT NULL CHECK (kind = 'int' OR kind = 'float' OR kind = 'string'), "
    "value NOT NULL)";

// Why a file cannot serve as the store: its content (set it aside) or the system
// (permissions, a full disk: leave the file alone).
enum class OpenFailure { None, Damaged, System };

OpenFailure Classify(int rc) {
    switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return OpenFailure::None;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_ERROR:  // e.g. a table of the same name with other columns
    case SQLITE_SCHEMA: return OpenFailure::Damaged;
    default: return OpenFailure::System;
    }
}

std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// A file that is neither empty nor starts with SQLite's header is no database;
// it is set aside without letting SQLite touch it.
bool HasForeignHeader(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size == 0) return false;
    static const char kHeader[16] = "SQLite format 3";  // with its terminating zero
    char head[16] = {};
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;  // unreadable is not damaged: SQLite's open reports it and the file stays
    in.read(head, sizeof head);
    return in.gcount() < 16 || std::memcmp(head, kHeader, 16) != 0;
}

// A name beside `stem` that nothing has yet: stem, stem-2, stem-3...
std::string FreeName(const std::string& stem, const char* suffix = "") {
    std::error_code ec;
    std::string name = stem;
    for (int n = 2; std::filesystem::exists(name + suffix, ec); ++n) name = stem + "-" + std::to_string(n);
    return name;
}

// A write-ahead log whose store file is missing or empty belongs to no store
// that SQLite would open: it would delete the log, and with it the commits it
// holds. That happens when setting a damaged store aside was cut short between
// moving the file and moving its log. The log is kept instead: beside the store
// that was set aside last, when that one went without its log, else under a
// name of its own.
void KeepOrphanLog(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path wal = file.string() + "-wal";
    const auto walSize = fs::file_size(wal, ec);
    if (ec || walSize == 0) return;
    const auto size = fs::file_size(file, ec);
    if (!ec && size > 0) return;
    const std::string prefix = file.filename().string() + ".corrupt-";
    std::string newest;
    for (const auto& e : fs::directory_iterator(file.parent_path(), ec)) {
        const std::string name = e.path().filename().string();
        const bool companion = name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
        if (name.starts_with(prefix) && !companion && name > newest) newest = name;
    }
    std::string kept;
    if (!newest.empty() && !fs::exists(file.parent_path() / (newest + "-wal"), ec)) kept = (file.parent_path() / newest).string();
    else kept = FreeName(file.string() + ".orphan-" + TimeStamp(), "-wal");
    fs::rename(wal, kept + "-wal", ec);
    if (ec) {
        log::Error("The settings store {} has a write-ahead log without its file, which cannot be moved aside: {}",
                   file.string(), ec.message());
        return;
    }
    fs::remove(file.string() + "-shm", ec);  // the log's index, rebuilt from the log when it is opened
    log::Error("The settings store {} has a write-ahead log without its file; kept it as {}", file.string(),
               kept + "-wal");
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Statements
// ---------------------------------------------------------------------------

// A prepared statement, reset after every use.
class Stmt {
public:
    Stmt() = default;
    ~Stmt() { sqlite3_finalize(s); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    int Prepare(sqlite3* db, const char* sql) { return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr); }
    sqlite3_stmt* get() const { return s; }

private:
    sqlite3_stmt* s = nullptr;
};

// Binds and resets a statement for the length of one call.
class Use {
public:
    explicit Use(Stmt& st) : s(st.get()) {}
    ~Use() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    void Text(int i, std::string_view v) { sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT); }
    int Step() { return sqlite3_step(s); }
    sqlite3_stmt* operator*() const { return s; }

private:
    sqlite3_stmt* s;
};

struct PrefsStore::Statements {
    Stmt get, set, has, remove, removeAll, list;
    Stmt begin, commit, rollback;
};

// ---------------------------------------------------------------------------
// [SECTION] Opening
// ---------------------------------------------------------------------------

PrefsStore::PrefsStore(const std::filesystem::path& folder) : folderPath(folder), filePath(folder / "prefs.db") {
    std::error_code ec;
    std::filesystem::create_directories(folderPath, ec);
    if (ec) {
        log::Error("Cannot create the data folder {}: {}; settings will not be kept after this session",
                   folderPath.string(), ec.message());
        OpenInMemory();
        return;
    }
    if (!OpenFile()) OpenInMemory();
}

PrefsStore::~PrefsStore() { CloseDb(); }

void PrefsStore::CloseDb() {
    st.reset();  // statements first: sqlite3_close refuses a connection with live ones
    if (db) sqlite3_close(db);
    db = nullptr;
}

bool PrefsStore::Exec(const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        log::Error("Settings store {}: {}", filePath.string(), message ? message : sqlite3_errstr(rc));
    }
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

namespace {
// SQLite's quick check of the open file: its first line in `verdict` ("ok" when
// sound); SQLITE_DONE, or the error.
int QuickCheck(sqlite3* db, std::string& verdict) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(stmt, 0);
        if (verdict.empty() && text) verdict = reinterpret_cast<const char*>(text);
    }
    sqlite3_finalize(stmt);
    return rc;
}

// A table of our name from something else (other columns) is not ours to convert
// to WAL and fill: SQLITE_OK when there is none or it is ours, else the error and
// the `stage` that met it.
int CheckPrefsTable(sqlite3* db, const char*& stage) {
    sqlite3_stmt* stmt = nullptr;
    stage = "schema";
    int rc = sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'", -1, &stmt,
                                nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc == SQLITE_ROW) {
        stage = "table";
        rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &stmt, nullptr);
        sqlite3_finalize(stmt);
        return rc;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}
// A connection just made: the log journal, full syncs and the table. False with the
// failing result code and the stage it failed at.
bool SetUpConnection(sqlite3* db, int& rc, const char*& stage) {
    stage = "journal mode";
    sqlite3_stmt* mode = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &mode, nullptr);
    if (rc != SQLITE_OK) return false;
    rc = sqlite3_step(mode);
    sqlite3_finalize(mode);
    if (rc != SQLITE_ROW) return false;
    stage = "synchronous";
    rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return false;
    stage = "table";
    rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK;
}

// A file that opens for writing may still refuse every write: a -wal or -shm left
// behind by a run as another user (root), say. One write lock taken here finds out,
// so that such a store opens for reading, said once, instead of failing at each
// write. A store another process is writing (busy) can be written.
int TryAWrite(sqlite3* db) {
    sqlite3_busy_timeout(db, 0);
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, 2000);
    return rc;
}

// The browser keeps files in memory: each commit is written through to the page's
// lasting storage. The hook takes over from SQLite's own checkpoints, so it makes
// them at the same size. Elsewhere the file is the lasting storage.
void WriteThroughToThePage([[maybe_unused]] sqlite3* db) {
#ifdef __EMSCRIPTEN__
    // The browser keeps files in memory, and the page keeps them: each commit is
    // checkpointed into the database file at once (the page copies one small
    // file, not a growing -wal) and kept before the commit returns. The hook
    // takes over from SQLite's own checkpoints.
    sqlite3_wal_hook(
        db,
        [](void*, sqlite3* connection, const char* name, int) {
            sqlite3_wal_checkpoint_v2(connection, name, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
            if (const char* file = sqlite3_db_filename(connection, name)) PersistDataFolder(file);
            return SQLITE_OK;
        },
        nullptr);
#endif
}

}  // namespace

// A store that is not damaged but cannot be opened for writing: read only when the
// player can read it, else none. True when the progress it holds shows.
bool PrefsStore::OpenAnyway(const std::string& reason) {
    // A store the player can read but not write (a read-only folder or file):
    // the progress it holds still shows.
    if (OpenReadOnly()) {
        log::Error("The settings store {} can only be read ({}); progress is shown but changes will not be "
                   "kept",
                   filePath.string(), reason);
        return true;
    }
    log::Error("Cannot open the settings store {} ({}); settings will not be kept after this session",
               filePath.string(), reason);
    return false;
}

// Sets the damaged file aside with its companions under the same new stem, so that
// the pair can still be opened together. A -wal file is never removed on its own.
// False, with an error line, when they cannot all be moved.
bool PrefsStore::SetAside(const std::string& reason) {
    // Set the file aside with its companions under the same new stem, so that the
    // pair can still be opened together. A -wal file is never removed on its own;
    // should this be cut short after the file has gone, the next open keeps the
    // log beside it (KeepOrphanLog).
    const std::string aside = FreeName(filePath.string() + ".corrupt-" + TimeStamp());
    std::error_code ec;
    std::filesystem::rename(filePath, aside, ec);
    if (ec) {
        log::Error("The settings store {} is damaged ({}) and cannot be moved aside: {}; settings will not be "
                   "kept after this session",
                   filePath.string(), reason, ec.message());
        return false;
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::filesystem::path companion = filePath.string() + suffix;
        if (!std::filesystem::exists(companion, ec)) continue;
        std::filesystem::rename(companion, aside + suffix, ec);
        if (ec) {
            // The fresh store must not pick up the old log: keep the session in memory.
            log::Error("The settings store {} is damaged ({}); moved it to {} but not its {} file: {}",
                       filePath.string(), reason, aside, suffix, ec.message());
            return false;
        }
    }
    log::Error("The settings store {} is damaged ({}); moved it to {} and started a fresh store",
               filePath.string(), reason, aside);
    return true;
}

// Opens the file and checks it. Returns false when the store has to live in
// memory; sets a damaged file aside and starts a fresh one.
bool PrefsStore::OpenFile() {
    KeepOrphanLog(filePath);
    std::string reason;
    OpenFailure failure = OpenFailure::None;
    auto fail = [&](int rc, const char* what) {
        failure = Classify(rc);
        reason = fmt::format("{}: {}", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        return false;
    };

    auto connect = [&]() -> bool {
        const int rc = sqlite3_open_v2(filePath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return fail(rc, "open");
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 2000);  // the prefs command may be writing at the same time
        return true;
    };

    // The file is checked on a connection of its own that closes without
    // checkpointing the log into a damaged file or deleting the log: if the file is
    // set aside, it goes as it was.
    auto check = [&]() -> bool {
        if (HasForeignHeader(filePath)) {
            failure = OpenFailure::Damaged;
            reason = "not a database";
            return false;
        }
        if (!connect()) return false;
        int on = 1;
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &on);

        std::string verdict;
        if (const int rc = QuickCheck(db, verdict); rc != SQLITE_DONE) return fail(rc, "quick check");
        if (verdict != "ok") {
            failure = OpenFailure::Damaged;
            reason = "quick check: " + verdict;
            return false;
        }
        const char* stage = nullptr;
        if (const int rc = CheckPrefsTable(db, stage); rc != SQLITE_OK) return fail(rc, stage);
        CloseDb();
        return true;
    };

    auto open = [&]() -> bool {
        if (!connect()) return false;
        int rc = SQLITE_OK;
        const char* stage = nullptr;
        if (!SetUpConnection(db, rc, stage)) return fail(rc, stage);
        rc = TryAWrite(db);
        if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY) {
            fail(rc, "trying a write");
            failure = OpenFailure::System;
            return false;
        }
        if (!Prepare()) return fail(sqlite3_errcode(db), "statements");
        WriteThroughToThePage(db);
        return true;
    };
    auto attempt = [&] { return check() && open(); };

    if (attempt()) return true;
    CloseDb();
    if (failure != OpenFailure::Damaged) return OpenAnyway(reason);
    if (!SetAside(reason)) return false;
    if (attempt()) return true;
    CloseDb();
    log::Error("Cannot start a fresh settings store {} ({}); settings will not be kept after this session",
               filePath.string(), reason);
    return false;
}

namespace {
// A file name as the path of a file: URI ("%", "?" and "#" escaped).
std::string FileUri(const std::filesystem::path& file, const char* query) {
    std::string uri = "file:";
    for (char c : file.string()) {
        if (c == '%' || c == '?' || c == '#') uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        else uri += c;
    }
    return uri + query;
}
}  // namespace

// Read-only, first as a normal reader; when the folder will not take the WAL
// index (-shm) either, as an immutable file, which needs no companion files.
bool PrefsStore::OpenReadOnly() {
    for (const char* query : {"", "?immutable=1"}) {
        CloseDb();
        if (!std::filesystem::exists(filePath) || HasForeignHeader(filePath)) return false;
        if (sqlite3_open_v2(FileUri(filePath, query).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
            SQLITE_OK)
            continue;
        sqlite3_extended_result_codes(db, 1);
        sqlite3_stmt* probe = nullptr;
        bool readable = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs LIMIT 1", -1, &probe, nullptr) ==
                        SQLITE_OK;
        if (readable) {
            const int rc = sqlite3_step(probe);
            readable = rc == SQLITE_ROW || rc == SQLITE_DONE;
        }
        sqlite3_finalize(probe);
        if (readable && Prepare()) {
            readOnly = true;
            return true;
        }
    }
    CloseDb();
    return false;
}

void PrefsStore::OpenInMemory() {
    CloseDb();
    memoryOnly = true;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK || !Prepare()) {
        // Only an allocation failure gets here; every call then returns its default.
        log::Error("Cannot start a settings store in memory");
        CloseDb();
    }
}

bool PrefsStore::Prepare() {
    auto s = std::make_unique<Statements>();
    const bool ok =
        s->get.Prepare(db, "SELECT kind, value FROM prefs WHERE key = ?1") == SQLITE_OK &&
        s->set.Prepare(db,
                       "INSERT INTO prefs(key, kind, value) VALUES (?1, ?2, ?3) "
                       "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value") == SQLITE_OK &&
        s->has.Prepare(db, "SELECT 1 FROM prefs WHERE key = ?1") == SQLITE_OK &&
        s->remove.Prepare(db, "DELETE FROM prefs WHERE key = ?1") == SQLITE_OK &&
        s->removeAll.Prepare(db, "DELETE FROM prefs") == SQLITE_OK &&
        s->list.Prepare(db, "SELECT key, kind, value FROM prefs ORDER BY key") == SQLITE_OK &&
        s->begin.Prepare(db, "BEGIN IMMEDIATE") == SQLITE_OK && s->commit.Prepare(db, "COMMIT") == SQLITE_OK &&
        s->rollback.Prepare(db, "ROLLBACK") == SQLITE_OK;
    if (ok) st = std::move(s);
    return ok;
}

// ---------------------------------------------------------------------------
// [SECTION] Reads and writes
// ---------------------------------------------------------------------------

namespace {

// The value of a row, when it is of `kind` and fits it.
std::optional<PrefEntry> ReadRow(sqlite3_stmt* s, int kindCol, int valueCol) {
    const auto* kindText = reinterpret_cast<const char*>(sqlite3_column_text(s, kindCol));
    const std::string_view kind = kindText ? kindText : "";
    const int type = sqlite3_column_type(s, valueCol);
    PrefEntry e;
    if (kind == "int" && type == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(s, valueCol);
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
        e.kind = PrefKind::Int;
        e.value = int(v);
    } else if (kind == "float" && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
        const double v = sqlite3_column_double(s, valueCol);
        if (!std::isfinite(v) || std::abs(v) > std::numeric_limits<float>::max()) return std::nullopt;
        e.kind = PrefKind::Float;
        e.value = float(v);
    } else if (kind == "string" && type == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, valueCol));
        e.kind = PrefKind::String;
        e.value = std::string(text, size_t(sqlite3_column_bytes(s, valueCol)));
    } else {
        return std::nullopt;  // written by hand with another type: reads as missing
    }
    return e;
}

}  // namespace

int PrefsStore::GetInt(std::string_view key, int defaultValue) {
    if (!st) return defaultValue;
    Use q(st->get);
    q.Text(1, key);
    if (q.Step() != SQLITE_ROW) return defaultValue;
    const auto e = ReadRow(*q, 0, 1);
    return e && e->kind == PrefKind::Int ? std::get<int>(e->value) : defaultValue;
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) {
    if (!st) return defaultValue;
    Use q(st->get);
    q.Text(1, key);
    if (q.Step() != SQLITE_ROW) return defaultValue;
    const auto e = ReadRow(*q, 0, 1);
    return e && e->kind == PrefKind::Float ? std::get<float>(e->value) : defaultValue;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) {
    if (!st) return std::string(defaultValue);
    Use q(st->get);
    q.Text(1, key);
    if (q.Step() != SQLITE_ROW) return std::string(defaultValue);
    auto e = ReadRow(*q, 0, 1);
    return e && e->kind == PrefKind::String ? std::get<std::string>(std::move(e->value)) : std::string(defaultValue);
}

bool PrefsStore::HasKey(std::string_view key) {
    if (!st) return false;
    Use q(st->has);
    q.Text(1, key);
    return q.Step() == SQLITE_ROW;
}

void PrefsStore::NoteWriteFailed() {
    if (txDepth > 0) txFailed = true;
}

// Inside a transaction that can no longer commit, a write is refused: SQLite rolls
// a transaction back by itself on some errors (a full disk), and a write after
// that would otherwise be committed on its own, breaking all-or-nothing.
bool PrefsStore::CanWrite() {
    if (!st) return false;
    if (readOnly) {  // said once, when the store was opened
        NoteWriteFailed();
        return false;
    }
    if (txDepth > 0 && (txFailed || sqlite3_get_autocommit(db))) {
        txFailed = true;
        return false;
    }
    return true;
}

bool PrefsStore::Write(std::string_view key, PrefKind kind, const std::variant<int, float, std::string_view>& value) {
    if (!CanWrite()) return false;
    Use q(st->set);
    q.Text(1, key);
    q.Text(2, PrefKindName(kind));
    if (const int* i = std::get_if<int>(&value)) sqlite3_bind_int64(*q, 3, *i);
    else if (const float* f = std::get_if<float>(&value)) sqlite3_bind_double(*q, 3, double(*f));
    else q.Text(3, std::get<std::string_view>(value));
    const int rc = q.Step();
    if (rc != SQLITE_DONE) {
        log::Error("Cannot store \"{}\" in {}: {}", key, filePath.string(), sqlite3_errmsg(db));
        NoteWriteFailed();
        return false;
    }
    return true;
}

bool PrefsStore::SetInt(std::string_view key, int value) { return Write(key, PrefKind::Int, value); }

bool PrefsStore::SetFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        log::Error("Cannot store \"{}\": {} is not a finite number", key, value);
        NoteWriteFailed();
        return false;
    }
    return Write(key, PrefKind::Float, value);
}

bool PrefsStore::SetString(std::string_view key, std::string_view value) {
    return Write(key, PrefKind::String, value);
}

bool PrefsStore::DeleteKey(std::string_view key) {
    if (!CanWrite()) return false;
    Use q(st->remove);
    q.Text(1, key);
    if (q.Step() != SQLITE_DONE) {
        log::Error("Cannot delete \"{}\" from {}: {}", key, filePath.string(), sqlite3_errmsg(db));
        NoteWriteFailed();
        return false;
    }
    return true;
}

bool PrefsStore::DeleteAll() {
    if (!CanWrite()) return false;
    Use q(st->removeAll);
    if (q.Step() != SQLITE_DONE) {
        log::Error("Cannot clear {}: {}", filePath.string(), sqlite3_errmsg(db));
        NoteWriteFailed();
        return false;
    }
    return true;
}

std::vector<PrefEntry> PrefsStore::Entries() {
    std::vector<PrefEntry> out;
    if (!st) return out;
    Use q(st->list);
    while (q.Step() == SQLITE_ROW) {
        auto e = ReadRow(*q, 1, 2);
        if (!e) continue;
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(*q, 0));
        e->key.assign(key ? key : "", size_t(sqlite3_column_bytes(*q, 0)));
        out.push_back(std::move(*e));
    }
    return out;
}

// ---------------------------------------------------------------------------
// [SECTION] Transactions
// ---------------------------------------------------------------------------

// The outermost scope is a real transaction (BEGIN IMMEDIATE takes the write lock
// at once, so no write inside meets a busy database half-way); inner scopes are
// savepoints named by their depth.
PrefsTransaction::PrefsTransaction(PrefsStore& s) : store(s), level(s.txDepth + 1) {
    store.txDepth = level;
    if (level == 1) store.txFailed = false;
    if (!store.st || store.readOnly) {
        store.txFailed = true;
        return;
    }
    if (level == 1) {
        Use q(store.st->begin);
        begun = q.Step() == SQLITE_DONE;
    } else {
        begun = store.Exec(fmt::format("SAVEPOINT prefs_{}", level).c_str());
    }
    if (!begun) {
        log::Error("Cannot start a transaction in {}: {}", store.filePath.string(), sqlite3_errmsg(store.db));
        store.txFailed = true;
    }
}

PrefsTransaction::~PrefsTransaction() {
    if (open) Rollback();
}

bool PrefsTransaction::Commit() {
    if (!open) return false;
    if (store.txDepth != level) {
        log::Error("A settings transaction was committed while an inner one was still open");
        return false;
    }
    if (store.txFailed || !begun || sqlite3_get_autocommit(store.db)) {
        Rollback();
        return false;
    }
    bool ok;
    if (level == 1) {
        Use q(store.st->commit);
        ok = q.Step() == SQLITE_DONE;
        if (!ok) log::Error("Cannot commit to {}: {}", store.filePath.string(), sqlite3_errmsg(store.db));
    } else {
        ok = store.Exec(fmt::format("RELEASE prefs_{}", level).c_str());
    }
    if (!ok) {
        store.txFailed = true;
        Rollback();
        return false;
    }
    open = false;
    store.txDepth = level - 1;
    return true;
}

void PrefsTransaction::Rollback() {
    if (!open) return;
    open = false;
    store.txDepth = level - 1;
    if (!begun || !store.st) return;
    if (level == 1) {
        // Returns an error when SQLite has already rolled back by itself (a full
        // disk, say); either way nothing of the scope is kept.
        Use q(store.st->rollback);
        q.Step();
        store.txFailed = false;
    } else {
        store.Exec(fmt::format("ROLLBACK TO prefs_{0}; RELEASE prefs_{0}", level).c_str());
    }
}

// ---------------------------------------------------------------------------
// [SECTION] The engine's store
// ---------------------------------------------------------------------------

namespace {
struct SharedStore {
    std::unique_ptr<PrefsStore> store;
    std::filesystem::path openedFor;  // the engine's data folder when it was opened
};
// The engine's handle on the store, closed with the engine.
SharedStore& Shared(Engine& engine) { return engine.Registry<SharedStore>(); }
}  // namespace

namespace Prefs {

PrefsStore& Store(Engine& engine) {
    SharedStore& s = Shared(engine);
    const std::filesystem::path now = DataFolderOf(engine.application());
    if (s.store && (s.openedFor == now || s.store->inTransaction())) return *s.store;
    s.store.reset();
    s.store = std::make_unique<PrefsStore>(now);
    s.openedFor = now;
    return *s.store;
}

void Close(Engine& engine) {
    SharedStore& s = Shared(engine);
    assert(!(s.store && s.store->inTransaction()) && "Prefs::Close() inside a PrefsTransaction");
    s.store.reset();
}

int GetInt(Engine& engine, std::string_view key, int defaultValue) { return Store(engine).GetInt(key, defaultValue); }
float GetFloat(Engine& engine, std::string_view key, float defaultValue) {
    return Store(engine).GetFloat(key, defaultValue);
}
std::string GetString(Engine& engine, std::string_view key, std::string_view defaultValue) {
    return Store(engine).GetString(key, defaultValue);
}
bool SetInt(Engine& engine, std::string_view key, int value) { return Store(engine).SetInt(key, value); }
bool SetFloat(Engine& engine, std::string_view key, float value) { return Store(engine).SetFloat(key, value); }
bool SetString(Engine& engine, std::string_view key, std::string_view value) {
    return Store(engine).SetString(key, value);
}
bool HasKey(Engine& engine, std::string_view key) { return Store(engine).HasKey(key); }
bool DeleteKey(Engine& engine, std::string_view key) { return Store(engine).DeleteKey(key); }
bool DeleteAll(Engine& engine) { return Store(engine).DeleteAll(); }

}  // namespace Prefs

}  // namespace rt
