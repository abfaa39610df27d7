#pragma once
// The game's persistent key-value store: the player's settings, the wallet, progress flags.
// Backed by SQLite (prefs.sqlite in the data directory) with an in-memory mirror, so reads
// never touch the disk and the game keeps running even when the disk refuses a write.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace bl {

// The numeric values are what the `type` column holds on disk; never renumber them.
enum class PrefKind { Int = 0, Float = 1, String = 2 };

struct PrefEntry {
    std::string key;
    PrefKind kind = PrefKind::Int;
    int32_t i = 0;   // set when kind == Int
    float f = 0;     // set when kind == Float
    std::string s;   // set when kind == String
};

// Writes that belong together: PrefsStore::commit saves them in one transaction with one durable
// sync, all or none. Later writes of the same key in one batch win.
class PrefsBatch {
public:
    using Value = std::variant<int32_t, float, std::string>; // index == PrefKind

    PrefsBatch& setInt(std::string_view key, int32_t v) { return add(key, v); }
    PrefsBatch& setFloat(std::string_view key, float v) { return add(key, v); }
    PrefsBatch& setString(std::string_view key, std::string_view v) { return add(key, std::string(v)); }
    bool empty() const { return writes_.empty(); }

    struct Write {
        std::string key;
        Value value;
    };
    const std::vector<Write>& writes() const { return writes_; }

private:
    PrefsBatch& add(std::string_view key, Value v) {
        writes_.push_back({std::string(key), std::move(v)});
        return *this;
    }
    std::vector<Write> writes_;
};

class PrefsStore {
public:
    // Opens or creates the store at `path` (e.g. dataDir + "/prefs.sqlite"); ":memory:" gives a store
    // that lives only in this process. Never throws and never returns null. A file that is not a
    // usable prefs database (not SQLite, damaged, a prefs table of another shape, or another program's
    // tables without a prefs table) is renamed to
    // "<path>.corrupt-YYYYMMDD-HHMMSS" (with its -wal/-shm companions) and a fresh store takes its
    // place. If no file can be created at all, the store lives in memory for this run
    // (inMemoryFallback()). Both cases are logged.
    static std::unique_ptr<PrefsStore> open(const std::string& path);
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // `def` is returned when the key is missing or holds another kind of value.
    int32_t getInt(std::string_view key, int32_t def = 0) const;
    float getFloat(std::string_view key, float def = 0.0f) const;
    std::string getString(std::string_view key, const std::string& def = {}) const;

    // Each write is its own committed transaction. Returns true once it is durable on disk (or
    // stored, for a ":memory:" store). On false the value is still readable for the rest of this
    // run, what the file held before is intact, and the value is saved along with the next write
    // that succeeds. The first failure of a run of them is logged, once. setFloat refuses NaN
    // (SQLite would store NULL).
    bool setInt(std::string_view key, int32_t v);
    bool setFloat(std::string_view key, float v);
    bool setString(std::string_view key, std::string_view v);

    // Every write of the batch in one transaction and one durable sync: true once all are on disk.
    // The run reads the new values at once either way. On false none of them is on disk, and they stay
    // together: they are saved along with the next write that succeeds, in one transaction, never some
    // without the others. A later write (single or batch) of any of their keys takes all of them with
    // it. A batch holding a NaN float is refused whole and changes nothing.
    bool commit(const PrefsBatch& batch);

    // A run of failed saves (disk full, read-only, the file locked by another copy, no file at all)
    // begins with the first write that is not saved and ends with the next one that is. The listener
    // is called on the writing thread, once when each such run begins, after the store's lock is
    // released. Empty removes it.
    void setTroubleListener(std::function<void()> fn);
    // True from the first unsaved write of a run of failures until a save succeeds.
    bool saveTrouble() const;

    bool hasKey(std::string_view key) const;
    // True once the key is gone from disk, whether or not it existed.
    bool deleteKey(std::string_view key);

    // Every stored value, sorted by key.
    std::vector<PrefEntry> entries() const;
    // One JSON object, sorted keys; ints and floats as numbers, strings as strings.
    std::string dumpJson() const;

    const std::string& path() const { return path_; }
    // True when the file could not be used or created and nothing will survive this run.
    bool inMemoryFallback() const { return fallback_; }

    // Stops the database file from growing, so the next write that needs a new page fails
    // exactly like it would on a full disk. Only for tests of the failure path (see also
    // diskfaults::setDiskFull, which fails every write).
    bool freezeFileSizeForTesting();

private:
    using Value = PrefsBatch::Value;
    using Mirror = std::map<std::string, Value, std::less<>>;

    PrefsStore() = default;
    using KeySet = std::set<std::string, std::less<>>;
    bool write(std::string_view key, Value v);
    // The keys' mirror values (a key missing from the mirror is deleted) in one transaction.
    bool commitKeys(const KeySet& keys);
    bool commitUpsert(std::string_view key, const Value& v);
    bool commitDelete(std::string_view key);
    // Saves `keys` with every waiting group that shares a key with them; on failure they wait as one
    // group. After a success the other waiting groups go, each in its own transaction. True when the
    // run of failures begins with this write.
    bool save(KeySet keys, std::string_view what, bool& saved);
    void close();

    friend struct PrefsOpener;

    mutable std::mutex mutex_;
    Mirror mirror_;
    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    bool fallback_ = false;
    bool writeFailing_ = false; // a failure has been logged and no write has succeeded since
    bool trouble_ = false;      // the last write was not saved (also in the in-memory fallback)
    std::function<void()> troubleListener_;
    // Groups of keys whose save failed, oldest first; the mirror holds what they should be. A group is
    // only ever saved whole.
    std::vector<KeySet> unsaved_;
};

} // namespace bl
