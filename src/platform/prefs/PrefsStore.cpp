#include "platform/prefs/PrefsStore.h"

#include "platform/core/ParseNumber.h"
#include "platform/log/Log.h"
#include "platform/prefs/DiskFaults.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
#include <strings.h>
#include <system_error>

namespace bl {
namespace fs = std::filesystem;

namespace {

// The CHECK is BETWEEN, not IN (0,1,2): the IN form made every upsert many times slower.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL CHECK(type BETWEEN 0 AND 2), "
    "value)";
constexpr const char* kUpsert = "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                                "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kSelectAll = "SELECT key, type, value FROM prefs";

// What went wrong while opening decides what happens to the player's file: a file whose content is
// bad is kept aside and replaced, while a file we merely cannot reach right now (locked by another
// copy of the game, disk full, no permission) is left exactly as it is.
enum class Failure { None, BadContent, Unreachable };

Failure classify(int rc) {
    switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT: return Failure::BadContent;
    default: return Failure::Unreachable;
    }
}

bool iequals(const unsigned char* a, const char* b) {
    return a != nullptr && strcasecmp(reinterpret_cast<const char*>(a), b) == 0;
}

// sqlite3_bind_text binds NULL for a null pointer, and an empty string_view may carry one; an empty
// key or an empty string value must stay an empty string.
const char* nonNull(std::string_view s) { return s.data() != nullptr ? s.data() : ""; }

std::string timestampNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

bool exists(const std::string& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

struct Stmt {
    sqlite3_stmt* s = nullptr;
    ~Stmt() { sqlite3_finalize(s); }
};

} // namespace

// Everything open() needs that touches the store's private parts.
struct PrefsOpener {
    struct Attempt {
        Failure failure = Failure::None;
        std::string reason;
    };

    static Attempt fail(PrefsStore& st, int rc, const std::string& what) {
        Attempt a{classify(rc), what + ": " + (st.db_ ? sqlite3_errmsg(st.db_) : sqlite3_errstr(rc))};
        return a;
    }

    static Attempt tryOpen(PrefsStore& st, const std::string& path, bool inMemory) {
        int rc = sqlite3_open_v2(path.c_str(), &st.db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 inMemory ? nullptr : diskfaults::vfsName());
        if (rc != SQLITE_OK) return fail(st, rc, "open");
        // Another copy of the game may briefly hold the file; wait a little rather than give up.
        sqlite3_busy_timeout(st.db_, 2000);

        // Checks first, before anything writes to the file, so a bad file is kept exactly as found.
        {
            Stmt q;
            rc = sqlite3_prepare_v2(st.db_, "PRAGMA quick_check(1)", -1, &q.s, nullptr);
            if (rc != SQLITE_OK) return fail(st, rc, "quick_check");
            rc = sqlite3_step(q.s);
            if (rc != SQLITE_ROW) return fail(st, rc, "quick_check");
            const unsigned char* res = sqlite3_column_text(q.s, 0);
            if (!iequals(res, "ok")) {
                std::string why = res ? reinterpret_cast<const char*>(res) : "?";
                std::replace(why.begin(), why.end(), '\n', ' '); // the log line stays one line
                return {Failure::BadContent, "quick_check: " + why};
            }
        }
        if (Attempt a = checkShape(st); a.failure != Failure::None) return a;

        if (!inMemory) {
            Stmt q;
            rc = sqlite3_prepare_v2(st.db_, "PRAGMA journal_mode=WAL", -1, &q.s, nullptr);
            if (rc == SQLITE_OK) rc = sqlite3_step(q.s);
            if (rc != SQLITE_ROW) return fail(st, rc, "journal_mode");
            const unsigned char* mode = sqlite3_column_text(q.s, 0);
            if (!iequals(mode, "wal"))
                BL_WARN("prefs: ", path, " could not switch to WAL (journal mode is ",
                        mode ? reinterpret_cast<const char*>(mode) : "?", "); saves stay durable but slower");
        }
        rc = sqlite3_exec(st.db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(st, rc, "synchronous");
        rc = sqlite3_exec(st.db_, kCreateTable, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(st, rc, "create table");
        rc = sqlite3_prepare_v3(st.db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &st.upsert_, nullptr);
        if (rc != SQLITE_OK) return fail(st, rc, "prepare");
        rc = sqlite3_prepare_v3(st.db_, kDelete, -1, SQLITE_PREPARE_PERSISTENT, &st.delete_, nullptr);
        if (rc != SQLITE_OK) return fail(st, rc, "prepare");
        return load(st);
    }

    // A prefs table written by something else (an old tool, another program's database) would make
    // every upsert fail or, worse, store values we cannot read back.
    static Attempt checkShape(PrefsStore& st) {
        Stmt q;
        int rc = sqlite3_prepare_v2(st.db_, "SELECT type FROM sqlite_master WHERE name = 'prefs'", -1, &q.s, nullptr);
        if (rc != SQLITE_OK) return fail(st, rc, "schema");
        rc = sqlite3_step(q.s);
        if (rc == SQLITE_DONE) {
            // A new or empty file: the table is created below. A file with tables of its own but none
            // of ours is another program's database, not a place to keep the player's progress.
            Stmt any;
            rc = sqlite3_prepare_v2(st.db_, "SELECT count(*) FROM sqlite_master WHERE type = 'table'", -1,
                                    &any.s, nullptr);
            if (rc != SQLITE_OK) return fail(st, rc, "schema");
            rc = sqlite3_step(any.s);
            if (rc != SQLITE_ROW) return fail(st, rc, "schema");
            if (sqlite3_column_int(any.s, 0) > 0)
                return {Failure::BadContent, "tables of another program, no prefs table"};
            return {};
        }
        if (rc != SQLITE_ROW) return fail(st, rc, "schema");
        if (!iequals(sqlite3_column_text(q.s, 0), "table")) return {Failure::BadContent, "prefs is not a table"};

        Stmt info;
        rc = sqlite3_prepare_v2(st.db_, "PRAGMA table_info(prefs)", -1, &info.s, nullptr);
        if (rc != SQLITE_OK) return fail(st, rc, "table_info");
        bool key = false, type = false, value = false;
        int columns = 0;
        while ((rc = sqlite3_step(info.s)) == SQLITE_ROW) {
            ++columns;
            const unsigned char* name = sqlite3_column_text(info.s, 1);
            const unsigned char* decl = sqlite3_column_text(info.s, 2);
            const int notNull = sqlite3_column_int(info.s, 3);
            const int pk = sqlite3_column_int(info.s, 5);
            if (iequals(name, "key")) key = iequals(decl, "TEXT") && pk == 1;
            else if (iequals(name, "type")) type = iequals(decl, "INTEGER") && notNull == 1 && pk == 0;
            else if (iequals(name, "value")) value = pk == 0;
        }
        if (rc != SQLITE_DONE) return fail(st, rc, "table_info");
        if (columns != 3 || !key || !type || !value)
            return {Failure::BadContent, "prefs table has an unexpected shape"};
        return {};
    }

    static Attempt load(PrefsStore& st) {
        Stmt q;
        int rc = sqlite3_prepare_v2(st.db_, kSelectAll, -1, &q.s, nullptr);
        if (rc != SQLITE_OK) return fail(st, rc, "read");
        while ((rc = sqlite3_step(q.s)) == SQLITE_ROW) {
            if (sqlite3_column_type(q.s, 0) != SQLITE_TEXT) {
                BL_WARN("prefs: skipped a row whose key is not text");
                continue;
            }
            std::string key(reinterpret_cast<const char*>(sqlite3_column_text(q.s, 0)),
                            size_t(sqlite3_column_bytes(q.s, 0)));
            const sqlite3_int64 type =
                sqlite3_column_type(q.s, 1) == SQLITE_INTEGER ? sqlite3_column_int64(q.s, 1) : -1;
            const int vt = sqlite3_column_type(q.s, 2);
            const char* why = nullptr;
            switch (type) {
            case int(PrefKind::Int): {
                const sqlite3_int64 v = sqlite3_column_int64(q.s, 2);
                if (vt != SQLITE_INTEGER) why = "int without an integer value";
                else if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
                    why = "int out of 32-bit range";
                else st.mirror_.insert_or_assign(std::move(key), int32_t(v));
                break;
            }
            case int(PrefKind::Float): {
                const double d = sqlite3_column_double(q.s, 2);
                if (vt != SQLITE_FLOAT) why = "float without a real value";
                else if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
                    why = "float out of range";
                else st.mirror_.insert_or_assign(std::move(key), float(d));
                break;
            }
            case int(PrefKind::String):
                if (vt != SQLITE_TEXT) why = "string without a text value";
                else
                    st.mirror_.insert_or_assign(
                        std::move(key), std::string(reinterpret_cast<const char*>(sqlite3_column_text(q.s, 2)),
                                                    size_t(sqlite3_column_bytes(q.s, 2))));
                break;
            default: why = "unknown type"; break;
            }
            if (why) BL_WARN("prefs: skipped stored key '", key, "' (", why, ")");
        }
        if (rc != SQLITE_DONE) return fail(st, rc, "read");
        return {};
    }

    // Picks "<path>.corrupt-YYYYMMDD-HHMMSS", adding "-2", "-3"... if an earlier one from the same
    // second is still there: the old files are the player's data and are never overwritten.
    static std::string asideName(const std::string& path) {
        const std::string base = path + ".corrupt-" + timestampNow();
        std::string name = base;
        for (int n = 2; exists(name) || exists(name + "-wal") || exists(name + "-shm"); ++n)
            name = base + "-" + std::to_string(n);
        return name;
    }

    static bool moveAside(const std::string& path, std::string& aside, std::string& err) {
        aside = asideName(path);
        std::error_code ec;
        fs::rename(path, aside, ec);
        if (ec) {
            err = ec.message();
            return false;
        }
        for (const char* suffix : {"-wal", "-shm"}) {
            if (!exists(path + suffix)) continue;
            fs::rename(path + suffix, aside + suffix, ec);
            if (ec) {
                // The new store must not pick up a journal that belongs to the old file.
                err = std::string("moved the file but not its ") + suffix + ": " + ec.message();
                return false;
            }
        }
        return true;
    }
};

std::unique_ptr<PrefsStore> PrefsStore::open(const std::string& path) {
    std::unique_ptr<PrefsStore> st(new PrefsStore());
    st->path_ = path;
    const bool inMemory = path == ":memory:";
    const bool hadFile = !inMemory && exists(path); // before SQLite creates an empty one

    PrefsOpener::Attempt a = PrefsOpener::tryOpen(*st, path, inMemory);
    if (a.failure == Failure::None) return st;

    std::string what = hadFile ? "cannot use " : "cannot create ";
    if (a.failure == Failure::BadContent && hadFile) {
        // Keep the WAL as it is on disk: a checkpoint on close would rewrite the file we are keeping.
        if (st->db_) sqlite3_db_config(st->db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        st->close();
        st->mirror_.clear();
        std::string aside, err;
        if (PrefsOpener::moveAside(path, aside, err)) {
            BL_ERROR("prefs: ", path, " is unusable (", a.reason, "); moved it to ", aside,
                     " and started with empty settings");
            a = PrefsOpener::tryOpen(*st, path, false);
            if (a.failure == Failure::None) return st;
            what = "cannot create ";
        } else {
            a.reason += "; could not move it aside: " + err;
        }
    } else if (hadFile) {
        a.reason += "; left the file untouched";
    }

    st->close();
    st->mirror_.clear();
    st->fallback_ = true;
    BL_ERROR("prefs: ", what, path, " (", a.reason, "); settings live in memory and will not be saved this run");
    if (PrefsOpener::tryOpen(*st, ":memory:", true).failure != Failure::None) {
        // Out of memory even for that: the mirror alone still serves reads and writes.
        st->close();
        st->mirror_.clear();
    }
    return st;
}

PrefsStore::~PrefsStore() { close(); }

void PrefsStore::close() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_);
    upsert_ = delete_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

int32_t PrefsStore::getInt(std::string_view key, int32_t def) const {
    std::lock_guard lock(mutex_);
    auto it = mirror_.find(key);
    if (it == mirror_.end()) return def;
    const int32_t* v = std::get_if<int32_t>(&it->second);
    return v ? *v : def;
}

float PrefsStore::getFloat(std::string_view key, float def) const {
    std::lock_guard lock(mutex_);
    auto it = mirror_.find(key);
    if (it == mirror_.end()) return def;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : def;
}

std::string PrefsStore::getString(std::string_view key, const std::string& def) const {
    std::lock_guard lock(mutex_);
    auto it = mirror_.find(key);
    if (it == mirror_.end()) return def;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : def;
}

bool PrefsStore::hasKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return mirror_.find(key) != mirror_.end();
}

bool PrefsStore::setInt(std::string_view key, int32_t v) { return write(key, v); }

bool PrefsStore::setFloat(std::string_view key, float v) {
    return write(key, v);
} // commit refuses NaN

bool PrefsStore::setString(std::string_view key, std::string_view v) { return write(key, std::string(v)); }

bool PrefsStore::write(std::string_view key, Value v) {
    PrefsBatch b;
    switch (PrefKind(v.index())) {
    case PrefKind::Int:
        b.setInt(key, std::get<int32_t>(v));
        break;
    case PrefKind::Float:
        b.setFloat(key, std::get<float>(v));
        break;
    case PrefKind::String:
        b.setString(key, std::get<std::string>(v));
        break;
    }
    return commit(b);
}

bool PrefsStore::commit(const PrefsBatch& batch) {
    if (batch.empty()) return true;
    for (const auto& w : batch.writes())
        if (const float* f = std::get_if<float>(&w.value); f && std::isnan(*f)) {
            BL_WARN("prefs: refused to store NaN for '", w.key, "'",
                    batch.writes().size() > 1 ? " (nor the rest of its batch)" : "");
            return false;
        }
    bool began = false, saved = false;
    std::function<void()> listener;
    {
        std::lock_guard lock(mutex_);
        // The mirror first: whatever the disk says, the game sees the new values for the rest of the run.
        KeySet keys;
        for (const auto& w : batch.writes()) {
            auto it = mirror_.find(w.key);
            if (it == mirror_.end()) it = mirror_.emplace(w.key, Value{}).first;
            it->second = w.value;
            keys.insert(w.key);
        }
        began = save(std::move(keys), "save", saved);
        if (began) listener = troubleListener_;
    }
    if (listener) listener();
    return saved;
}

bool PrefsStore::deleteKey(std::string_view key) {
    bool began = false, saved = false;
    std::function<void()> listener;
    {
        std::lock_guard lock(mutex_);
        if (auto it = mirror_.find(key); it != mirror_.end()) mirror_.erase(it);
        began = save(KeySet{std::string(key)}, "delete", saved);
        if (began) listener = troubleListener_;
    }
    if (listener) listener();
    return saved;
}

void PrefsStore::setTroubleListener(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    troubleListener_ = std::move(fn);
}

bool PrefsStore::saveTrouble() const {
    std::lock_guard lock(mutex_);
    return trouble_;
}

bool PrefsStore::commitKeys(const KeySet& keys) {
    if (!db_ || !upsert_) return false;
    auto one = [&](const std::string& k) {
        auto m = mirror_.find(k);
        return m != mirror_.end() ? commitUpsert(k, m->second) : commitDelete(k);
    };
    // One key is one statement: SQLite commits it, with its sync, by itself.
    if (keys.size() == 1) return one(*keys.begin());
    auto rollback = [&] {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    };
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        rollback();
        return false;
    }
    for (const std::string& k : keys)
        if (!one(k)) {
            rollback();
            return false;
        }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        rollback();
        return false;
    }
    return true;
}

bool PrefsStore::save(KeySet keys, std::string_view what, bool& saved) {
    // Values that failed together are saved together: a waiting group that shares a key with this
    // write goes with it (its values may have been worked out from one another, like a wallet and the
    // prize claim that paid into it), and so does any group that shares a key with those.
    for (bool grew = true; grew;) {
        grew = false;
        for (auto g = unsaved_.begin(); g != unsaved_.end();) {
            const bool shares =
                std::any_of(g->begin(), g->end(), [&](const std::string& k) { return keys.count(k); });
            if (!shares) {
                ++g;
                continue;
            }
            keys.insert(g->begin(), g->end());
            g = unsaved_.erase(g);
            grew = true;
        }
    }
    const bool ok = commitKeys(keys);
    saved = ok && !fallback_;
    const bool began = !saved && !trouble_;
    trouble_ = !saved;
    if (!ok) {
        // The game goes on with the values; they are written out once the disk takes writes again.
        if (!fallback_) unsaved_.push_back(keys);
        if (writeFailing_) return began; // one line per run of failures, not one per frame that saves
        writeFailing_ = true;
        BL_ERROR("prefs: could not ", what, " '", *keys.begin(), "'",
                 keys.size() > 1 ? " and the values saved with it" : "", " in ", path_, " (",
                 db_ ? sqlite3_errmsg(db_) : "no database",
                 "); the value is kept for this run; further failures are not logged until a save succeeds");
        return began;
    }
    // A write went through: the values whose saves failed before go now, so a restart finds what the
    // player last saw. The first group that still fails (values too big for what is left) stops the round.
    size_t flushed = 0;
    for (auto g = unsaved_.begin(); g != unsaved_.end();) {
        if (!commitKeys(*g)) break;
        flushed += g->size();
        g = unsaved_.erase(g);
    }
    if (writeFailing_) {
        size_t waiting = 0;
        for (const KeySet& g : unsaved_)
            waiting += g.size();
        BL_INFO("prefs: saving to ", path_, " works again; ", flushed, " value(s) kept since were saved, ",
                waiting, " still wait");
    }
    writeFailing_ = false;
    return began;
}

bool PrefsStore::commitUpsert(std::string_view key, const Value& v) {
    if (!upsert_) return false;
    sqlite3_bind_text(upsert_, 1, nonNull(key), int(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert_, 2, int(v.index()));
    switch (PrefKind(v.index())) {
    case PrefKind::Int: sqlite3_bind_int(upsert_, 3, std::get<int32_t>(v)); break;
    case PrefKind::Float: sqlite3_bind_double(upsert_, 3, double(std::get<float>(v))); break;
    case PrefKind::String: {
        const std::string& s = std::get<std::string>(v);
        sqlite3_bind_text64(upsert_, 3, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
        break;
    }
    }
    const bool ok = sqlite3_step(upsert_) == SQLITE_DONE;
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    // SQLite rolls back a failed autocommit statement itself; this only matters if it did not.
    if (!ok && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
}

bool PrefsStore::commitDelete(std::string_view key) {
    if (!delete_) return false;
    sqlite3_bind_text(delete_, 1, nonNull(key), int(key.size()), SQLITE_STATIC);
    const bool ok = sqlite3_step(delete_) == SQLITE_DONE;
    sqlite3_reset(delete_);
    sqlite3_clear_bindings(delete_);
    if (!ok && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
}

std::vector<PrefEntry> PrefsStore::entries() const {
    std::lock_guard lock(mutex_);
    std::vector<PrefEntry> out;
    out.reserve(mirror_.size());
    for (const auto& [key, v] : mirror_) {
        PrefEntry e;
        e.key = key;
        e.kind = PrefKind(v.index());
        if (auto* i = std::get_if<int32_t>(&v)) e.i = *i;
        else if (auto* f = std::get_if<float>(&v)) e.f = *f;
        else e.s = std::get<std::string>(v);
        out.push_back(std::move(e));
    }
    return out;
}

std::string PrefsStore::dumpJson() const {
    nlohmann::json j = nlohmann::json::object();
    for (const PrefEntry& e : entries()) {
        switch (e.kind) {
        case PrefKind::Int: j[e.key] = e.i; break;
        case PrefKind::Float: j[e.key] = shortestDouble(e.f); break;
        case PrefKind::String: j[e.key] = e.s; break;
        }
    }
    // Stored strings are whatever the game wrote; a stray non-UTF-8 byte must not throw here.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool PrefsStore::freezeFileSizeForTesting() {
    std::lock_guard lock(mutex_);
    if (!db_) return false;
    // max_page_count cannot go below the current size, so asking for 1 pins it at the current size.
    Stmt q;
    if (sqlite3_prepare_v2(db_, "PRAGMA max_page_count=1", -1, &q.s, nullptr) != SQLITE_OK) return false;
    return sqlite3_step(q.s) == SQLITE_ROW;
}

} // namespace bl
