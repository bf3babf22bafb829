// The persistent key-value store: int, float and string values under text keys in
// an SQLite file (prefs.db) in the player's data folder. Every write is on disk
// when the call returns; a PrefsTransaction groups several writes into one commit
// so that a purchase is all or nothing. A damaged file is set aside and a fresh
// store started, with an error line in the log.
//
//   rt::Prefs::SetInt(engine(), "Coins", coins - price);
//   {
//       rt::PrefsTransaction purchase(rt::Prefs::Store(engine()));  // the engine's store
//       rt::Prefs::SetInt(engine(), "Coins", coins - price);
//       rt::Prefs::SetInt(engine(), "Vehicle_3_Owned", 1);
//       purchase.Commit();                     // nothing is written without it
//   }
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace rt {

class Engine;

enum class PrefKind { Int, Float, String };
const char* PrefKindName(PrefKind kind);  // "int", "float", "string"

struct PrefEntry {
    std::string key;
    PrefKind kind = PrefKind::Int;
    std::variant<int, float, std::string> value;
};

class PrefsStore {
public:
    // Opens <folder>/prefs.db, creating the folder and the file when missing. Always
    // gives a working store: a file that is not a readable store is set aside
    // (prefs.db.corrupt-<time>, with its -wal and -shm files) and a fresh one
    // started; a store that can be read but not written (a read-only folder, or
    // a -wal or -shm file that another user's run left behind) is opened for
    // reading, and every write fails; when there is no store to read
    // and the folder cannot be written the store lives in memory for this
    // session. Each case logs one error line.
    explicit PrefsStore(const std::filesystem::path& folder);
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // A key that is missing or holds another kind reads as the default.
    int GetInt(std::string_view key, int defaultValue = 0);
    float GetFloat(std::string_view key, float defaultValue = 0);
    std::string GetString(std::string_view key, std::string_view defaultValue = {});

    // True once the value is stored (durably, outside a transaction). A key keeps
    // one value: setting it with another kind replaces the old value. Floats must
    // be finite.
    bool SetInt(std::string_view key, int value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key);
    bool DeleteKey(std::string_view key);  // true when the key is gone (or never was)
    bool DeleteAll();
    std::vector<PrefEntry> Entries();  // every entry, by key

    const std::filesystem::path& folder() const { return folderPath; }
    const std::filesystem::path& file() const { return filePath; }
    bool inMemory() const { return memoryOnly; }  // writes will not outlive the process
    // The file could only be opened for reading: reads work, every write fails.
    bool readOnlyFile() const { return readOnly; }
    bool inTransaction() const { return txDepth > 0; }

private:
    friend class PrefsTransaction;
    struct Statements;

    bool OpenFile();
    bool OpenReadOnly();
    bool OpenAnyway(const std::string& reason);
    bool SetAside(const std::string& reason);
    bool Prepare();
    void OpenInMemory();
    void CloseDb();
    bool Write(std::string_view key, PrefKind kind, const std::variant<int, float, std::string_view>& value);
    bool Exec(const char* sql);
    void NoteWriteFailed();
    bool CanWrite();

    std::filesystem::path folderPath;
    std::filesystem::path filePath;
    sqlite3* db = nullptr;
    std::unique_ptr<Statements> st;
    bool memoryOnly = false;
    bool readOnly = false;
    int txDepth = 0;        // open PrefsTransaction scopes
    bool txFailed = false;  // a write inside the open scopes failed: the commit will not happen
};

// An engine's store, opened on first use in its data folder (the application facts'
// dataPath, else DefaultDataFolder()) and closed with the engine. It reopens when the
// data folder changes outside a transaction. Code passes its engine (a component its
// engine()).
namespace Prefs {
PrefsStore& Store(Engine& engine);
void Close(Engine& engine);  // the next call opens it again; never inside a PrefsTransaction

int GetInt(Engine& engine, std::string_view key, int defaultValue = 0);
float GetFloat(Engine& engine, std::string_view key, float defaultValue = 0);
std::string GetString(Engine& engine, std::string_view key, std::string_view defaultValue = {});
bool SetInt(Engine& engine, std::string_view key, int value);
bool SetFloat(Engine& engine, std::string_view key, float value);
bool SetString(Engine& engine, std::string_view key, std::string_view value);
bool HasKey(Engine& engine, std::string_view key);
bool DeleteKey(Engine& engine, std::string_view key);
bool DeleteAll(Engine& engine);
}  // namespace Prefs

// Groups the writes made while it lives into one commit. Without Commit(), or
// when any write inside failed, nothing of them is kept. Scopes nest: an inner
// scope's writes become permanent with the outermost commit.
class PrefsTransaction {
public:
    explicit PrefsTransaction(PrefsStore& store);
    ~PrefsTransaction();
    PrefsTransaction(const PrefsTransaction&) = delete;
    PrefsTransaction& operator=(const PrefsTransaction&) = delete;

    // True when the writes are kept (durably, for the outermost scope).
    bool Commit();
    void Rollback();

private:
    PrefsStore& store;
    int level;           // 1 for the outermost scope
    bool open = true;    // neither committed nor rolled back yet
    bool begun = false;  // the BEGIN or SAVEPOINT succeeded
};

}  // namespace rt
