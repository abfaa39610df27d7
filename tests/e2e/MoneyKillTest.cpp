// Money and progress survive whatever stops the real game: a kill at each durable sync of a
// prize claim, a purchase, a doubled prize and a level played to its results (strace makes the
// n-th fdatasync of the game a SIGKILL), and a quit or SIGTERM while the results count. After each
// stop and a restart, nothing is paid twice and nothing is lost.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/prefs/PrefsStore.h"
#include "platform/services/Reachability.h"
#include "state/Progress.h"
#include "support/Process.h"

namespace fs = std::filesystem;
using bl::test::makeTempDir;
using bl::test::ProcessResult;
using bl::test::readFile;
using bl::test::runGame;
using bl::test::runProcess;
using bl::test::writeFile;
using nlohmann::json;

namespace {

constexpr const char* kStrace = "/usr/bin/strace";
constexpr int kMostSyncs = 80; // a scenario with more syncs than this is a runaway

bool haveStrace() {
    return access(kStrace, X_OK) == 0;
}

const std::map<std::string, std::string> kHeadlessEnv = {{"SDL_AUDIODRIVER", "dummy"},
                                                         {"SDL_VIDEODRIVER", "offscreen"}};

// The game with `args`, killed at its n-th fdatasync (the sync SQLite's commits end with).
ProcessResult runKilledAtSync(int n, const std::vector<std::string>& args) {
    std::vector<std::string> a = {"-f",       "-qq",
                                  "-o",       "/dev/null",
                                  "-e",       "trace=fdatasync",
                                  "-e",       "inject=fdatasync:signal=KILL:when=" + std::to_string(n),
                                  BAYLINE_EXE};
    a.insert(a.end(), args.begin(), args.end());
    // The leak checker stops the world with ptrace, which it cannot do under strace: in the
    // sanitizer build it would fail every traced run at exit.
    auto env = kHeadlessEnv;
    env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1";
    return runProcess(kStrace, a, env);
}

// Every JSON object the run printed (dump-prefs lines), in order.
std::vector<json> dumps(const std::string& out) {
    std::vector<json> v;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] == '{') v.push_back(json::parse(line, nullptr, false));
    return v;
}

int num(const json& j, const char* key) {
    return j.is_object() ? j.value(key, 0) : -1;
}

// What a restart of the game finds (its start-up has run).
json afterRestart(const std::string& dir) {
    auto r = runGame({"--headless", "--data-dir", dir, "--frames", "1", "--dump-prefs"});
    EXPECT_EQ(r.status, 0) << r.err;
    auto d = dumps(r.out);
    return d.empty() ? json() : d.back();
}

void seed(const std::string& dir, const std::function<void(bl::PrefsStore&)>& fill) {
    auto st = bl::PrefsStore::open(dir + "/prefs.sqlite");
    ASSERT_FALSE(st->inMemoryFallback());
    fill(*st);
}

std::string script(const std::string& dir, const std::string& name, const std::string& text) {
    writeFile(dir + "/" + name, text);
    return dir + "/" + name;
}

// Runs `scenario` killed at its first, second, ... sync until a run gets through without a kill;
// `check` looks at each killed run's directory. Returns the number of syncs the scenario makes.
int atEverySync(const std::function<std::string()>& freshDir,
                const std::function<std::vector<std::string>(const std::string& dir)>& args,
                const std::function<void(const std::string& dir, int n)>& check) {
    for (int n = 1; n <= kMostSyncs; ++n) {
        SCOPED_TRACE("killed at sync " + std::to_string(n));
        const std::string dir = freshDir();
        auto r = runKilledAtSync(n, args(dir));
        if (r.status == 0) { // fewer syncs than n: the run went through
            ::testing::Test::RecordProperty("syncs", n - 1);
            return n - 1;
        }
        check(dir, n);
        if (::testing::Test::HasFailure()) return n;
    }
    ADD_FAILURE() << "the scenario never ran to its end";
    return kMostSyncs;
}

// A copy of the game's data whose ad networks fill at once and play half-second videos.
std::string instantAssets() {
    std::string assets = makeTempDir("kill-assets");
    fs::copy(BAYLINE_SOURCE_DATA_DIR, assets,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    auto cfg = json::parse(readFile(assets + "/config/ads.json"));
    for (auto& n : cfg["networks"]) {
        n["loadDelaySeconds"] = 0;
        n["fillRate"] = 1;
        n["interstitialSeconds"] = 0.5;
        n["rewardedSeconds"] = 0.5;
    }
    writeFile(assets + "/config/ads.json", cfg.dump(2));
    return assets;
}

class MoneyKill : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveStrace()) GTEST_SKIP() << "strace is not installed (tools/setup.sh installs it)";
    }
};

// A first-day claim, killed at each of its syncs: the restart finds the prize either paid with the
// day claimed or neither, and claiming then leaves exactly the prize in the wallet.
TEST_F(MoneyKill, FirstDayClaimPaysThePrizeExactlyOnce) {
    const std::string claim =
        "until-scene Vehicle Selection 30\nwait 0.5\ncall DailyRewards.ClaimPrize\nwait 0.2\n";
    std::string reference = makeTempDir("kill-claim-ref");
    auto ref = runGame({"--headless", "--data-dir", reference, "--script",
                        script(reference, "claim.script", claim + "dump-prefs\nquit\n")});
    ASSERT_EQ(ref.status, 0) << ref.err;
    const int prize = num(dumps(ref.out).at(0), "TotalEarning");
    ASSERT_GT(prize, 0);

    const int syncs =
        atEverySync([] { return makeTempDir("kill-claim"); },
                    [&](const std::string& dir) {
                        return std::vector<std::string>{"--headless", "--data-dir", dir, "--script",
                                                        script(dir, "claim.script", claim + "quit\n")};
                    },
                    [&](const std::string& dir, int) {
                        const json p = afterRestart(dir);
                        const bool claimed = num(p, "LastReward") == 1;
                        EXPECT_EQ(num(p, "TotalEarning"), claimed ? prize : 0) << p.dump();
                        EXPECT_EQ(num(p, "DailyDoubleOpen"), claimed ? 1 : 0) << p.dump();
                        // The restart claims whatever is still due: the wallet ends at the prize.
                        auto again = runGame({"--headless", "--data-dir", dir, "--script",
                                              script(dir, "again.script", claim + "dump-prefs\nquit\n")});
                        ASSERT_EQ(again.status, 0) << again.err;
                        EXPECT_EQ(num(dumps(again.out).at(0), "TotalEarning"), prize);
                        EXPECT_EQ(num(dumps(again.out).at(0), "LastReward"), 1);
                    });
    EXPECT_GE(syncs, 2);
}

// Buying bus 2, killed at each sync: the price and the bus move together.
TEST_F(MoneyKill, PurchaseOfBusTwoMovesThePriceAndTheBusTogether) {
    constexpr int kWallet = 5000;
    const std::string buy = "until-scene Vehicle Selection 30\nwait 0.5\ncall CarChange.RightFun\n"
                            "call CarChange.UnlockBus\nwait 0.2\n";
    auto fresh = [&] {
        std::string dir = makeTempDir("kill-buy");
        seed(dir, [&](bl::PrefsStore& st) { st.setInt("TotalEarning", kWallet); });
        return dir;
    };
    std::string reference = fresh();
    auto ref = runGame({"--headless", "--data-dir", reference, "--script",
                        script(reference, "buy.script", buy + "dump-prefs\nquit\n")});
    ASSERT_EQ(ref.status, 0) << ref.err;
    const json bought = dumps(ref.out).at(0);
    ASSERT_EQ(num(bought, "Vehicle2"), 1) << bought.dump();
    const int price = kWallet - num(bought, "TotalEarning");
    ASSERT_GT(price, 0);

    const int syncs = atEverySync(
        fresh,
        [&](const std::string& dir) {
            return std::vector<std::string>{"--headless", "--data-dir", dir, "--script",
                                            script(dir, "buy.script", buy + "quit\n")};
        },
        [&](const std::string& dir, int) {
            const json p = afterRestart(dir);
            const bool owned = num(p, "Vehicle2") == 1;
            EXPECT_EQ(num(p, "TotalEarning"), owned ? kWallet - price : kWallet) << p.dump();
        });
    EXPECT_GE(syncs, 2);
}

// The daily prize doubled by a video on a phone, killed at each sync: the restart finds the prize
// paid once or twice, never more, and a second try after the restart ends at exactly twice.
TEST_F(MoneyKill, DoubledDailyPrizeOnAPhoneIsPaidOnceMore) {
    if (!bl::Reachability::machineHasNetwork())
        GTEST_SKIP() << "the daily double needs the device to report a network";
    constexpr int kPrize = 100;
    const std::string assets = instantAssets();
    const std::string double_ = "until-scene Vehicle Selection 30\nwait 1\n"
                                "call MainMenuManager.OnDoubelDailyRewardToAD\nwait 2\n";
    auto fresh = [&] {
        std::string dir = makeTempDir("kill-double");
        writeFile(dir + "/on.json", R"({"admobStatus": true, "applovinStatus": true, "unityStatus": true})");
        seed(dir, [&](bl::PrefsStore& st) {
            bl::PrefsBatch b;
            b.setInt("TotalEarning", kPrize).setInt("dailyReward", kPrize).setInt("DailyDoubleOpen", 1);
            st.commit(b);
        });
        return dir;
    };
    auto args = [&](const std::string& dir, const std::string& name, const std::string& text) {
        return std::vector<std::string>{"--headless",
                                        "--data-dir",
                                        dir,
                                        "--assets",
                                        assets,
                                        "--platform",
                                        "android",
                                        "--remote-settings",
                                        dir + "/on.json",
                                        "--script",
                                        script(dir, name, text)};
    };
    std::string reference = fresh();
    auto ref = runGame(args(reference, "double.script", double_ + "dump-prefs\nquit\n"));
    ASSERT_EQ(ref.status, 0) << ref.err;
    ASSERT_EQ(num(dumps(ref.out).at(0), "TotalEarning"), 2 * kPrize) << ref.err;

    const int syncs = atEverySync(
        fresh, [&](const std::string& dir) { return args(dir, "double.script", double_ + "quit\n"); },
        [&](const std::string& dir, int) {
            const json p = afterRestart(dir);
            const bool paid = num(p, "DailyDoubleOpen") == 0;
            EXPECT_EQ(num(p, "TotalEarning"), paid ? 2 * kPrize : kPrize) << p.dump();
            EXPECT_EQ(num(p, "FreeCash"), 0) << "no reward pending without a video on screen";
            auto again = runGame(args(dir, "again.script", double_ + "dump-prefs\nquit\n"));
            ASSERT_EQ(again.status, 0) << again.err;
            EXPECT_EQ(num(dumps(again.out).at(0), "TotalEarning"), 2 * kPrize);
        });
    EXPECT_GE(syncs, 2);
}

// A level played to its results by the autopilot.
std::string levelDir(const std::string& name) {
    std::string dir = makeTempDir(name);
    seed(dir, [](bl::PrefsStore& st) {
        st.setInt("Level", 1);
        st.setInt("UnlockedLevel", 1);
        st.setInt("Vehicle", 1);
        st.setInt("On", 1);
    });
    return dir;
}
std::vector<std::string> levelArgs(const std::string& dir, const std::string& scriptFile) {
    return {"--headless",  "--data-dir", dir, "--start-scene", "Game Play",
            "--autopilot", "--seed",     "3", "--script",      scriptFile};
}
int payOf(const json& p) {
    return bl::progress::levelPay(p.value("GameOver", ""), num(p, "Time"), num(p, "Earning"));
}
// After a restart: the result recorded, its pay in the wallet once and level 2 open; or nothing.
void expectPaidOnceOrNotPlayed(const json& p) {
    if (p.value("GameOver", "") != "LevelComplete") {
        EXPECT_EQ(p.value("GameOver", ""), "") << p.dump();
        EXPECT_EQ(num(p, "TotalEarning"), 0) << p.dump();
        EXPECT_EQ(num(p, "UnlockedLevel"), 1) << p.dump();
        return;
    }
    EXPECT_GT(payOf(p), 0);
    EXPECT_EQ(num(p, "TotalEarning"), payOf(p)) << p.dump();
    EXPECT_EQ(num(p, "UnlockedLevel"), 2) << p.dump();
    EXPECT_EQ(num(p, "OwedPay"), 0) << p.dump();
}

TEST_F(MoneyKill, LevelPlayedToItsResultsIsPaidExactlyOnce) {
    const int syncs = atEverySync(
        [] { return levelDir("kill-level"); },
        [&](const std::string& dir) {
            return levelArgs(dir, script(dir, "level.script", "until-scene Game Over 900\nwait 8\nquit\n"));
        },
        [&](const std::string& dir, int) { expectPaidOnceOrNotPlayed(afterRestart(dir)); });
    EXPECT_GE(syncs, 3);
}

} // namespace

// Closing the game while the results count: the level's total is in the wallet at the next start.
TEST(ResultsStop, QuitOrSigtermWhileTheResultsCountKeepsTheLevelsPay) {
    for (const char* wait : {"1", "3"}) {
        SCOPED_TRACE(std::string("quit ") + wait + " s into the results");
        const std::string dir = levelDir("quit-results");
        auto r = runGame(
            levelArgs(dir, script(dir, "quit.script",
                                  std::string("until-scene Game Over 900\nwait ") + wait + "\nquit\n")));
        ASSERT_EQ(r.status, 0) << r.err;
        const json p = afterRestart(dir);
        ASSERT_EQ(p.value("GameOver", ""), "LevelComplete");
        expectPaidOnceOrNotPlayed(p);
    }

    // SIGTERM 2 s into the results: the game is stopped from outside, in the middle of its counts.
    const std::string dir = levelDir("term-results");
    const std::string file =
        script(dir, "term.script", "until-scene Game Over 900\nwait 2\ndump-prefs\nwait 60\nquit\n");
    std::vector<std::string> args = levelArgs(dir, file);
    args.insert(args.begin(), BAYLINE_EXE);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    int nul = open("/dev/null", O_WRONLY);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(nul, 2);
        close(out[0]);
        close(out[1]);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    close(nul);
    std::string seen;
    char buf[4096];
    bool termed = false;
    for (ssize_t n; !termed && (n = read(out[0], buf, sizeof buf)) > 0;) {
        seen.append(buf, size_t(n));
        if (seen.find("}\n") != std::string::npos) {
            kill(pid, SIGTERM);
            termed = true;
        }
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(termed) << seen;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    const json during = dumps(seen).at(0);
    EXPECT_GT(num(during, "OwedPay"), 0) << "still counting when stopped: " << during.dump();
    const json p = afterRestart(dir);
    ASSERT_EQ(p.value("GameOver", ""), "LevelComplete");
    expectPaidOnceOrNotPlayed(p);
    EXPECT_EQ(num(p, "TotalEarning"), num(during, "OwedPay"));
}
