/*
 * Exercises the preference store against real files in temporary directories: typed values,
 * batches, damaged or busy files, failing disks and the global accessor functions in front of the
 * store. A typical test writes through one store, destroys it by leaving a scope or calling reset,
 * then opens the same path again, since only a second open shows what reached the disk. SQLite
 * connections and the sqlite3 command line look at the same file from outside the store, and a log
 * capture counts the messages that an operation caused. The log sink, the disk fault switches and
 * the installed store are shared by the whole process, so the helper class and the fixtures put
 * them back after use.
 */
#include "platform/log/Log.h"
#include "platform/prefs/DiskFaults.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <bit>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <variant>
#include <vector>

namespace bl {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;

struct TempDir : test::TempDir {
    TempDir() : test::TempDir("prefs") {}
};

// Collects what is logged between its construction and destruction. Where it is declared decides
// what is counted, so tests create it after their setup when only the later steps matter. The sink
// is a single global slot that the destructor clears instead of restoring, so two captures must
// not overlap: the end of the inner one would silence the outer one too.
class LogCapture {
public:
    // The logger keeps the address of this object until the destructor runs, so the capture has to
    // stay where it was built.
    LogCapture() { log::setSink(&LogCapture::sink, this); }
    ~LogCapture() { log::setSink(nullptr, nullptr); }
    std::vector<std::string> lines(log::Level level) const {
        std::vector<std::string> out;
        for (const auto& [l, s] : lines_)
            if (l == level) out.push_back(s);
        return out;
    }
    size_t total() const { return lines_.size(); }

private:
    // A static function with an opaque pointer, because the log takes a plain callback and hands
    // back the pointer given to setSink. The text is copied into a string, so the stored line does
    // not depend on the logger's buffer after the call.
    static void sink(log::Level l, std::string_view s, void* self) {
        static_cast<LogCapture*>(self)->lines_.emplace_back(l, std::string(s));
    }
    std::vector<std::pair<log::Level, std::string>> lines_;
};

// Gives the raw bytes, with no newline translation. A file that is missing or cannot be opened
// reads as an empty string, so callers that need a real file check for emptiness themselves.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole content. The stream is closed on return, so the bytes are in the file before
// a store opens it.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The same seed gives the same bytes on every run and platform, because the output of mt19937 is
// fixed by the standard. A failure with a junk file can therefore be repeated.
std::string randomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = char(rng() & 0xff);
    return s;
}

// Runs a shell command and returns its stdout with the trailing newline removed.
std::string run(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    // The marker matches no expected output, so a shell that could not start shows up as a failed
    // comparison and not as an empty result.
    if (!p) return "<popen failed>";
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // The exit status is not looked at; callers judge a command by its text alone.
    pclose(p);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// Asks a separate sqlite3 process, which sees only committed data. The statement sits inside
// double quotes for the shell, so it may hold single-quoted SQL strings but no double quotes,
// dollar signs or backticks. Error output is folded into the result, so a failing statement
// appears in the comparison.
std::string cli(const std::string& db, const std::string& sql) {
    return run("sqlite3 '" + db + "' \"" + sql + "\" 2>&1");
}

// A plain SQLite connection, for building odd files by hand and for checking what is on disk.
class RawDb {
public:
    explicit RawDb(const std::string& path) {
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // open is recorded and the test goes on. The destructor still has to close the handle,
        // since SQLite can hand one out even when the open fails.
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << "cannot open " << path;
    }
    ~RawDb() { sqlite3_close(db_); }
    // Takes several statements separated by semicolons and stops at the first that fails. The
    // message is allocated by SQLite and is freed here; freeing null after a success does nothing.
    void exec(const std::string& sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) ADD_FAILURE() << sql << ": " << err;
        sqlite3_free(err);
    }
    // Returns the first column of the first row as text. A statement that does not compile and one
    // that yields nothing both give "<no row>", while an SQL NULL gives "<null>", so neither can
    // pass for an empty string.
    std::string scalar(const std::string& sql) {
        sqlite3_stmt* s = nullptr;
        std::string out = "<no row>";
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(s, 0);
            // The text belongs to the statement, so it must be copied before the finalize below.
            out = t ? reinterpret_cast<const char*>(t) : "<null>";
        }
        sqlite3_finalize(s);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

using Value = std::variant<int32_t, float, std::string>;

// Compares representations because == calls 0.0f and -0.0f equal. Their bits are 0x00000000 and
// 0x80000000, so a lost sign is noticed here.
bool sameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// Calls the setter that fits the alternative held and passes on its result, which tells whether
// the value was saved, not merely whether it can be read in this run.
bool store(PrefsStore& st, const std::string& key, const Value& v) {
    // Empty values go in as a default string_view (null data pointer), the way game code often has them.
    const std::string_view k = key.empty() ? std::string_view{} : std::string_view(key);
    if (auto* i = std::get_if<int32_t>(&v)) return st.setInt(k, *i);
    if (auto* f = std::get_if<float>(&v)) return st.setFloat(k, *f);
    const std::string& s = std::get<std::string>(v);
    return st.setString(k, s.empty() ? std::string_view{} : std::string_view(s));
}

// Reads with defaults that no test value uses. With a default of 0, a stored int 0 and a missing
// key would look alike; with 12345 a missing key or a wrong kind fails the check.
void expectHolds(const PrefsStore& st, const std::string& key, const Value& v) {
    EXPECT_TRUE(st.hasKey(key));
    if (auto* i = std::get_if<int32_t>(&v)) {
        EXPECT_EQ(st.getInt(key, 12345), *i);
    } else if (auto* f = std::get_if<float>(&v)) {
        const float got = st.getFloat(key, 12345.f);
        EXPECT_TRUE(sameBits(got, *f)) << "got " << got << ", want " << *f;
    } else {
        EXPECT_EQ(st.getString(key, "<default>"), std::get<std::string>(v));
    }
}

// Lists the database files that were moved away, one entry per damaged file: the -wal and -shm
// companions carry the same marker in their names and are left out so they don't raise the count.
// Sorting is needed because directory order is unspecified.
std::vector<std::string> asideFiles(const TempDir& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        if (name.find(".corrupt-") != std::string::npos && !name.ends_with("-wal") && !name.ends_with("-shm"))
            out.push_back(e.path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// ---------------------------------------------------------------------------------------------

TEST(PrefsStoreTest, FreshStoreReadsZeroOrTheCallersDefault) {
    TempDir dir;
    // A database in memory must behave just like a new file.
    for (const std::string& path : {dir.file("prefs.sqlite"), std::string(":memory:")}) {
        SCOPED_TRACE(path);
        auto st = PrefsStore::open(path);
        ASSERT_NE(st, nullptr);
        // Asking for ":memory:" by name is not a fallback; the flag is for a store that was given
        // a file and could not use it.
        EXPECT_FALSE(st->inMemoryFallback());
        EXPECT_EQ(st->path(), path);
        EXPECT_EQ(st->getInt("Coins"), 0);
        EXPECT_EQ(st->getFloat("MusicVolume"), 0.0f);
        EXPECT_EQ(st->getString("PlayerName"), "");
        EXPECT_EQ(st->getInt("Coins", 42), 42);
        EXPECT_EQ(st->getFloat("MusicVolume", 0.8f), 0.8f);
        EXPECT_EQ(st->getString("PlayerName", "Driver"), "Driver");
        // The reads above passed defaults for these keys. A default is only returned, never
        // stored, so the store must still be empty.
        EXPECT_FALSE(st->hasKey("Coins"));
        EXPECT_TRUE(st->entries().empty());
        EXPECT_EQ(st->dumpJson(), "{}");

        // The default is only for missing keys: a stored zero is a real value.
        EXPECT_TRUE(st->setInt("Coins", 0));
        EXPECT_TRUE(st->setFloat("MusicVolume", 0.0f));
        EXPECT_TRUE(st->setString("PlayerName", ""));
        EXPECT_EQ(st->getInt("Coins", 42), 0);
        EXPECT_EQ(st->getFloat("MusicVolume", 0.8f), 0.0f);
        EXPECT_EQ(st->getString("PlayerName", "Driver"), "");
    }
}

TEST(PrefsStoreTest, EveryKindRoundTripsInThisRunAndAfterReopen) {
    struct Case {
        std::string key;
        Value value;
    };
    // The keys and texts with quotes and semicolons would break SQL put together from strings, and
    // the ones with a NUL inside would be cut if a length were lost on the way: both carry
    // explicit lengths, 3 and 7. The empty key and the empty string reach the store as null views
    // through store(). NaN is not in the list because the store refuses it.
    const std::vector<Case> cases = {
        {"Coins", int32_t(1500)},
        {"Debt", int32_t(-250)},
        {"Zero", int32_t(0)},
        {"IntMin", std::numeric_limits<int32_t>::min()},
        {"IntMax", std::numeric_limits<int32_t>::max()},
        {"MusicVolume", 0.4f},
        {"NegZero", -0.0f},
        {"FloatMax", FLT_MAX},
        {"FloatLowest", -FLT_MAX},
        {"Denormal", FLT_TRUE_MIN},
        {"Tiny", -1e-30f},
        {"Odometer", 123456.789f},
        {"Infinite", std::numeric_limits<float>::infinity()},
        {"PlayerName", std::string("Zoë Müller 東京 🚌")},
        {"EmptyString", std::string()},
        {"Quoted", std::string("it's \"fine\"; DROP TABLE prefs; --")},
        {"EmbeddedNul", std::string("a\0b", 3)},
        {"LongText", std::string(100000, 'q')},
        {"'; DROP TABLE prefs; --", int32_t(7)},
        {"Robert\"); DELETE FROM prefs; --", std::string("bobby")},
        {"semi;colon", 2.5f},
        {"", int32_t(99)},
        {"ключ", std::string("значение")},
        {std::string("nul\0key", 7), int32_t(3)},
    };

    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    {
        // The inner scope closes this store, so the checks after it read what the file holds and
        // not what this object remembers.
        auto st = PrefsStore::open(path);
        for (const Case& c : cases) {
            SCOPED_TRACE("key '" + c.key + "'");
            EXPECT_TRUE(store(*st, c.key, c.value));
            expectHolds(*st, c.key, c.value);
        }
    }
    // Started only now, so the count covers the second open alone.
    LogCapture log;
    auto st = PrefsStore::open(path);
    EXPECT_FALSE(st->inMemoryFallback());
    EXPECT_EQ(log.total(), 0u) << "a healthy file reopens silently";
    for (const Case& c : cases) {
        SCOPED_TRACE("key '" + c.key + "' after reopen");
        expectHolds(*st, c.key, c.value);
    }
    // The lookups by key cannot notice surplus rows. An equal count shows that no two cases shared
    // a key and that nothing extra was stored.
    EXPECT_EQ(st->entries().size(), cases.size());
}

TEST(PrefsStoreTest, KeyHeldAsAnotherKindReadsAsTheDefault) {
    struct Case {
        const char* name;
        Value stored;
    };
    // The string "5" looks like a number on purpose: getInt must still give its default, as the
    // kind decides and the text is not converted. All three go under one key, so each write also
    // changes the kind that key holds.
    const Case cases[] = {{"int", int32_t(5)}, {"float", 0.5f}, {"string", std::string("5")}};
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    LogCapture log;
    {
        auto st = PrefsStore::open(path);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_TRUE(store(*st, "Key", c.stored));
            // Only the getters of the other kinds are tried here; the matching one is checked by
            // expectHolds below, after the mismatched reads, which must leave the value untouched.
            if (!std::holds_alternative<int32_t>(c.stored)) {
                EXPECT_EQ(st->getInt("Key", -7), -7);
            }
            if (!std::holds_alternative<float>(c.stored)) {
                EXPECT_EQ(st->getFloat("Key", -7.5f), -7.5f);
            }
            if (!std::holds_alternative<std::string>(c.stored)) {
                EXPECT_EQ(st->getString("Key", "def"), "def");
            }
            EXPECT_TRUE(st->hasKey("Key"));
            expectHolds(*st, "Key", c.stored);
        }
    }
    // The last write replaced the kind on disk as well.
    auto st = PrefsStore::open(path);
    // The string was the last case written, so the file must hold that kind and neither of the two
    // before it.
    EXPECT_EQ(st->getString("Key"), "5");
    EXPECT_EQ(st->getInt("Key", -7), -7);
    EXPECT_EQ(log.total(), 0u) << "asking for the wrong kind is normal and logs nothing";
}

TEST(PrefsStoreTest, DeletedKeysStayDeletedAfterReopen) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    {
        auto st = PrefsStore::open(path);
        ASSERT_TRUE(st->setInt("Coins", 10));
        ASSERT_TRUE(st->setString("PlayerName", "Ada"));
        ASSERT_TRUE(st->setFloat("MusicVolume", 0.3f));
        EXPECT_TRUE(st->deleteKey("Coins"));
        EXPECT_TRUE(st->deleteKey("PlayerName"));
        // Deleting a key that was never stored counts as success: the key is absent afterwards,
        // which is all that was asked.
        EXPECT_TRUE(st->deleteKey("NeverStored"));
        EXPECT_FALSE(st->hasKey("Coins"));
        EXPECT_EQ(st->getInt("Coins", 4), 4);
        EXPECT_EQ(st->getString("PlayerName", "x"), "x");
    }
    auto st = PrefsStore::open(path);
    EXPECT_FALSE(st->hasKey("Coins"));
    EXPECT_FALSE(st->hasKey("PlayerName"));
    EXPECT_EQ(st->getFloat("MusicVolume"), 0.3f);
    // One of three values is left. The count would also reveal a deleted key that came back under
    // any name.
    ASSERT_EQ(st->entries().size(), 1u);
}

TEST(PrefsStoreTest, EntriesAndDumpListEveryValueSortedByKey) {
    auto st = PrefsStore::open(":memory:");
    ASSERT_TRUE(st->setString("b.name", "Ada"));
    ASSERT_TRUE(st->setFloat("c.volume", 0.4f));
    ASSERT_TRUE(st->setInt("a.coins", -3));
    ASSERT_TRUE(st->setInt("B.upper", 1));

    const std::vector<PrefEntry> e = st->entries();
    ASSERT_EQ(e.size(), 4u);
    // Order is by byte value and not alphabetical without case: 'B' is 0x42 and 'a' is 0x61, so
    // the upper-case key comes first although its letter follows.
    EXPECT_EQ(e[0].key, "B.upper");
    EXPECT_EQ(e[1].key, "a.coins");
    EXPECT_EQ(e[1].kind, PrefKind::Int);
    EXPECT_EQ(e[1].i, -3);
    EXPECT_EQ(e[2].key, "b.name");
    EXPECT_EQ(e[2].kind, PrefKind::String);
    EXPECT_EQ(e[2].s, "Ada");
    EXPECT_EQ(e[3].key, "c.volume");
    EXPECT_EQ(e[3].kind, PrefKind::Float);
    EXPECT_EQ(e[3].f, 0.4f);

    const std::string dump = st->dumpJson();
    const auto j = nlohmann::json::parse(dump);
    // 0.4f widened to double is about 0.4000000059604645, which would not equal the 0.4 parsed
    // here. The float must therefore be written in its short form.
    EXPECT_EQ(j, nlohmann::json::parse(R"({"B.upper":1,"a.coins":-3,"b.name":"Ada","c.volume":0.4})"));
    EXPECT_THAT(dump, HasSubstr("0.4}")) << "floats are dumped as the player set them, not widened";
    // Comparing parsed objects says nothing about order, so the positions in the text are checked
    // separately.
    EXPECT_LT(dump.find("B.upper"), dump.find("a.coins"));

    // A string that is not valid UTF-8 must not make the dump throw.
    ASSERT_TRUE(st->setString("broken", std::string("\xff\xfe", 2)));
    EXPECT_NO_THROW(nlohmann::json::parse(st->dumpJson()));
}

TEST(PrefsStoreTest, FloatRefusesNaNAndKeepsTheOldValue) {
    auto st = PrefsStore::open(":memory:");
    ASSERT_TRUE(st->setFloat("MusicVolume", 0.7f));
    LogCapture log;
    // SQLite stores a bound NaN as NULL, so it could not be read back as a float. The setter
    // refuses it up front, and neither the value in memory nor the one on disk changes.
    EXPECT_FALSE(st->setFloat("MusicVolume", std::nanf("")));
    EXPECT_EQ(st->getFloat("MusicVolume"), 0.7f);
    EXPECT_EQ(log.lines(log::Level::Warn).size(), 1u);
}

TEST(PrefsStoreTest, SqliteCommandLineSeesCommittedRowsWhileTheGameRuns) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    // This store stays open during the queries below, so each one reads the file alongside a live
    // connection, as a developer would while the game runs.
    auto st = PrefsStore::open(path);
    ASSERT_TRUE(st->setInt("Level", 7));
    ASSERT_TRUE(st->setFloat("MusicVolume", 0.4f));
    ASSERT_TRUE(st->setString("PlayerName", "O'Brien"));

    // A second process only sees what has been committed: nothing may sit in an open transaction.
    EXPECT_EQ(cli(path, "SELECT type, value FROM prefs WHERE key='Level'"), "0|7");
    // 0.4f is exactly 13421773 / 2^25; scaling by a power of two is exact, so no decimal rounding hides
    // a value that went through a narrower or wider type on the way.
    EXPECT_EQ(cli(path, "SELECT type, typeof(value), value * 33554432 FROM prefs WHERE key='MusicVolume'"),
              "1|real|13421773.0");
    // In the type column 0 stands for int, 1 for float and 2 for string.
    EXPECT_EQ(cli(path, "SELECT type, typeof(value), value FROM prefs WHERE key='PlayerName'"), "2|text|O'Brien");
    EXPECT_EQ(cli(path, "PRAGMA journal_mode"), "wal");
    // Each line gives position, name, declared type, NOT NULL flag, default and place in the
    // primary key. The value column has no declared type, so SQLite keeps an integer, real or text
    // as it was bound and does not convert it.
    EXPECT_EQ(cli(path, "PRAGMA table_info(prefs)"), "0|key|TEXT|0||1\n1|type|INTEGER|1||0\n2|value||0||0");

    // An update and a delete must be visible to the other process as soon as the call returns,
    // like the inserts above.
    ASSERT_TRUE(st->setInt("Level", 8));
    EXPECT_EQ(cli(path, "SELECT type, value FROM prefs WHERE key='Level'"), "0|8");
    ASSERT_TRUE(st->deleteKey("Level"));
    EXPECT_EQ(cli(path, "SELECT count(*) FROM prefs WHERE key='Level'"), "0");
    st.reset();

    // And the other way round: rows put there by hand are read by the game.
    EXPECT_EQ(cli(path, "INSERT INTO prefs VALUES('Coins', 0, 1500), ('Brightness', 1, 0.75), ('Bus', 2, 'Red');"
                        "SELECT changes()"),
              "3");
    // A new store is opened so that the rows are loaded from the file. 0.75 is exact in binary, so
    // it passes through the real column and back to float unchanged.
    st = PrefsStore::open(path);
    EXPECT_EQ(st->getInt("Coins"), 1500);
    EXPECT_EQ(st->getFloat("Brightness"), 0.75f);
    EXPECT_EQ(st->getString("Bus"), "Red");
    EXPECT_EQ(st->getString("PlayerName"), "O'Brien");
}

TEST(PrefsStoreTest, RowsThatMakeNoSenseAreSkippedWithAWarning) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    // The warnings are looked up by these names, so the list must match the bad rows inserted
    // below. The row with a NULL key has no name and is counted apart.
    const std::vector<std::string> badKeys = {"BadType",     "NegType",     "TextType",   "IntAsText",
                                              "IntTooBig",   "IntAsReal",   "FloatAsText", "FloatTooBig",
                                              "StringAsInt", "StringAsBlob", "NullValue"};
    {
        // The connection is closed at the end of this scope, before the store opens the file.
        RawDb raw(path);
        // The game's own table has a CHECK on type; a file from elsewhere may not.
        raw.exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value)");
        // Each bad row breaks one rule. 4294967296 is 2^32, which would turn into 0 if cut to 32
        // bits, and 1e300 is far above the largest float, about 3.4e38. 'x' stays text even in an
        // INTEGER column because it is no number, and '12' stays text because the value column has
        // no type. SQLite accepts a NULL in a TEXT primary key, so the last row can exist too.
        raw.exec("INSERT INTO prefs VALUES ('Good', 0, 5), ('GoodF', 1, 0.5), ('GoodS', 2, 'ok'),"
                 "('BadType', 7, 1), ('NegType', -1, 1), ('TextType', 'x', 1), ('IntAsText', 0, '12'),"
                 "('IntTooBig', 0, 4294967296), ('IntAsReal', 0, 1.5), ('FloatAsText', 1, '0.5'),"
                 "('FloatTooBig', 1, 1e300), ('StringAsInt', 2, 42), ('StringAsBlob', 2, x'00ff'),"
                 "('NullValue', 0, NULL), (NULL, 0, 1)");
    }
    LogCapture log;
    auto st = PrefsStore::open(path);
    EXPECT_FALSE(st->inMemoryFallback());
    EXPECT_TRUE(asideFiles(dir).empty()) << "odd rows are not a damaged file";
    EXPECT_EQ(st->getInt("Good"), 5);
    EXPECT_EQ(st->getFloat("GoodF"), 0.5f);
    EXPECT_EQ(st->getString("GoodS"), "ok");
    // Fifteen rows went in: three good ones, eleven bad ones with names and one with a NULL key.
    EXPECT_EQ(st->entries().size(), 3u);

    const auto warnings = log.lines(log::Level::Warn);
    EXPECT_EQ(warnings.size(), badKeys.size() + 1) << "one per skipped row, the NULL key included";
    // The name is searched with its quotes, so it cannot match inside a longer word. Exactly one
    // hit means that the row was reported once and under its own key.
    for (const std::string& key : badKeys) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(st->hasKey(key));
        EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                                [&](const std::string& w) { return w.find("'" + key + "'") != std::string::npos; }),
                  1);
    }
    EXPECT_TRUE(log.lines(log::Level::Error).empty());

    // The game can write over a bad row and read it back next time.
    EXPECT_TRUE(st->setInt("BadType", 11));
    st.reset();
    st = PrefsStore::open(path);
    EXPECT_EQ(st->getInt("BadType"), 11);
}

// A way to build a file that the store must refuse. make() writes it at the given path and has to
// release it before returning, because the test reads its bytes straight afterwards.
struct DamagedFile {
    const char* name;
    std::function<void(const std::string& path)> make;
};

const std::vector<DamagedFile>& damagedFiles() {
    static const std::vector<DamagedFile> cases = {
        {"random bytes", [](const std::string& p) { writeFile(p, randomBytes(8192, 1)); }},
        {"valid header, garbage pages",
         [](const std::string& p) {
             {
                 // 300 values of 100 characters need about 30,000 bytes, which gives the file
                 // pages beyond the first. The store is closed before the file is read: the last
                 // connection to close moves the journal's content into the main file.
                 auto st = PrefsStore::open(p);
                 for (int i = 0; i < 300; ++i)
                     st->setString("Route" + std::to_string(i), std::string(100, 'r'));
             }
             std::string bytes = readFile(p);
             ASSERT_GT(bytes.size(), 8192u);
             // Everything after the first 4096 bytes is replaced at equal length. A file of 40960
             // bytes keeps its first 4096, header included, and gets 36864 bytes of junk, so
             // neither the header nor the size gives the damage away.
             const std::string junk = randomBytes(bytes.size() - 4096, 2);
             bytes.replace(4096, junk.size(), junk);
             writeFile(p, bytes);
         }},
        {"prefs table of another shape",
         [](const std::string& p) {
             RawDb raw(p);
             // Healthy as a database, but the table lacks the columns the store works with.
             raw.exec("CREATE TABLE prefs(name TEXT, val TEXT); INSERT INTO prefs VALUES('Coins', '10')");
         }},
        {"key without primary key",
         [](const std::string& p) {
             RawDb raw(p);
             // The column names are right, yet nothing stops one key from having two rows.
             raw.exec("CREATE TABLE prefs(key TEXT, type INTEGER NOT NULL, value)");
         }},
        {"integer key",
         [](const std::string& p) {
             RawDb raw(p);
             // In SQLite an INTEGER PRIMARY KEY is the row number itself, so it cannot hold a text
             // key.
             raw.exec("CREATE TABLE prefs(key INTEGER PRIMARY KEY, type INTEGER NOT NULL, value)");
         }},
        {"another program's database: tables of its own, no prefs",
         [](const std::string& p) {
             RawDb raw(p);
             // Nothing here is broken, but the file belongs to something else. It must be moved
             // away whole and not be given a prefs table next to the foreign one.
             raw.exec(
                 "CREATE TABLE scores(player TEXT, points INTEGER); INSERT INTO scores VALUES('ada', 9000)");
         }},
        {"prefs is a view",
         [](const std::string& p) {
             RawDb raw(p);
             // The view shows the expected column names in the expected order, so a check of names
             // alone would accept it, although a plain view cannot be written to.
             raw.exec("CREATE TABLE t(a, b, c); CREATE VIEW prefs(key, type, value) AS SELECT a, b, c FROM t");
         }},
    };
    return cases;
}

// "prefs.sqlite.corrupt-YYYYMMDD-HHMMSS" (std::regex would do, but trips GCC 12 warnings under -O2).
bool isAsideName(const std::string& name) {
    const std::string prefix = "prefs.sqlite.corrupt-";
    // The stamp has 15 characters: eight digits, a dash and six digits. A name with a counter
    // after the stamp is longer and is refused, so this fits only a first file moved aside in its
    // directory.
    if (name.size() != prefix.size() + 15 || name.compare(0, prefix.size(), prefix) != 0) return false;
    // Position 8 after the prefix has to be the dash and the others digits. The cast matters
    // because isdigit is undefined for negative char values.
    for (size_t i = prefix.size(); i < name.size(); ++i)
        if (i - prefix.size() == 8 ? name[i] != '-' : !std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

TEST(PrefsStoreTest, DamagedFileIsKeptAsideAndTheGameStartsEmpty) {
    for (const DamagedFile& c : damagedFiles()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("prefs.sqlite");
        c.make(path);
        // Read before the store sees the file, to compare with the copy kept aside.
        const std::string original = readFile(path);
        ASSERT_FALSE(original.empty());

        // Created after make(), since one of the builders opens a store itself and its messages
        // must not count.
        LogCapture log;
        auto st = PrefsStore::open(path);
        EXPECT_FALSE(st->inMemoryFallback());
        EXPECT_TRUE(st->entries().empty());

        const auto aside = asideFiles(dir);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(isAsideName(fs::path(aside[0]).filename().string())) << aside[0];
        EXPECT_EQ(readFile(aside[0]), original) << "the old file is kept exactly as it was";
        const auto errors = log.lines(log::Level::Error);
        ASSERT_EQ(errors.size(), 1u);
        // The one error line names the new location, which is how someone finds the old data
        // again.
        EXPECT_THAT(errors[0], HasSubstr(aside[0]));

        // The fresh store is a normal one.
        EXPECT_TRUE(st->setInt("Coins", 3));
        st.reset();
        // The second open must accept what the first one created. If the fresh file were refused
        // as well, there would be two files aside and the coins would be gone.
        st = PrefsStore::open(path);
        EXPECT_EQ(st->getInt("Coins"), 3);
        EXPECT_EQ(asideFiles(dir).size(), 1u);
    }
}

TEST(PrefsStoreTest, EachDamagedFileGetsItsOwnNameAndCompanionsMoveWithIt) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    const std::string first = randomBytes(4096, 10), firstWal = randomBytes(3000, 11), second = randomBytes(5000, 12);
    writeFile(path, first);
    writeFile(path + "-wal", firstWal);
    // The temporary store lives until the end of the statement, so its file is closed again before
    // the next line writes junk over it.
    PrefsStore::open(path)->setInt("Coins", 1);
    writeFile(path, second);
    PrefsStore::open(path)->setInt("Coins", 2);

    // Both happen within a second or two, so the second name usually needs the counter.
    const auto aside = asideFiles(dir);
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::string> contents = {readFile(aside[0]), readFile(aside[1])};
    EXPECT_THAT(contents, ::testing::UnorderedElementsAre(first, second));
    // The sorted names are not relied on to tell which file came first, so the first one is found
    // by its content.
    const std::string& firstAside = contents[0] == first ? aside[0] : aside[1];
    EXPECT_EQ(readFile(firstAside + "-wal"), firstWal);
    // A journal that no longer exists reads as empty, which also differs from the old bytes.
    EXPECT_NE(readFile(path + "-wal"), firstWal) << "the new store must not replay the old journal";
}

TEST(PrefsStoreTest, UnwritableLocationFallsBackToMemory) {
    TempDir dir;
    // A plain file stands where a directory is needed. This path and the one with a missing
    // directory cannot be opened even by root, whereas a test that relied on file permissions
    // would pass or fail depending on the user.
    writeFile(dir.file("plain-file"), "x");
    const std::string cases[] = {dir.file("plain-file") + "/prefs.sqlite", dir.file("missing-dir/prefs.sqlite")};
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        LogCapture log;
        auto st = PrefsStore::open(path);
        ASSERT_NE(st, nullptr);
        EXPECT_TRUE(st->inMemoryFallback());
        const auto errors = log.lines(log::Level::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_THAT(errors[0], HasSubstr(path));

        // The run goes on: values are kept in memory, but nothing claims to be saved.
        EXPECT_FALSE(st->setInt("Coins", 12));
        EXPECT_FALSE(st->setString("PlayerName", "Ada"));
        EXPECT_EQ(st->getInt("Coins"), 12);
        EXPECT_EQ(st->getString("PlayerName"), "Ada");
        EXPECT_EQ(log.lines(log::Level::Error).size(), 1u) << "the open already said nothing is saved";
        // Neither the file nor its missing directory may appear as a side effect.
        EXPECT_FALSE(fs::exists(path));
    }
}

TEST(PrefsStoreTest, FileLockedByAnotherCopyIsLeftInPlace) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    RawDb other(path);
    other.exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value);"
               "INSERT INTO prefs VALUES('Coins', 0, 77)");
    // The open transaction keeps the exclusive lock until the COMMIT at the end, so the store can
    // neither read nor write the file in the meantime. Nothing is changed inside it, which is why
    // the bytes can be compared before and after.
    other.exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE");
    const std::string before = readFile(path);

    auto st = PrefsStore::open(path);
    EXPECT_TRUE(st->inMemoryFallback());
    EXPECT_TRUE(asideFiles(dir).empty()) << "a healthy file that is merely busy must not be moved";
    EXPECT_EQ(readFile(path), before);
    other.exec("COMMIT");
}

TEST(PrefsStoreTest, FailedWriteKeepsTheGameRunningAndTheFileIntact) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    auto st = PrefsStore::open(path);
    ASSERT_TRUE(st->setInt("Coins", 1500));
    ASSERT_TRUE(st->setString("Notes", "short"));
    // From here on this connection cannot make the file larger. Small values still fit into
    // existing pages, while a text of 200000 characters does not.
    ASSERT_TRUE(st->freezeFileSizeForTesting());

    LogCapture log;
    const std::string big(200000, 'x');
    EXPECT_FALSE(st->setString("Notes", big));
    EXPECT_EQ(st->getString("Notes"), big) << "the value stays readable for this run";
    EXPECT_FALSE(st->setString("Diary", big));
    EXPECT_TRUE(st->hasKey("Diary"));
    // Two saves have failed so far, Notes and Diary, with no success between them, so they form
    // one run.
    EXPECT_EQ(log.lines(log::Level::Error).size(), 1u) << "one line for a run of failures";

    // Succeeds although two big values are still waiting and cannot be saved: values that do not
    // fit must not hold back one that does. It also ends the run of failures, so the next one is
    // logged again.
    EXPECT_TRUE(st->setInt("Coins", 1600)) << "a write that fits in the file still works";
    EXPECT_FALSE(st->setString("Diary2", big));
    const auto errors = log.lines(log::Level::Error);
    EXPECT_EQ(errors.size(), 2u) << "a new failure after a success is logged again";
    for (const auto& e : errors) EXPECT_THAT(e, HasSubstr(path));
    st.reset();

    EXPECT_EQ(RawDb(path).scalar("PRAGMA integrity_check"), "ok");
    st = PrefsStore::open(path);
    EXPECT_EQ(st->getInt("Coins"), 1600);
    // The file keeps the last value that was really saved, not the big one that was readable until
    // the store was closed.
    EXPECT_EQ(st->getString("Notes"), "short");
    EXPECT_FALSE(st->hasKey("Diary"));
    EXPECT_FALSE(st->hasKey("Diary2"));
    EXPECT_TRUE(st->setString("Diary", big)) << "the limit was only for that connection";
}

// The disk fills up under a running game: every write to the database and its journal fails.
class FullDiskTest : public ::testing::Test {
protected:
    // The switch acts on the whole process and would break later tests. Resetting it here works
    // even when an ASSERT leaves a test early.
    void TearDown() override { diskfaults::setDiskFull(false); }
};

TEST_F(FullDiskTest, GameGoesOnLogsOncePerRunOfFailuresAndSavesWhatWaitedWhenTheDiskRecovers) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    auto st = PrefsStore::open(path);
    ASSERT_TRUE(st->setInt("Coins", 1500));
    ASSERT_TRUE(st->setString("PlayerName", "Ada"));
    ASSERT_TRUE(st->setFloat("MusicVolume", 0.5f));
    ASSERT_TRUE(st->setInt("Level", 4));
    // Enough rows that a checkpoint has real pages to copy back while the disk is full.
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(st->setInt("Filler" + std::to_string(i), i));

    LogCapture log;
    diskfaults::setDiskFull(true);
    // The values run from 1600 to 1649, and the last one is what must be read back and later
    // saved.
    for (int i = 0; i < 50; ++i) EXPECT_FALSE(st->setInt("Coins", 1600 + i)); // a level's worth of saves
    EXPECT_FALSE(st->setString("PlayerName", "Bob"));
    // A delete that fails has to wait like a write. If it were forgotten, the volume would come
    // back after the next start.
    EXPECT_FALSE(st->deleteKey("MusicVolume"));
    EXPECT_FALSE(st->setInt("Vehicle3", 1));
    // The run sees every change.
    EXPECT_EQ(st->getInt("Coins"), 1649);
    EXPECT_EQ(st->getString("PlayerName"), "Bob");
    EXPECT_FALSE(st->hasKey("MusicVolume"));
    EXPECT_EQ(st->getInt("Vehicle3"), 1);
    auto errors = log.lines(log::Level::Error);
    ASSERT_EQ(errors.size(), 1u) << "one line for the whole run of failures";
    EXPECT_THAT(errors[0], HasSubstr(path));

    // A second start of the game while the disk is still full reads what was saved before it filled,
    // and leaves the healthy file where it is.
    {
        // Opened while the first store is still alive with unsaved changes in memory. It must find
        // the values from before the disk filled, such as 1500 coins and not 1649.
        auto other = PrefsStore::open(path);
        EXPECT_EQ(other->getInt("Coins"), 1500);
        EXPECT_EQ(other->getString("PlayerName"), "Ada");
        EXPECT_EQ(other->getFloat("MusicVolume"), 0.5f);
        EXPECT_EQ(other->getInt("Filler199"), 199);
    }
    EXPECT_TRUE(asideFiles(dir).empty()) << "a full disk is not a damaged file";

    // Space again: the next save goes through and takes the waiting values with it.
    diskfaults::setDiskFull(false);
    // Only Level is written here, but the 1649 coins, the new name, the deleted volume and the
    // vehicle go to disk along with it. The checks after the reopen depend on this one call.
    EXPECT_TRUE(st->setInt("Level", 5));
    EXPECT_EQ(log.lines(log::Level::Error).size(), 1u);
    diskfaults::setDiskFull(true);
    EXPECT_FALSE(st->setInt("Level", 6));
    EXPECT_EQ(log.lines(log::Level::Error).size(), 2u) << "a new run of failures is logged again";
    diskfaults::setDiskFull(false);
    // The disk works again at this point, yet no save follows the failed Level 6. Closing the
    // store does not write waiting values, so the file keeps Level 5.
    st.reset();

    EXPECT_EQ(RawDb(path).scalar("PRAGMA integrity_check"), "ok");
    st = PrefsStore::open(path);
    EXPECT_EQ(st->getInt("Coins"), 1649);
    EXPECT_EQ(st->getString("PlayerName"), "Bob");
    EXPECT_FALSE(st->hasKey("MusicVolume"));
    EXPECT_EQ(st->getInt("Vehicle3"), 1);
    EXPECT_EQ(st->getInt("Level"), 5) << "the last failed save was never retried by a later success";
    EXPECT_EQ(st->getInt("Filler0"), 0);
    EXPECT_EQ(st->getInt("Filler199"), 199);
}

// A full disk while the store opens: nothing is moved and nothing is lost; the run keeps its
// values in memory.
TEST_F(FullDiskTest, StartOnAFullDiskReadsTheSavedValuesAndMovesNothing) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    PrefsStore::open(path)->setInt("Coins", 700);
    diskfaults::setDiskFull(true);
    LogCapture log;
    auto st = PrefsStore::open(path);
    EXPECT_EQ(st->getInt("Coins"), 700);
    // The start could read the file, but it cannot save to it, so 800 exists only in this run.
    EXPECT_FALSE(st->setInt("Coins", 800));
    EXPECT_EQ(st->getInt("Coins"), 800);
    EXPECT_TRUE(asideFiles(dir).empty());
    // The test leaves open whether the open or the failed save reports the trouble; together they
    // may log one line at most.
    EXPECT_LE(log.lines(log::Level::Error).size(), 1u);
    // Closed while the disk is still full, so 800 has no chance to reach the file and the last
    // line must find 700.
    st.reset();
    diskfaults::setDiskFull(false);
    EXPECT_EQ(PrefsStore::open(path)->getInt("Coins"), 700);
}

// ---------------------------------------------------------------------------------------------
// Batches: writes that stand or fall together.

const std::vector<std::pair<std::string, Value>>& batchBefore() {
    // The starting values of the batch tests. Each differs from its partner in batchAfter(), so a
    // mix of the two is recognised whichever key is out of step.
    static const std::vector<std::pair<std::string, Value>> v = {{"Wallet", int32_t(100)},
                                                                 {"Bus3", int32_t(0)},
                                                                 {"Day", int32_t(1)},
                                                                 {"Volume", 0.25f},
                                                                 {"When", std::string("Mon")}};
    return v;
}
// Writes the same five keys with new values, like a purchase that changes money, a bus and the day
// together. batchState() repeats the values of both sets, so a change here has to be made there as
// well.
PrefsBatch batchAfter() {
    PrefsBatch b;
    b.setInt("Wallet", 350)
        .setInt("Bus3", 1)
        .setInt("Day", 2)
        .setFloat("Volume", 0.75f)
        .setString("When", "Tue");
    return b;
}
// "old", "new", or "mixed" with what the store holds.
std::string batchState(const PrefsStore& st) {
    // Exact float comparison works because 0.25 and 0.75 are exact in binary. A wallet of 350 with
    // Day still 1 fits neither set and is reported as mixed, followed by the whole content.
    const bool old = st.getInt("Wallet") == 100 && st.getInt("Bus3") == 0 && st.getInt("Day") == 1 &&
                     st.getFloat("Volume") == 0.25f && st.getString("When") == "Mon";
    const bool now = st.getInt("Wallet") == 350 && st.getInt("Bus3") == 1 && st.getInt("Day") == 2 &&
                     st.getFloat("Volume") == 0.75f && st.getString("When") == "Tue";
    if (old) return "old";
    if (now) return "new";
    return "mixed: " + st.dumpJson();
}

// Turns both kinds of disk fault off after each test; 0 means that no step fails. The switches are
// global, and a test that stops early would otherwise leave them on for the next.
class PrefsBatchTest : public ::testing::Test {
protected:
    void TearDown() override {
        diskfaults::failNthStep(0);
        diskfaults::setDiskFull(false);
    }
};

TEST_F(PrefsBatchTest, ReadsInTheSameRunAndAfterARestart) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    auto st = PrefsStore::open(path);
    for (const auto& [k, v] : batchBefore())
        ASSERT_TRUE(store(*st, k, v));
    PrefsBatch b = batchAfter();
    // The batch now holds two writes of Wallet, 350 and then 351.
    b.setInt("Wallet", 351); // the later write of a key wins
    EXPECT_TRUE(st->commit(b));
    EXPECT_EQ(st->getInt("Wallet"), 351);
    EXPECT_EQ(st->getString("When"), "Tue");
    {
        auto other = PrefsStore::open(path); // what a restart finds, while this run still has the file open
        EXPECT_EQ(other->getInt("Wallet"), 351);
        EXPECT_EQ(other->getFloat("Volume"), 0.75f);
    }
    EXPECT_TRUE(st->commit(PrefsBatch{})) << "an empty batch has nothing to save";

    // A NaN anywhere refuses the whole batch.
    PrefsBatch bad;
    // The valid Wallet comes before the NaN, so a store that applied entries one after another
    // would already show 999. The old value shows that the batch is checked as a whole before
    // anything changes, in memory as well.
    bad.setInt("Wallet", 999).setFloat("Volume", std::nanf(""));
    EXPECT_FALSE(st->commit(bad));
    EXPECT_EQ(st->getInt("Wallet"), 351);
    EXPECT_EQ(st->getFloat("Volume"), 0.75f);
}

// The disk fails at the first, second, ... write or sync of the commit. Whatever step fails, the file
// holds all of the batch or none of it, the run reads all of it, and the next save that works takes
// all of it to disk.
TEST_F(PrefsBatchTest, AllOrNothingWhicheverStepOfTheCommitFails) {
    int failedCommits = 0;
    // The loop has no fixed end because the number of disk steps in a commit is not known here. If
    // a commit took 4 steps, rounds 1 to 4 would each break one of them, round 5 would find that
    // only 4 were seen, and the loop would stop there.
    for (int step = 1;; ++step) {
        SCOPED_TRACE("failing step " + std::to_string(step));
        // Each round starts with its own directory and the old values, so a failure in one cannot
        // influence the next.
        TempDir dir;
        const std::string path = dir.file("prefs.sqlite");
        auto st = PrefsStore::open(path);
        for (const auto& [k, v] : batchBefore())
            ASSERT_TRUE(store(*st, k, v));

        // Armed only after the old values are stored, so the failure falls into the commit and not
        // into the setup.
        diskfaults::failNthStep(step);
        const bool saved = st->commit(batchAfter());
        // Taken before the file is opened again below, as that could bring disk steps of its own
        // into the count.
        const bool reached = diskfaults::stepsSeen() >= step;
        diskfaults::failNthStep(0);
        EXPECT_EQ(batchState(*st), "new") << "the run reads the batch either way";
        // A second store shows the file's view while the first still holds its own. After a failed
        // commit both whole states are allowed, as a failing sync may come after the data was
        // written; a mix is not.
        const std::string onDisk = batchState(*PrefsStore::open(path));
        if (saved)
            EXPECT_EQ(onDisk, "new");
        else
            EXPECT_TRUE(onDisk == "old" || onDisk == "new") << onDisk;
        if (!reached) {
            EXPECT_TRUE(saved) << "no step failed";
            break;
        }
        // Stops the test if every round still hits a failing step, which would otherwise keep it
        // running forever.
        ASSERT_LT(step, 100) << "the commit never got past its failures";
        if (saved) continue; // the failure hit work after the commit (a checkpoint)
        ++failedCommits;
        // The trouble flag has to be up after a failed commit and must go down with the next save
        // that works.
        EXPECT_TRUE(st->saveTrouble());
        // Saving works again: an unrelated write takes the waiting batch with it.
        EXPECT_TRUE(st->setInt("Other", 1));
        EXPECT_FALSE(st->saveTrouble());
        st.reset();
        st = PrefsStore::open(path);
        EXPECT_EQ(batchState(*st), "new");
        EXPECT_EQ(RawDb(path).scalar("PRAGMA integrity_check"), "ok");
    }
    // Without this the test would also pass if no fault ever hit the commit.
    EXPECT_GE(failedCommits, 2) << "the commit has a write and a sync that can fail";
}

// A batch that could not be saved is never saved in part: a later write of one of its keys takes the
// others with it, so a restart never finds a wallet that was paid without the claim that paid it.
TEST_F(PrefsBatchTest, AFailedBatchIsNeverSavedInPart) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    auto st = PrefsStore::open(path);
    for (const auto& [k, v] : batchBefore())
        ASSERT_TRUE(store(*st, k, v));
    ASSERT_TRUE(st->setString("Notes", "short"));
    ASSERT_TRUE(st->freezeFileSizeForTesting());

    // A big value waits alone; the batch fails on a full disk and waits as one.
    EXPECT_FALSE(st->setString("Notes", std::string(200000, 'x')));
    diskfaults::setDiskFull(true);
    EXPECT_FALSE(st->commit(batchAfter()));
    diskfaults::setDiskFull(false);
    // The wallet alone is written again (a purchase): the day, the bus and the rest go with it.
    EXPECT_TRUE(st->setInt("Wallet", 350));
    {
        auto other = PrefsStore::open(path);
        EXPECT_EQ(batchState(*other), "new");
        EXPECT_EQ(other->getString("Notes"), "short") << "the value that does not fit still waits";
    }
    st.reset();
    EXPECT_EQ(batchState(*PrefsStore::open(path)), "new");
}

// The player is told once per run of failed saves: the listener hears the first failure of each run,
// not every save of it, and nothing while saving works.
TEST_F(PrefsBatchTest, TroubleListenerHearsOncePerRunOfFailures) {
    TempDir dir;
    auto st = PrefsStore::open(dir.file("prefs.sqlite"));
    int heard = 0;
    st->setTroubleListener([&] { ++heard; });
    EXPECT_TRUE(st->setInt("Coins", 1));
    EXPECT_EQ(heard, 0);
    diskfaults::setDiskFull(true);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(st->setInt("Coins", 2 + i));
    // Five single saves and one batch fail in a row, and the listener is called for the first of
    // them only. A batch counts towards the same run as single writes.
    EXPECT_FALSE(st->commit(batchAfter()));
    EXPECT_EQ(heard, 1);
    diskfaults::setDiskFull(false);
    // A success ends the run without a call to the listener; the failure after it starts a new one
    // and is heard again.
    EXPECT_TRUE(st->setInt("Coins", 10));
    EXPECT_EQ(heard, 1);
    diskfaults::setDiskFull(true);
    EXPECT_FALSE(st->setInt("Coins", 11));
    EXPECT_EQ(heard, 2);
    diskfaults::setDiskFull(false);

    // A store that could not use its file at all: the first save already fails.
    auto none = PrefsStore::open(dir.file("missing-dir/prefs.sqlite"));
    ASSERT_TRUE(none->inMemoryFallback());
    int heardNone = 0;
    // The failed open happened before a listener could be set, so the first save is what has to
    // tell it. The second belongs to the same run and stays quiet.
    none->setTroubleListener([&] { ++heardNone; });
    EXPECT_FALSE(none->setInt("Coins", 1));
    EXPECT_FALSE(none->setInt("Coins", 2));
    EXPECT_EQ(heardNone, 1);
    EXPECT_EQ(none->getInt("Coins"), 2);
}

// ---------------------------------------------------------------------------------------------

class PrefsFacadeTest : public ::testing::Test {
protected:
    // The installed store is global, so a test starts without one whatever ran before it. The
    // facade gets a plain pointer, and the same call in TearDown makes sure it does not keep one
    // to a store that ended with the test.
    void SetUp() override { prefs::install(nullptr); }
    void TearDown() override { prefs::install(nullptr); }
};

TEST_F(PrefsFacadeTest, WithoutAStoreReadsGiveDefaultsAndWritesWarnOnce) {
    LogCapture log;
    EXPECT_EQ(prefs::store(), nullptr);
    EXPECT_EQ(prefs::getInt("Coins"), 0);
    EXPECT_EQ(prefs::getInt("Coins", 5), 5);
    EXPECT_EQ(prefs::getFloat("MusicVolume", 0.5f), 0.5f);
    EXPECT_EQ(prefs::getString("PlayerName", "Driver"), "Driver");
    // These calls return nothing, so the log is the only sign that a value was dropped. Three
    // setters and a delete share a single warning, and the reads above cause none.
    prefs::setInt("Coins", 1);
    prefs::setFloat("MusicVolume", 1.0f);
    prefs::setString("PlayerName", "Ada");
    prefs::deleteKey("Coins");
    EXPECT_FALSE(prefs::hasKey("Coins"));
    EXPECT_EQ(prefs::getInt("Coins", 5), 5);
    EXPECT_EQ(log.lines(log::Level::Warn).size(), 1u);
}

TEST_F(PrefsFacadeTest, InstalledStoreServesTheGame) {
    auto st = PrefsStore::open(":memory:");
    ASSERT_TRUE(st->setInt("Coins", 40));
    // Ownership stays with the test: the store must live for as long as it is installed.
    prefs::install(st.get());
    EXPECT_EQ(prefs::store(), st.get());
    EXPECT_EQ(prefs::getInt("Coins"), 40);
    prefs::setInt("Coins", 41);
    prefs::setFloat("MusicVolume", 0.25f);
    prefs::setString("PlayerName", "Ada");
    // Read from the store itself, to show that the facade writes through to it and keeps no copy
    // of its own.
    EXPECT_EQ(st->getInt("Coins"), 41);
    EXPECT_EQ(prefs::getFloat("MusicVolume"), 0.25f);
    EXPECT_EQ(prefs::getString("PlayerName"), "Ada");
    EXPECT_TRUE(prefs::hasKey("PlayerName"));
    prefs::deleteKey("PlayerName");
    EXPECT_FALSE(st->hasKey("PlayerName"));

    // After this, reads give the caller's default again and writes go nowhere, although the store
    // is still alive and holds 41.
    prefs::install(nullptr);
    EXPECT_EQ(prefs::getInt("Coins", -1), -1);
    prefs::setInt("Coins", 0);
    EXPECT_EQ(st->getInt("Coins"), 41) << "a detached store is no longer written";
}

} // namespace
} // namespace bl
