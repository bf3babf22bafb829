// The store on a real SQLite file in a temporary folder.
#include "platform/runtime/services/PrefsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "tests/platform/runtime/services/TempFolder.h"

namespace rt {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// Exercises PrefsStore, PrefsTransaction and the process-wide Prefs on real files: kinds and
// defaults, commits and rollbacks, killed writers, damaged files and folders that cannot be
// written. Many checks read through a second store on the same folder, which shows that a value
// reached the file and not just the connection that wrote it. Where errors are counted, the
// LogCapture is created before the store so that it also sees what opening logs. SetAside lists
// the files a damaged store was moved to, sorted so that a main file comes before its "-shm" and
// "-wal" companions.
std::vector<fs::path> SetAside(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// The stream is a temporary that is destroyed at the end of the statement, so the bytes are
// flushed and the file is closed before a store opens it. Existing content is replaced.
void WriteFile(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Binary mode and raw stream iterators keep every byte, zeros and line ends included. A file that
// cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(PrefsStore, AReadOnlyFolderShowsTheProgressAndRefusesWritesWithOneMessage) {
    TempFolder dir;
    {
        PrefsStore s(dir.path());
        ASSERT_TRUE(s.SetInt("Currency", 1234));
        ASSERT_TRUE(s.SetString("CountryPromo", "TR"));
    }
    test::MakeReadOnly(dir.path());
    test::AsUnprivileged nobody;
    if (!test::WritesAreRefused(dir.path())) GTEST_SKIP() << test::kPermissionsDoNotBind;
    LogCapture log;
    PrefsStore s(dir.path());
    EXPECT_FALSE(s.inMemory());
    EXPECT_TRUE(s.readOnlyFile());
    EXPECT_EQ(s.GetInt("Currency"), 1234) << "the progress shows";
    EXPECT_EQ(s.GetString("CountryPromo"), "TR");
    EXPECT_FALSE(s.SetInt("Currency", 0));
    EXPECT_FALSE(s.DeleteAll());
    {
        PrefsTransaction purchase(s);
        EXPECT_FALSE(s.SetInt("Currency", 1));
        EXPECT_FALSE(purchase.Commit());
    }
    EXPECT_EQ(s.GetInt("Currency"), 1234);
    EXPECT_EQ(log.Errors(), 1u) << ::testing::PrintToString(log.Lines().size());
    EXPECT_TRUE(log.Contains("can only be read"));
    EXPECT_EQ(s.Entries().size(), 2u);
}

// A run as root that was killed leaves the store's -wal and -shm owned by root:
// the player's next run can open the file but write nothing through them. The
// store opens for reading, with the one message a read-only folder gives, and
// still shows the commit that waits in the log.
TEST(PrefsStore, ACompanionFileThatRefusesWritesOpensTheStoreForReading) {
    for (const std::vector<std::string>& refusing :
         {std::vector<std::string>{"-wal"}, std::vector<std::string>{"-shm"}, std::vector<std::string>{"-wal", "-shm"}}) {
        SCOPED_TRACE(refusing.back());
        TempFolder dir;
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {  // writes and stops without closing, as a kill would
            log::SetConsole(false);
            PrefsStore s(dir.path());
            _exit(s.SetInt("Currency", 1234) && s.SetString("CountryPromo", "TR") ? 0 : 3);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_TRUE(fs::exists(dir / "prefs.db-wal") && fs::exists(dir / "prefs.db-shm"));
        // The folder and the file stay the player's; only the companions refuse.
        fs::permissions(dir.path(), fs::perms::all);
        fs::permissions(dir / "prefs.db", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                              fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
        for (const std::string& companion : {std::string("-wal"), std::string("-shm")}) {
            const bool refuses = std::find(refusing.begin(), refusing.end(), companion) != refusing.end();
            fs::permissions(dir / ("prefs.db" + companion),
                            refuses ? fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read
                                    : fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                          fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
        }
        test::AsUnprivileged nobody;
        LogCapture log;
        PrefsStore s(dir.path());
        EXPECT_TRUE(s.readOnlyFile());
        EXPECT_FALSE(s.inMemory());
        EXPECT_EQ(s.GetInt("Currency"), 1234) << "the commit in the log shows";
        EXPECT_EQ(s.GetString("CountryPromo"), "TR");
        EXPECT_FALSE(s.SetInt("Currency", 0));
        EXPECT_EQ(log.Errors(), 1u);
        EXPECT_TRUE(log.Contains("can only be read"));
    }
}

TEST(PrefsStore, DefaultsKindsAndReopening) {
    TempFolder dir;
    // Used as a key below: it only comes back, with the table intact, if keys are never pasted
    // into the SQL text.
    const std::string awkward = "'; DROP TABLE prefs; --";
    {
        PrefsStore s(dir.path());
        EXPECT_FALSE(s.inMemory());
        EXPECT_EQ(s.GetInt("missing", 7), 7);
        EXPECT_EQ(s.GetFloat("missing", 1.5f), 1.5f);
        EXPECT_EQ(s.GetString("missing", "none"), "none");
        EXPECT_FALSE(s.HasKey("missing"));

        // This is the smallest int, written as a subtraction because 2147483648 does not fit an
        // int before the minus is applied.
        ASSERT_TRUE(s.SetInt("Coins", -2147483647 - 1));
        ASSERT_TRUE(s.SetFloat("Volume", 0.1f));
        ASSERT_TRUE(s.SetString("Name", "Zo\xc3\xab \"the\" driver\n"));
        // The explicit length 3 keeps the zero byte and the b after it, and the read below must
        // return all three bytes.
        ASSERT_TRUE(s.SetString(awkward, std::string("a\0b", 3)));
        ASSERT_TRUE(s.SetString("Empty", ""));
        // Values that are not finite are refused outright, and the refused write must not leave a
        // key behind.
        EXPECT_FALSE(s.SetFloat("Bad", std::nanf("")));
        EXPECT_FALSE(s.SetFloat("Bad", INFINITY));
        EXPECT_FALSE(s.HasKey("Bad"));
    }
    // The first store was closed with its block, so everything read from here on comes from the
    // file.
    PrefsStore s(dir.path());
    EXPECT_EQ(s.GetInt("Coins"), -2147483647 - 1);
    EXPECT_EQ(s.GetFloat("Volume"), 0.1f);
    EXPECT_EQ(s.GetString("Name"), "Zo\xc3\xab \"the\" driver\n");
    EXPECT_EQ(s.GetString(awkward), std::string("a\0b", 3));
    EXPECT_TRUE(s.HasKey("Empty"));
    // A stored empty text is a value of its own and must not be taken for a missing key.
    EXPECT_EQ(s.GetString("Empty", "default"), "");

    // A key of another kind reads as the default, whichever way round.
    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        const char* asString;
    } cases[] = {
        {"Coins", -2147483647 - 1, -1.0f, "-"},
        {"Volume", -1, 0.1f, "-"},
        {"Name", -1, -1.0f, "Zo\xc3\xab \"the\" driver\n"},
    };
    // The fallbacks -1, -1.0f and "-" differ from each stored value, so a result shows whether the
    // key or the default was read. Each row matches its stored value in one column only.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(s.GetInt(c.key, -1), c.asInt);
        EXPECT_EQ(s.GetFloat(c.key, -1.0f), c.asFloat);
        EXPECT_EQ(s.GetString(c.key, "-"), c.asString);
    }

    // Setting a key with another kind replaces its value.
    ASSERT_TRUE(s.SetString("Coins", "many"));
    EXPECT_EQ(s.GetInt("Coins", -1), -1);
    EXPECT_EQ(s.GetString("Coins"), "many");

    EXPECT_TRUE(s.DeleteKey("Coins"));
    EXPECT_FALSE(s.HasKey("Coins"));
    EXPECT_TRUE(s.DeleteKey("Coins"));  // already gone is not a failure
    EXPECT_TRUE(s.HasKey(awkward));

    const auto entries = s.Entries();
    // Left are the awkward key, Empty, Name and Volume, in that order; Coins was deleted and Bad
    // never stored.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].key, awkward);  // sorted by key: "'" before the letters
    EXPECT_EQ(entries[2].key, "Name");
    EXPECT_EQ(entries[2].kind, PrefKind::String);

    EXPECT_TRUE(s.DeleteAll());
    EXPECT_TRUE(s.Entries().empty());
    ASSERT_TRUE(s.SetInt("After", 1));  // still usable
    // Opened while `s` is still open, so the write must have been committed by the time SetInt
    // returned.
    EXPECT_EQ(PrefsStore(dir.path()).GetInt("After"), 1);
}

// A hand-edited row of the wrong type reads as missing rather than as garbage.
TEST(PrefsStore, RowsWrittenByHandWithOtherTypesReadAsMissing) {
    TempFolder dir;
    { PrefsStore s(dir.path()); }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.db").c_str(), &db), SQLITE_OK);
    // Each row's value contradicts its kind: 5000000000 is beyond an int, 'x' is no number, 1e300
    // is beyond a float, and a blob is not text. The inserts themselves succeed, so it is the
    // reading side that has to check type and range.
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO prefs VALUES ('big', 'int', 5000000000), ('text', 'int', 'x'),"
                           "('huge', 'float', 1e300), ('blob', 'string', x'00')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    PrefsStore s(dir.path());
    EXPECT_EQ(s.GetInt("big", 3), 3);
    EXPECT_EQ(s.GetInt("text", 3), 3);
    EXPECT_EQ(s.GetFloat("huge", 3), 3);
    EXPECT_EQ(s.GetString("blob", "d"), "d");
    // The listing must skip such rows too, or it would show keys that the getters treat as
    // missing.
    EXPECT_TRUE(s.Entries().empty());
}

TEST(PrefsStore, TransactionIsAllOrNothing) {
    TempFolder dir;
    PrefsStore s(dir.path());
    PrefsStore other(dir.path());  // a second connection sees only commits
    ASSERT_TRUE(s.SetInt("Coins", 500));

    // Committed: both writes, and only at the commit.
    {
        PrefsTransaction tx(s);
        ASSERT_TRUE(s.SetInt("Coins", 200));
        ASSERT_TRUE(s.SetInt("Vehicle_2_Owned", 1));
        // The other connection can read while the transaction is open, and it gets the old 500
        // rather than the pending 200.
        EXPECT_EQ(other.GetInt("Coins"), 500);
        EXPECT_FALSE(other.HasKey("Vehicle_2_Owned"));
        EXPECT_TRUE(tx.Commit());
    }
    EXPECT_EQ(other.GetInt("Coins"), 200);
    EXPECT_EQ(other.GetInt("Vehicle_2_Owned"), 1);

    // Failing half-way (an exception between the writes): nothing written.
    try {
        // The exception destroys `tx` on its way to the handler without a Commit, and that
        // destruction is what rolls the write back.
        PrefsTransaction tx(s);
        s.SetInt("Coins", 0);
        throw std::runtime_error("the purchase failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(other.GetInt("Coins"), 200);

    // A write that fails inside makes the commit fail and drops the others.
    {
        // Declared before the transaction and so destroyed after it, which keeps the capture
        // active during the rollback as well.
        LogCapture log;
        PrefsTransaction tx(s);
        // Success inside a transaction is provisional: this write returns true and is still
        // dropped when a later one fails.
        EXPECT_TRUE(s.SetInt("Coins", 0));
        EXPECT_FALSE(s.SetFloat("Discount", NAN));
        EXPECT_FALSE(s.SetInt("Vehicle_3_Owned", 1));  // refused after the failure
        EXPECT_FALSE(tx.Commit());
        EXPECT_GE(log.Errors(), 1u);
    }
    // Read through the same connection that wrote the 0, which shows that its own view was rolled
    // back too.
    EXPECT_EQ(s.GetInt("Coins"), 200);
    EXPECT_FALSE(s.HasKey("Vehicle_3_Owned"));

    // Nested scopes: an inner rollback drops only its own writes; everything waits
    // for the outermost commit.
    {
        PrefsTransaction outer(s);
        s.SetInt("A", 1);
        {
            // This scope ends without a Commit, so B is dropped while A, written by the outer
            // scope before it, survives.
            PrefsTransaction inner(s);
            s.SetInt("B", 1);
        }
        {
            PrefsTransaction inner(s);
            s.SetInt("C", 1);
            EXPECT_TRUE(inner.Commit());
        }
        // The inner commit only hands C to the outer scope, so other connections cannot see it
        // yet.
        EXPECT_FALSE(other.HasKey("C"));
        EXPECT_TRUE(outer.Commit());
    }
    EXPECT_EQ(other.GetInt("A"), 1);
    EXPECT_FALSE(other.HasKey("B"));
    EXPECT_EQ(other.GetInt("C"), 1);

    // The next transaction starts clean after a failed one.
    {
        PrefsTransaction tx(s);
        s.SetInt("D", 4);
        EXPECT_TRUE(tx.Commit());
    }
    EXPECT_EQ(other.GetInt("D"), 4);
}

// Children write distinct keys in a loop and report each write that returned;
// each is killed at a random moment. Every reported write must be in the file,
// across all the kills (each child also recovers what the previous one left).
TEST(PrefsStore, WritesThatReturnedSurviveSigkill) {
    TempFolder dir;
    // The fixed seed repeats the same delays in each run, though where a kill lands still depends
    // on scheduling.
    std::mt19937 rng(12345);
    std::set<int> reported;
    constexpr int kRounds = 25;
    for (int round = 0; round < kRounds; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // The child opens its store after the fork, because an SQLite connection must not be
        // carried across one. The parent opens its own only once the last child is gone.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            log::SetConsole(false);
            PrefsStore s(dir.path());
            for (int i = 0;; ++i) {
                // Each round has its own block of a million ids, so no child reuses a key: round 2
                // with i = 5 gives 2000005. The largest ids, about 24 million, fit an int easily.
                const int id = round * 1000000 + i;
                // The id is reported only after SetInt has returned; the other way round, a kill
                // in between would report a write that was never acknowledged. _exit ends the
                // child without running the exit handlers and stream flushes it inherited from the
                // test process.
                if (!s.SetInt("k" + std::to_string(id), id)) _exit(3);
                // A write this small to a pipe is atomic, so the parent never receives half an id.
                if (write(fds[1], &id, sizeof id) != sizeof id) _exit(4);
            }
        }
        // While the parent held a write end of its own, the draining loop below would never reach
        // the end of the pipe and would wait forever.
        close(fds[1]);
        // Let some writes through, then kill at a random point.
        int first;
        // Blocks until the child has stored and reported something, so each round adds at least
        // one id. If the child exits before that, the read returns 0 and the test stops here.
        ASSERT_EQ(read(fds[0], &first, sizeof first), ssize_t(sizeof first));
        reported.insert(first);
        // Waits between 0 and 20 milliseconds, so that kills fall at different points of a write.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        // Only death by a signal counts; a child that left through _exit(3) or _exit(4) had a
        // failed store write or pipe write.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with status " << WEXITSTATUS(status);
        // Bytes already in the pipe outlive their writer, so ids reported up to the kill are
        // collected here, until read returns 0 at the end of the pipe.
        int id;
        while (read(fds[0], &id, sizeof id) == ssize_t(sizeof id)) reported.insert(id);
        close(fds[0]);
    }

    // This opening also recovers what the last child left. It must log no error and set no file
    // aside, since a killed writer is not damage.
    LogCapture log;
    PrefsStore s(dir.path());
    EXPECT_EQ(log.Errors(), 0u);
    EXPECT_TRUE(SetAside(dir.path()).empty());
    size_t missing = 0;
    // Only reported ids are checked. A write that was stored but killed before its report may be
    // in the file as well, and that is no failure.
    for (int id : reported)
        if (s.GetInt("k" + std::to_string(id), -1) != id) ++missing;
    EXPECT_EQ(missing, 0u) << "of " << reported.size() << " acknowledged writes";
    // One id per round is certain from the blocking read, so more than 25 shows that some children
    // were killed in the midst of a run of writes.
    EXPECT_GT(reported.size(), size_t(kRounds));
}

// Each kind of damage: the file is set aside with its companions, an error line
// says so, and a working store starts in its place.
TEST(PrefsStore, DamagedFileIsSetAsideAndReplaced) {
    enum class Damage { Garbage, GarbageWithWal, TornPages, ForeignTable };
    for (Damage damage : {Damage::Garbage, Damage::GarbageWithWal, Damage::TornPages, Damage::ForeignTable}) {
        SCOPED_TRACE(int(damage));
        TempFolder dir;
        const fs::path file = dir / "prefs.db";
        std::string walBytes;
        switch (damage) {
        case Damage::Garbage: WriteFile(file, "this is not a database at all, just text"); break;
        case Damage::GarbageWithWal:
            // One page's worth of bytes without an SQLite header, with companions beside it that
            // have to move along with the file.
            WriteFile(file, std::string(4096, '\x5a'));
            walBytes = "pretend write-ahead log";
            WriteFile(dir / "prefs.db-wal", walBytes);
            WriteFile(dir / "prefs.db-shm", "shm");
            break;
        case Damage::TornPages: {
            {
                // The inner block closes the store before its file is overwritten from outside.
                // 400 texts of 100 bytes come to about 40,000 bytes, enough to spread over many
                // pages.
                PrefsStore s(dir.path());
                PrefsTransaction tx(s);
                for (int i = 0; i < 400; ++i) s.SetString("key" + std::to_string(i), std::string(100, 'v'));
                tx.Commit();
            }
            // Makes sure that the junk, which covers bytes 4096 to 12287, lands inside the file
            // instead of extending it.
            ASSERT_GT(fs::file_size(file), 3 * 4096u);
            std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
            // The first 4096 bytes stay intact, including the SQLite header, so the file still
            // passes for a database and the damage lies further in.
            f.seekp(4096);
            const std::string junk(2 * 4096, '\x33');
            f.write(junk.data(), std::streamsize(junk.size()));
            break;
        }
        case Damage::ForeignTable: {
            // This one is a sound database whose prefs table has the wrong columns, so a check of
            // the file's integrity alone would not notice it.
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE prefs(name TEXT); INSERT INTO prefs VALUES ('x')", nullptr,
                                   nullptr, nullptr),
                      SQLITE_OK);
            sqlite3_close(db);
            break;
        }
        }
        // Taken before the store opens the file, so that the copy set aside can be compared byte
        // for byte.
        const std::string original = ReadFile(file);

        LogCapture log;
        PrefsStore s(dir.path());
        EXPECT_FALSE(s.inMemory());
        ASSERT_EQ(log.Errors(), 1u);
        EXPECT_TRUE(log.Contains("is damaged"));

        const auto aside = SetAside(dir.path());
        ASSERT_FALSE(aside.empty());
        // The sort puts the main file first, because its name is the stem that the companions'
        // names extend.
        EXPECT_TRUE(ReadFile(aside[0]) == original) << "the file was changed before it was set aside";
        if (damage == Damage::GarbageWithWal) {
            ASSERT_EQ(aside.size(), 3u);  // the file, its -shm and its -wal, under one stem
            EXPECT_TRUE(ReadFile(aside[0].string() + "-wal") == walBytes);
            EXPECT_TRUE(fs::exists(aside[0].string() + "-shm"));
        }

        // A second store reads the value back, which shows that the replacement is a real file and
        // not a store in memory.
        ASSERT_TRUE(s.SetInt("Fresh", 1));
        EXPECT_EQ(PrefsStore(dir.path()).GetInt("Fresh"), 1);
    }
}

// Setting a damaged store aside moves the file, then its log. A kill between the
// two leaves the log where a fresh store would delete it: the next open keeps it
// beside the store that went without it (so that the pair still opens together,
// with the newest commit), or on its own when there is no such store.
TEST(PrefsStore, ALogLeftWithoutItsStoreIsKept) {
    const std::string aside = "prefs.db.corrupt-20261224-180000";
    for (const bool setAside : {true, false}) {
        SCOPED_TRACE(setAside ? "set aside without its log" : "no store at all");
        TempFolder dir;
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {  // a commit that is still in the log when the process dies
            log::SetConsole(false);
            PrefsStore s(dir.path());
            _exit(s.SetInt("Currency", 1234) ? 0 : 3);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const std::string wal = ReadFile(dir / "prefs.db-wal");
        ASSERT_FALSE(wal.empty());
        if (setAside) fs::rename(dir / "prefs.db", dir / aside);
        else fs::remove(dir / "prefs.db");

        {
            LogCapture log;
            PrefsStore s(dir.path());
            EXPECT_FALSE(s.inMemory());
            EXPECT_FALSE(s.HasKey("Currency")) << "a fresh store";
            EXPECT_TRUE(s.SetInt("Fresh", 1));
            EXPECT_EQ(log.Errors(), 1u);
            EXPECT_TRUE(log.Contains("has a write-ahead log without its file; kept it as"));
        }
        std::vector<fs::path> kept;
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename().string().ends_with("-wal") && e.path().filename() != "prefs.db-wal")
                kept.push_back(e.path());
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_TRUE(ReadFile(kept[0]) == wal) << "the log is kept as it was";
        if (setAside) {
            EXPECT_EQ(kept[0].filename(), aside + "-wal");
            TempFolder together;
            fs::copy_file(dir / aside, together / "prefs.db");
            fs::copy_file(kept[0], together / "prefs.db-wal");
            EXPECT_EQ(PrefsStore(together.path()).GetInt("Currency"), 1234) << "the pair holds the newest commit";
        } else {
            EXPECT_TRUE(kept[0].filename().string().starts_with("prefs.db.orphan-")) << kept[0];
        }
    }
}

TEST(PrefsStore, EmptyFileIsAFreshStore) {
    TempFolder dir;
    // SQLite takes a file of zero length for a new, empty database, so this must not be treated as
    // damage.
    WriteFile(dir / "prefs.db", "");
    LogCapture log;
    PrefsStore s(dir.path());
    EXPECT_EQ(log.Errors(), 0u);
    EXPECT_TRUE(SetAside(dir.path()).empty());
    EXPECT_TRUE(s.SetInt("x", 1));
    EXPECT_EQ(PrefsStore(dir.path()).GetInt("x"), 1);
}

TEST(PrefsStore, UnwritableFolderGivesAStoreInMemory) {
    TempFolder dir;
    WriteFile(dir / "file", "a file where the folder should be");
    LogCapture log;
    // A path that runs through a regular file can never become a folder, whatever rights the
    // process has, so this failure does not depend on permissions.
    PrefsStore s(dir / "file" / "deadaxle");
    EXPECT_TRUE(s.inMemory());
    EXPECT_EQ(log.Errors(), 1u);
    EXPECT_TRUE(s.SetInt("x", 2));  // the session goes on
    EXPECT_EQ(s.GetInt("x"), 2);
}

TEST(Prefs, TheEnginesStoreFollowsItsDataFolderAndEndsWithIt) {
    TempFolder a, b;
    {
        Engine engine(EngineConfig{.application = {.dataPath = a.path()}});
        ASSERT_TRUE(Prefs::SetInt(engine, "Coins", 10));
        {
            PrefsTransaction tx(rt::Prefs::Store(engine));  // the engine's store
            Prefs::SetString(engine, "Garage", "open");
            Prefs::SetInt(engine, "Coins", 5);
            tx.Commit();
        }
        engine.application().dataPath = b.path();
        EXPECT_FALSE(Prefs::HasKey(engine, "Coins"));
        Prefs::SetInt(engine, "Coins", 99);
        engine.application().dataPath = a.path();
        EXPECT_EQ(Prefs::GetInt(engine, "Coins"), 5);
        EXPECT_EQ(Prefs::GetString(engine, "Garage"), "open");
        EXPECT_TRUE(Prefs::DeleteKey(engine, "Garage"));
        EXPECT_TRUE(Prefs::DeleteAll(engine));
        EXPECT_FALSE(Prefs::HasKey(engine, "Coins"));
    }
    EXPECT_EQ(PrefsStore(b.path()).GetInt("Coins"), 99);
    // No engine, no store: no store is kept for the process, and the static
    // interfaces that reach the engine of the thread are told what to do.
    try {
        (void)Engine::Current();
        ADD_FAILURE() << "an engine was reached with none built";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("build one"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace rt
