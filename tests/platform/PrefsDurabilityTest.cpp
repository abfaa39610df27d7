// The game can be killed at any instant (task killer, power button, crash elsewhere). These tests run
// a writer process, SIGKILL it at a random moment, and check that every write it acknowledged is on
// disk and that the files are still healthy.
#include "platform/prefs/PrefsStore.h"
#include "platform/services/Analytics.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <poll.h>
#include <random>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bl {
namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int envInt(const char* name, int def) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : def;
}

int killRounds() { return envInt("BAYLINE_KILL_ROUNDS", 25); }
uint32_t killSeed() { return uint32_t(envInt("BAYLINE_KILL_SEED", 20240611)); }

struct TempDir : test::TempDir {
    TempDir() : test::TempDir("kill") {}
    bool hasAsideFiles() const {
        for (const auto& e : fs::directory_iterator(path()))
            if (e.path().filename().string().find(".corrupt-") != std::string::npos) return true;
        return false;
    }
};

// When the kill clock starts: at launch, so some kills land while the file is being created or
// opened, or once the writer reports "ready", so the kill lands among the writes.
enum class KillFrom { Launch, Ready };

struct Killed {
    bool ready = false;
    std::vector<int64_t> acks;
};

// Runs prefs_writer with `args`, kills it with SIGKILL after a random 2-40 ms, and returns what it
// acknowledged. In Ready mode it waits for at least one acknowledgement before killing, so every
// such round checks at least one acknowledged write.
Killed runAndKill(const std::vector<std::string>& args, std::mt19937& rng, KillFrom from) {
    Killed out;
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return out;
    }
    std::vector<char*> argv;
    std::string exe = BAYLINE_PREFS_WRITER;
    argv.push_back(exe.data());
    std::vector<std::string> owned = args;
    for (std::string& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        ADD_FAILURE() << "fork failed";
        return out;
    }

    const auto delay = std::chrono::milliseconds(std::uniform_int_distribution<int>(2, 40)(rng));
    const auto started = Clock::now();
    const auto giveUp = started + std::chrono::seconds(20);
    std::optional<Clock::time_point> killAt;
    if (from == KillFrom::Launch) killAt = started + delay;

    std::string pending;
    bool killed = false, eof = false;
    auto consume = [&](const char* data, size_t n) {
        pending.append(data, n);
        size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            if (line == "ready") {
                out.ready = true;
                if (from == KillFrom::Ready) killAt = Clock::now() + delay;
            } else {
                out.acks.push_back(std::stoll(line));
            }
        }
    };
    while (!eof) {
        const auto now = Clock::now();
        if (!killed && (now >= giveUp || (killAt && now >= *killAt && (from == KillFrom::Launch || !out.acks.empty())))) {
            kill(pid, SIGKILL);
            killed = true;
        }
        // Data wakes poll at once; the timeout only has to wake us for the kill.
        int timeoutMs = 50;
        if (!killed && killAt && *killAt > now)
            timeoutMs = int(std::chrono::duration_cast<std::chrono::milliseconds>(*killAt - now).count()) + 1;
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, killed ? -1 : timeoutMs) > 0) {
            char buf[4096];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n > 0) consume(buf, size_t(n));
            else if (n == 0) eof = true;
        }
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer stopped on its own, status " << status;
    EXPECT_TRUE(pending.empty()) << "an acknowledgement line was torn: '" << pending << "'";
    for (size_t i = 1; i < out.acks.size(); ++i) EXPECT_EQ(out.acks[i], out.acks[i - 1] + 1);
    return out;
}

// What the prefs file must hold after a kill, given what was acknowledged.
class PrefsExpectation {
public:
    // The writer continues from the stored counter, so at most one write past the last
    // acknowledgement (or past the stored counter, if nothing was acknowledged) can be on disk.
    void check(const std::string& path, const Killed& run) {
        if (!run.acks.empty() && counter_) {
            EXPECT_EQ(run.acks.front(), *counter_ + 1) << "the writer did not continue from the stored counter";
        }
        const int64_t bound = (run.acks.empty() ? counter_.value_or(-1) : run.acks.back()) + 1;
        for (int64_t a : run.acks) atLeast_[key(a)] = a;
        if (!run.acks.empty()) atLeast_["counter"] = run.acks.back();

        if (!fs::exists(path)) {
            EXPECT_TRUE(atLeast_.empty()) << "acknowledged writes but there is no file";
            return;
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        EXPECT_EQ(scalar(db, "PRAGMA integrity_check"), "ok");
        std::map<std::string, int64_t> rows;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, type, typeof(value), value FROM prefs", -1, &s, nullptr) ==
            SQLITE_OK) {
            while (sqlite3_step(s) == SQLITE_ROW) {
                const std::string k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
                EXPECT_EQ(sqlite3_column_int(s, 1), 0) << k;
                EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)), "integer") << k;
                rows[k] = sqlite3_column_int64(s, 3);
            }
        } else {
            EXPECT_TRUE(atLeast_.empty()) << "acknowledged writes but no prefs table: " << sqlite3_errmsg(db);
        }
        sqlite3_finalize(s);
        sqlite3_close(db);

        for (const auto& [k, v] : rows) {
            SCOPED_TRACE(k);
            if (k != "counter") {
                ASSERT_TRUE(k.size() > 1 && k[0] == 'k') << "unexpected key";
                EXPECT_EQ(key(v), k) << "value " << v << " under the wrong key";
            }
            EXPECT_LE(v, bound) << "a value that was never written";
        }
        for (const auto& [k, v] : atLeast_) {
            SCOPED_TRACE(k);
            auto it = rows.find(k);
            ASSERT_NE(it, rows.end()) << "acknowledged key missing";
            EXPECT_GE(it->second, v) << "acknowledged value lost";
        }
        // Whatever was on disk is committed: a later round must never see less.
        for (const auto& [k, v] : rows) atLeast_[k] = std::max(atLeast_[k], v);
        if (auto it = rows.find("counter"); it != rows.end()) counter_ = it->second;
    }

    std::optional<int64_t> counter() const { return counter_; }

private:
    static std::string key(int64_t i) { return "k" + std::to_string(i % 50); }
    static std::string scalar(sqlite3* db, const char* sql) {
        sqlite3_stmt* s = nullptr;
        std::string out = "<error>";
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
        return out;
    }

    std::map<std::string, int64_t> atLeast_;
    std::optional<int64_t> counter_;
};

TEST(PrefsDurabilityTest, KilledWriterLosesNoAcknowledgedWriteOnAFreshFile) {
    const uint32_t seed = killSeed();
    SCOPED_TRACE("BAYLINE_KILL_SEED=" + std::to_string(seed));
    std::mt19937 rng(seed);
    for (int round = 0; round < killRounds(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir dir;
        const std::string path = dir.file("prefs.sqlite");
        const Killed run = runAndKill({path}, rng, round % 2 ? KillFrom::Ready : KillFrom::Launch);
        PrefsExpectation expect;
        expect.check(path, run);
        if (HasFailure()) return;
    }
}

TEST(PrefsDurabilityTest, KilledWriterLosesNoAcknowledgedWriteAcrossRoundsOnTheSameFile) {
    const uint32_t seed = killSeed() + 1;
    SCOPED_TRACE("BAYLINE_KILL_SEED=" + std::to_string(seed - 1));
    std::mt19937 rng(seed);
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    PrefsExpectation expect;
    for (int round = 0; round < killRounds(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Killed run = runAndKill({path}, rng, round % 3 ? KillFrom::Ready : KillFrom::Launch);
        expect.check(path, run);
        // A kill must never leave the file looking damaged to the next start of the game.
        EXPECT_FALSE(dir.hasAsideFiles());
        if (HasFailure()) return;
    }
    auto st = PrefsStore::open(path);
    EXPECT_FALSE(st->inMemoryFallback());
    ASSERT_TRUE(expect.counter().has_value());
    EXPECT_EQ(st->getInt("counter"), *expect.counter());
}

// A batch is one commit: a kill at any instant leaves all of its keys from one batch, never some from
// the batch in flight and some from the one before, and nothing acknowledged is lost.
TEST(PrefsDurabilityTest, KilledBatchWriterLeavesWholeBatches) {
    const uint32_t seed = killSeed() + 3;
    SCOPED_TRACE("BAYLINE_KILL_SEED=" + std::to_string(seed - 3));
    std::mt19937 rng(seed);
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    int64_t acked = -1;
    for (int round = 0; round < killRounds(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Killed run = runAndKill({"--batch", path}, rng, round % 3 ? KillFrom::Ready : KillFrom::Launch);
        if (!run.acks.empty()) acked = run.acks.back();
        if (!fs::exists(path)) {
            EXPECT_EQ(acked, -1) << "acknowledged batches but there is no file";
            continue;
        }
        auto st = PrefsStore::open(path);
        ASSERT_FALSE(st->inMemoryFallback());
        if (!st->hasKey("counter")) {
            EXPECT_EQ(acked, -1) << "acknowledged batches lost";
            for (int k = 0; k < 5; ++k)
                EXPECT_FALSE(st->hasKey("b" + std::to_string(k)));
            continue;
        }
        const int32_t counter = st->getInt("counter");
        EXPECT_GE(counter, acked) << "an acknowledged batch was lost";
        EXPECT_LE(counter, acked + 1) << "a batch that was never written";
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(st->getInt("b" + std::to_string(k), -1), counter) << "b" << k;
        acked = counter; // the writer goes on from what is stored
        EXPECT_FALSE(dir.hasAsideFiles());
        if (HasFailure()) return;
    }
}

// One write(2) per line is not atomic against SIGKILL: Linux copies a write page by page and gives up
// between pages once a fatal signal is pending, so a line that straddles a 4096-byte boundary of the
// file can be cut there. What must hold instead: complete lines are all valid and in sequence, the only
// fragment is the start of the one event whose write had not returned, and the next open cuts it.
TEST(AnalyticsKillTest, KilledWriterLeavesWholeLinesAndAtMostTheUnacknowledgedOnePartly) {
    const uint32_t seed = killSeed() + 2;
    SCOPED_TRACE("BAYLINE_KILL_SEED=" + std::to_string(seed - 2));
    std::mt19937 rng(seed);
    TempDir dir;
    const std::string path = dir.file("analytics.jsonl");
    int64_t acked = 0;
    int64_t seq = 0;     // lines checked so far
    size_t checked = 0;  // bytes of those lines; earlier rounds' lines are not read again
    const int rounds = std::max(1, killRounds() / 2);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Killed run = runAndKill({"--analytics", path}, rng, KillFrom::Ready);
        if (!run.acks.empty()) {
            EXPECT_EQ(run.acks.front(), acked + 1) << "seq did not continue from the file";
            acked = run.acks.back();
        }

        std::ifstream in(path, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        ASSERT_GE(bytes.size(), checked) << "whole lines went missing";
        size_t start = checked;
        for (size_t nl; (nl = bytes.find('\n', start)) != std::string::npos; start = nl + 1) {
            const auto j = nlohmann::json::parse(bytes.substr(start, nl - start), nullptr, false);
            ASSERT_TRUE(j.is_object()) << "bad line: " << bytes.substr(start, nl - start);
            ++seq;
            EXPECT_EQ(j.value("seq", int64_t(-1)), seq);
            EXPECT_EQ(j.value("type", ""), "design");
            EXPECT_EQ(j.value("event", ""), "kill_test");
            EXPECT_EQ(j.value("value", -1.0), double(seq));
        }
        checked = start;
        EXPECT_GE(seq, acked) << "acknowledged events lost";
        EXPECT_LE(seq, acked + 1) << "events that were never written";
        if (const std::string fragment = bytes.substr(start); !fragment.empty()) {
            nlohmann::ordered_json next = toJson(AnalyticsEvent::makeDesign("kill_test", float(seq + 1)));
            next["seq"] = seq + 1;
            // The line goes on with its "time", which cannot be known here: compare up to it.
            std::string line = next.dump();
            line.back() = ',';
            line += "\"time\":\"";
            const size_t n = std::min(fragment.size(), line.size());
            EXPECT_EQ(line.compare(0, n, fragment, 0, n), 0)
                << "the fragment is not the start of the next event: " << fragment;
            EXPECT_EQ(acked, seq) << "an acknowledged event was cut";
        }
        acked = seq; // the writer numbers on from what is in the file
        if (HasFailure()) return;
    }
    { JsonlAnalytics reopened(path); }
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_TRUE(bytes.empty() || bytes.back() == '\n') << "opening did not cut the fragment";
    EXPECT_EQ(int64_t(readJsonl(path).size()), acked);
}

} // namespace
} // namespace bl
