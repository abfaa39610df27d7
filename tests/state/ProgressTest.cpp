// A level's pay is owed from its outcome record until it is credited, exactly once,
// by the results screen or at the next start; the unlock goes with the credit.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/prefs/DiskFaults.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/ui/UiRenderer.h"
#include "state/Keys.h"
#include "state/Progress.h"
#include "support/LogCapture.h"
#include "support/Process.h"

namespace bl {
namespace {

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test::makeTempDir("progress");
        reopen();
        Toast::hide();
    }
    void TearDown() override {
        diskfaults::setDiskFull(false);
        prefs::setTroubleListener(nullptr, nullptr);
        prefs::install(nullptr);
        Toast::hide();
    }
    // What the next start of the game finds.
    void reopen() {
        prefs::install(nullptr);
        store.reset();
        store = PrefsStore::open(dir + "/prefs.sqlite");
        prefs::install(store.get());
    }
    static int get(const char* key) { return prefs::getInt(key); }

    std::string dir;
    std::unique_ptr<PrefsStore> store;
};

TEST_F(ProgressTest, LevelPayByOutcome) {
    struct Case {
        const char* outcome;
        int time, earning, pay;
    } cases[] = {
        {keys::OutcomeLevelComplete, 250, 0, 950},
        {keys::OutcomeLevelComplete, 499, 1500, 2948},
        {keys::OutcomeTimeUp, 200, 0, 200},
        {keys::OutcomeCrash, 150, 700, 150}, // a failure's earning is not paid
        {"", 300, 500, 0},
        {keys::OutcomeLevelComplete, -5, -100, 450}, // a damaged store never takes cash away
        {keys::OutcomeLevelComplete, INT32_MAX, INT32_MAX, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.outcome) + " " + std::to_string(c.time) + " " + std::to_string(c.earning));
        EXPECT_EQ(progress::levelPay(c.outcome, c.time, c.earning), c.pay);
    }
}

// The record owes the pay, and the unlock only for the highest unlocked level; the credit pays once.
TEST_F(ProgressTest, OutcomeOwesItsPayUntilPaidOnce) {
    struct Case {
        const char* outcome;
        int level, unlocked, owedUnlock;
    } cases[] = {
        {keys::OutcomeLevelComplete, 3, 3, 4},
        {keys::OutcomeLevelComplete, 2, 5, 0},
        {keys::OutcomeLevelComplete, 15, 15, 16},
        {keys::OutcomeTimeUp, 3, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.outcome) + " level " + std::to_string(c.level));
        prefs::setInt(keys::TotalEarning, 1000);
        prefs::setInt(keys::Level, c.level);
        prefs::setInt(keys::UnlockedLevel, c.unlocked);
        ASSERT_TRUE(progress::recordOutcome(600, 300, 42, c.outcome));
        const int pay = progress::levelPay(c.outcome, 300, 600);
        reopen();
        EXPECT_EQ(get(keys::Earning), 600);
        EXPECT_EQ(get(keys::Time), 300);
        EXPECT_EQ(get(keys::TimeForStar), 42);
        EXPECT_EQ(prefs::getString(keys::GameOver), c.outcome);
        EXPECT_EQ(get(keys::OwedPay), pay);
        EXPECT_EQ(get(keys::OwedUnlock), c.owedUnlock);
        EXPECT_EQ(get(keys::UnlockedLevel), c.unlocked) << "the unlock waits for the credit";

        EXPECT_EQ(progress::payOwed("test"), pay);
        EXPECT_EQ(progress::payOwed("test"), 0) << "paid once";
        reopen();
        EXPECT_EQ(get(keys::TotalEarning), 1000 + pay);
        EXPECT_EQ(get(keys::UnlockedLevel), c.owedUnlock ? c.owedUnlock : c.unlocked);
        EXPECT_EQ(get(keys::OwedPay), 0);
        EXPECT_EQ(get(keys::OwedUnlock), 0);
    }
}

// A game that stopped on the results screen pays at its next start, logged, and clears reward flags
// no video is showing for; a start with nothing owed writes nothing.
TEST_F(ProgressTest, StartUpPaysWhatWasOwedAndClearsStaleRewardFlags) {
    prefs::setInt(keys::TotalEarning, 50);
    prefs::setInt(keys::Level, 1);
    prefs::setInt(keys::UnlockedLevel, 1);
    ASSERT_TRUE(progress::recordOutcome(300, 260, 70, keys::OutcomeLevelComplete));
    prefs::setInt(keys::FreeCash, 1);
    prefs::setInt(keys::DoubleDailyReward, 1);
    reopen();

    test::LogCapture log;
    log.start();
    progress::atStartUp();
    EXPECT_EQ(get(keys::TotalEarning), 50 + 2 * 260 + 450 + 300);
    EXPECT_EQ(get(keys::UnlockedLevel), 2);
    EXPECT_TRUE(log.has("progress: start-up credited the level's 1270 and opened level 2")) << *log.begin();
    EXPECT_EQ(get(keys::FreeCash), 0);
    EXPECT_EQ(get(keys::DoubleDailyReward), 0);

    reopen();
    int writes = 0;
    prefs::setWriteObserver([](std::string_view, void* n) { ++*static_cast<int*>(n); }, &writes);
    progress::atStartUp();
    prefs::setWriteObserver(nullptr, nullptr);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(get(keys::TotalEarning), 1320);
}

// The player hears once per run of failed saves that progress can't be saved.
TEST_F(ProgressTest, SaveTroubleIsToldOncePerRun) {
    progress::atStartUp();
    diskfaults::setDiskFull(true);
    prefs::setInt(keys::TotalEarning, 5);
    ASSERT_TRUE(Toast::current());
    EXPECT_EQ(Toast::current()->text, "Progress can't be saved right now");
    Toast::hide();
    prefs::setInt(keys::TotalEarning, 6);
    EXPECT_FALSE(Toast::current()) << "once per run of failures";
    diskfaults::setDiskFull(false);
    prefs::setInt(keys::TotalEarning, 7);
    EXPECT_FALSE(Toast::current()) << "nothing is said when saving works again";
    diskfaults::setDiskFull(true);
    prefs::setInt(keys::TotalEarning, 8);
    ASSERT_TRUE(Toast::current());
    EXPECT_EQ(Toast::current()->text, "Progress can't be saved right now");
}

} // namespace
} // namespace bl
