// Costs of the store, each beside a baseline in the same run: a get and a set per
// call, and 30 sets in one transaction, against the same statements on bare SQLite
// (same file settings); and 30 sets in one transaction against 30 separate ones
// (each of those waits for its own fsync). The ratios are printed at the end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include "bench/PairedRun.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/services/PrefsStore.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder for each benchmark, removed afterwards.
struct Folder {
    fs::path path;
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "deadaxle-bench-XXXXXX").string();
        // mkdtemp writes the chosen name over the six X's, so it needs a mutable string.
        path = mkdtemp(pattern.data());
    }
    ~Folder() {
        std::error_code ec;
        // The error_code overload reports a failed removal in ec instead of throwing a filesystem
        // error out of the destructor. The benchmarks declare the Folder before their database, so
        // the database object is destroyed first.
        fs::remove_all(path, ec);
    }
};

// Bare SQLite with the store's settings: WAL, synchronous=FULL, one prepared statement.
struct Bare {
    sqlite3* db = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    explicit Bare(const fs::path& file) {
        sqlite3_open(file.c_str(), &db);
        // Has to run before the statements are prepared, since SQLite can't compile a statement
        // against a table that doesn't exist.
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                     "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value NOT NULL)",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, "SELECT kind, value FROM prefs WHERE key = ?1", -1, &get, nullptr);
        // An upsert: the first write of a key inserts a row and later ones overwrite it, so the
        // table doesn't grow while the benchmark repeats the same keys.
        sqlite3_prepare_v2(db,
                           "INSERT INTO prefs(key, kind, value) VALUES (?1, 'int', ?2) "
                           "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                           -1, &set, nullptr);
    }
    ~Bare() {
        // Statements go before the connection, because sqlite3_close refuses to close while any
        // are left unfinalized.
        sqlite3_finalize(get);
        sqlite3_finalize(set);
        sqlite3_close(db);
    }
};

void BM_BareSqliteGet(benchmark::State& state) {
    Folder dir;
    Bare bare(dir.path / "bare.db");
    sqlite3_bind_text(bare.set, 1, "Coins", -1, SQLITE_STATIC);
    sqlite3_bind_int(bare.set, 2, 1500);
    // Outside a transaction this single step both inserts the row and commits it, so the loop
    // below always finds a value.
    sqlite3_step(bare.set);
    for (auto _ : state) {
        // SQLITE_TRANSIENT makes SQLite copy the key on each bind, so that copy is part of the
        // measured cost.
        sqlite3_bind_text(bare.get, 1, "Coins", -1, SQLITE_TRANSIENT);
        sqlite3_step(bare.get);
        // Column 1 is the value; column 0 holds the kind.
        benchmark::DoNotOptimize(sqlite3_column_int(bare.get, 1));
        // The statement must be reset before it can be bound and stepped again.
        sqlite3_reset(bare.get);
    }
}
BENCHMARK(BM_BareSqliteGet);

void BM_PrefsGetInt(benchmark::State& state) {
    Folder dir;
    rt::PrefsStore store(dir.path);
    store.SetInt("Coins", 1500);
    for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("Coins"));
}
BENCHMARK(BM_PrefsGetInt);

void BM_BareSqliteSet(benchmark::State& state) {
    Folder dir;
    Bare bare(dir.path / "bare.db");
    int i = 0;
    for (auto _ : state) {
        sqlite3_bind_text(bare.set, 1, "Coins", -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(bare.set, 2, ++i);
        // With no BEGIN around it, each step is a transaction of its own and waits for the disk
        // under synchronous=FULL.
        sqlite3_step(bare.set);
        sqlite3_reset(bare.set);
    }
}
// The minimum time is chosen while the benchmark is registered, before main runs.
BENCHMARK(BM_BareSqliteSet)->MinTime(bench::Smoke() ? 0.001 : 0.3);

void BM_PrefsSetInt(benchmark::State& state) {
    Folder dir;
    rt::PrefsStore store(dir.path);
    int i = 0;
    for (auto _ : state) store.SetInt("Coins", ++i);
}
BENCHMARK(BM_PrefsSetInt)->MinTime(bench::Smoke() ? 0.001 : 0.3);

void BM_BareSqlite30SetsInOneTransaction(benchmark::State& state) {
    Folder dir;
    Bare bare(dir.path / "bare.db");
    int n = 0;
    for (auto _ : state) {
        // IMMEDIATE takes the write lock at once instead of at the first insert. The 30 steps that
        // follow share the one commit.
        sqlite3_exec(bare.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int k = 0; k < 30; ++k) {
            // The first iteration inserts Key0 to Key29, later ones update the same 30 rows. The
            // counter runs on, so the second pass writes 31 to 60.
            const std::string key = "Key" + std::to_string(k);
            sqlite3_bind_text(bare.set, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(bare.set, 2, ++n);
            sqlite3_step(bare.set);
            sqlite3_reset(bare.set);
        }
        sqlite3_exec(bare.db, "COMMIT", nullptr, nullptr, nullptr);
    }
}
BENCHMARK(BM_BareSqlite30SetsInOneTransaction)->MinTime(bench::Smoke() ? 0.001 : 0.3);

// One iteration is all 30 sets, so its time compares with a whole transaction in
// BM_Prefs30SetsInOneTransaction and not with a single BM_PrefsSetInt.
void BM_Prefs30SeparateSets(benchmark::State& state) {
    Folder dir;
    rt::PrefsStore store(dir.path);
    int n = 0;
    for (auto _ : state)
        for (int k = 0; k < 30; ++k) store.SetInt("Key" + std::to_string(k), ++n);
}
BENCHMARK(BM_Prefs30SeparateSets)->MinTime(bench::Smoke() ? 0.001 : 0.3);

void BM_Prefs30SetsInOneTransaction(benchmark::State& state) {
    Folder dir;
    rt::PrefsStore store(dir.path);
    int n = 0;
    for (auto _ : state) {
        // A new transaction for each iteration, so opening and committing it are both timed.
        rt::PrefsTransaction tx(store);
        for (int k = 0; k < 30; ++k) store.SetInt("Key" + std::to_string(k), ++n);
        tx.Commit();
    }
}
BENCHMARK(BM_Prefs30SetsInOneTransaction)->MinTime(bench::Smoke() ? 0.001 : 0.3);

// Keeps each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        // Aggregate rows such as means are left out, and so are runs without iterations, which
        // would divide by zero. The key is the bare function name, because the full name also
        // carries the minimum time and PrintRatio would not find it. With repetitions, the last
        // run is kept.
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                seconds[r.run_name.function_name] = r.real_accumulated_time / double(r.iterations);
        // The base class still prints the usual table.
        ConsoleReporter::ReportRuns(runs);
    }
};

void PrintRatio(const RatioReporter& r, const char* what, const char* measured, const char* baseline) {
    const auto m = r.seconds.find(measured), b = r.seconds.find(baseline);
    // Prints nothing when either benchmark has no time, for instance when a filter on the command
    // line left it out.
    if (m == r.seconds.end() || b == r.seconds.end() || b->second <= 0) return;
    // With 6 microseconds measured against a baseline of 4, this prints 1.5x.
    std::cout << what << ": " << m->second / b->second << "x (" << measured << " / " << baseline << ")\n";
}

}  // namespace

int main(int argc, char** argv) {
    rt::log::SetConsole(false);
    // Takes the library's own flags out of argv, and has to come before the benchmarks run.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // The ratios below depend on this call having filled reporter.seconds.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::cout << "\nRatios in this run:\n";
    PrintRatio(reporter, "get per call against bare SQLite", "BM_PrefsGetInt", "BM_BareSqliteGet");
    PrintRatio(reporter, "set per call against bare SQLite", "BM_PrefsSetInt", "BM_BareSqliteSet");
    PrintRatio(reporter, "30 sets in one transaction against bare SQLite", "BM_Prefs30SetsInOneTransaction",
               "BM_BareSqlite30SetsInOneTransaction");
    PrintRatio(reporter, "30 separate sets against 30 in one transaction", "BM_Prefs30SeparateSets",
               "BM_Prefs30SetsInOneTransaction");
    benchmark::Shutdown();
    return 0;
}
