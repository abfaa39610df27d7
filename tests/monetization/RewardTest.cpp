// What a watched rewarded video pays, chosen by the reward flags.
#include <gmock/gmock.h>

#include "AdsFixture.h"
#include "platform/ui/UiRenderer.h"

namespace bl::test {

// Stands in for the results screen: doubling adds twice the level's total to the wallet.
class FakeResults : public Component {
public:
    // Counted for the class rather than for one screen, so it can be checked when no screen
    // exists. It outlives each test and must be set back to 0.
    static inline int doublings = 0;
    int levelTotal = 700;
    bool doubledOnce = false;
    // Registration happens when the component is created, so a test has to create the screen
    // before the reward that should reach it.
    void awake() override { OnRewardedComplete::registerResultsScreen(*this); }
    bool doubled() const { return doubledOnce; }
    // No test calls this directly; it runs through the reward code. With a total of 700 it adds
    // 1400, the wallet gain expected in the dispatch table.
    void DoubleFinalCounter() {
        ++doublings;
        doubledOnce = true;
        prefs::setInt(keys::TotalEarning, prefs::getInt(keys::TotalEarning) + 2 * levelTotal);
    }
};

namespace {

class RewardTest : public AdsFixture {
protected:
    void SetUp() override {
        AdsFixture::SetUp();
        FakeResults::doublings = 0;
    }
    // Each call creates another manager, so a test calls it once and keeps the reference.
    OnRewardedComplete& rewards() {
        SceneObject& o = world->createObject("Rewards");
        return *o.addComponent<OnRewardedComplete>();
    }
    FakeResults& resultsScreen() { return *world->createObject("Results").addComponent<FakeResults>(); }

    // The defaulted comparison lets a test check all three flags in one EXPECT_EQ.
    struct Flags {
        int freeCash, missionDouble, dailyDouble;
        bool operator==(const Flags&) const = default;
    };
    // Writes all three flags, so a table row inherits nothing from the row before it.
    static void setFlags(Flags f) {
        prefs::setInt(keys::FreeCash, f.freeCash);
        prefs::setInt(keys::MissionCompletDouble, f.missionDouble);
        prefs::setInt(keys::DoubleDailyReward, f.dailyDouble);
    }
    static Flags flags() {
        return {prefs::getInt(keys::FreeCash), prefs::getInt(keys::MissionCompletDouble),
                prefs::getInt(keys::DoubleDailyReward)};
    }
};

TEST_F(RewardTest, DispatchByFlags) {
    struct Case {
        const char* name;
        Flags before;
        bool resultsLive;
        // Gains are relative to the starting 40 in Earning and 1000 in TotalEarning.
        int earningGain, walletGain, doublings;
        Flags after;
    };
    // Nothing happens unless FreeCash is exactly 1; with 0 or 2 the flags stay as they were. Once
    // it is 1, all three are cleared, even when nothing is paid. A results flag of 1 wins over the
    // daily one, then a daily flag of 1 pays, and the plain 100 needs both at 0: {1, 2, 0} pays
    // nothing.
    const Case cases[] = {
        {"nothing pending", {0, 1, 1}, true, 0, 0, 0, {0, 1, 1}},
        {"pending flag of another value", {2, 0, 0}, true, 0, 0, 0, {2, 0, 0}},
        {"plain free cash", {1, 0, 0}, true, 100, 0, 0, {0, 0, 0}},
        {"results doubling on the results screen", {1, 1, 0}, true, 0, 1400, 1, {0, 0, 0}},
        {"results doubling after the screen is gone", {1, 1, 0}, false, 0, 0, 0, {0, 0, 0}},
        {"daily double", {1, 0, 1}, true, 0, 250, 0, {0, 0, 0}},
        {"both doubles: only the results, every flag cleared", {1, 1, 1}, true, 0, 1400, 1, {0, 0, 0}},
        {"a flag of another value: nothing paid, the flags cleared", {1, 2, 0}, true, 0, 0, 0, {0, 0, 0}},
        {"the daily double beside an odd results flag", {1, 2, 1}, true, 0, 250, 0, {0, 0, 0}},
    };
    OnRewardedComplete& r = rewards();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeResults::doublings = 0;
        // Reset before a screen is created, so the row without one starts with no doubling hook
        // left over from an earlier row.
        OnRewardedComplete::resultsDoubling = nullptr;
        FakeResults* screen = c.resultsLive ? &resultsScreen() : nullptr;
        prefs::setInt(keys::Earning, 40);
        prefs::setInt(keys::TotalEarning, 1000);
        // 250 differs from the plain 100 and from the results' 1400, so the gain alone tells which
        // branch paid.
        prefs::setInt(keys::dailyReward, 250);
        // The daily double pays only while this is 1, and paying sets it back to 0, so every row
        // opens it again.
        prefs::setInt(keys::DailyDoubleOpen, 1);
        setFlags(c.before);
        r.GiveReward();
        EXPECT_EQ(prefs::getInt(keys::Earning), 40 + c.earningGain);
        EXPECT_EQ(prefs::getInt(keys::TotalEarning), 1000 + c.walletGain);
        EXPECT_EQ(FakeResults::doublings, c.doublings);
        EXPECT_EQ(flags(), c.after);
        // Removed at once, so that the next row has only its own screen, or none.
        if (screen) world->destroyImmediate(screen->object());
    }
}

TEST_F(RewardTest, RewardsNeverWrapTheWalletRound) {
    OnRewardedComplete& r = rewards();
    // The wallet is 10 short of the maximum and the prize is 500, so a plain sum would overflow by
    // 490. The result has to stop at INT32_MAX instead of turning negative.
    prefs::setInt(keys::TotalEarning, INT32_MAX - 10);
    prefs::setInt(keys::dailyReward, 500);
    prefs::setInt(keys::DailyDoubleOpen, 1);
    setFlags({1, 0, 1});
    r.GiveReward();
    EXPECT_EQ(prefs::getInt(keys::TotalEarning), INT32_MAX);
}

TEST_F(RewardTest, SecondRewardManagerDestroysItself) {
    OnRewardedComplete& first = rewards();
    SceneObject& second = world->createObject("Rewards 2");
    second.addComponent<OnRewardedComplete>();
    // A frame passes before counting, to let the second manager's removal take effect.
    frames(1);
    EXPECT_EQ(OnRewardedComplete::instance.get(), &first);
    EXPECT_EQ(world->findObjectsOfType<OnRewardedComplete>().size(), 1u);
}

// The results doubling through the whole road: the results screen asks for a video,
// its flags are written as it shows, it is watched to the end, and two more networks
// report a reward for it. The wallet grows by twice the level's total, once.
TEST_F(RewardTest, WatchedResultsDoublingPaysOnceWhateverReportsIt) {
    remote(allNetworksOn());
    readyAdManager();
    FakeResults& screen = resultsScreen();
    prefs::setInt(keys::TotalEarning, 1000);
    ASSERT_TRUE(OnRewardedComplete::RequestReward(OnRewardedComplete::Reward::DoubleResults));
    // The pending reward is already stored while the video plays: FreeCash marks it and the
    // results flag says which kind it is.
    EXPECT_EQ(flags(), (Flags{1, 1, 0}));
    ASSERT_TRUE(ads::isShowing());
    settle();
    ApplovinController::instance->onAppLovinEventReceived("REWARDAPPROVEDINFO|1|coins"); // a second report
    // A third report, from another network. The first one has used up the flags, so this one finds
    // FreeCash at 0 and has nothing to pay.
    UnityAds::instance->OnUnityAdsDidFinish("rewardedVideo", ads::placement::ShowResult::Finished);
    frames(3);
    // 1000 + 2 * 700 = 2400; a second payment would make it 3800.
    EXPECT_EQ(prefs::getInt(keys::TotalEarning), 1000 + 2 * screen.levelTotal);
    EXPECT_EQ(FakeResults::doublings, 1);
    EXPECT_EQ(flags(), (Flags{0, 0, 0}));
    // Another video asked for the same result pays nothing more.
    ASSERT_TRUE(OnRewardedComplete::RequestReward(OnRewardedComplete::Reward::DoubleResults));
    settle();
    // The request is accepted and the video runs, but a screen that has already doubled its total
    // is not doubled again.
    EXPECT_EQ(FakeResults::doublings, 1);
    EXPECT_EQ(prefs::getInt(keys::TotalEarning), 1000 + 2 * screen.levelTotal);
    EXPECT_EQ(flags(), (Flags{0, 0, 0}));
}

// Each reward against what can go wrong with its video: none ready, closed before
// its end, failed to play, offline. Nothing is paid, no flag is left for a later
// video to pay, and the player is told.
TEST_F(RewardTest, RewardsThatDoNotArriveLeaveNothingPendingAndSaySo) {
    enum class Fault { NoVideo, ClosedEarly, FailsToPlay, Offline };
    struct Case {
        const char* name;
        Fault fault;
        const char* toast;
    };
    const Case cases[] = {
        {"no network has a video", Fault::NoVideo, "No video available right now"},
        {"closed before its end", Fault::ClosedEarly, "No reward: the video was closed early"},
        {"fails to play", Fault::FailsToPlay, "No video available right now"},
        {"offline", Fault::Offline, "No Internet"},
    };
    using R = OnRewardedComplete::Reward;
    // Four rewards against four faults give 16 runs, each in a world of its own.
    for (R what : {R::DoubleResults, R::DoubleDaily, R::UnlockVehicle, R::FreeCash})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", reward " + std::to_string(int(what)));
            // The old world is destroyed first. Assigning the new one directly would build it
            // while the old one still existed, so two worlds would overlap for a moment.
            world.reset();
            world = std::make_unique<World>();
            ASSERT_TRUE(world->scenes().setAssetsDir(BAYLINE_SOURCE_DATA_DIR));
            // Undoes the offline row, whose setting lasts beyond its own pass.
            Application::setInternetReachable(true);
            // An empty settings object switches no network on, which is how the row without a
            // video comes about.
            remote(c.fault == Fault::NoVideo ? nlohmann::json::object() : allNetworksOn());
            readyAdManager();
            FakeResults::doublings = 0;
            // The screen, the prize and the open daily double are all in place, so each reward
            // could be paid if its video were watched. An unchanged wallet is then due to the
            // fault alone.
            resultsScreen();
            prefs::setInt(keys::TotalEarning, 1000);
            prefs::setInt(keys::Earning, 0);
            prefs::setInt(keys::dailyReward, 250);
            prefs::setInt(keys::DailyDoubleOpen, 1);
            // Hides the toast of the previous run, which could otherwise pass for this one's.
            Toast::hide();
            // The fault is set up after the ad manager is ready and before the request, so that it
            // falls on the requested video.
            if (c.fault == Fault::ClosedEarly) AdsLoader::instance->NextAdSkipped();
            if (c.fault == Fault::FailsToPlay) AdsLoader::instance->NextAdFails();
            if (c.fault == Fault::Offline) Application::setInternetReachable(false);
            // Vehicle 4 matters only to the unlock reward. The returned value is not checked; the
            // runs are judged by prefs, flags and toast.
            OnRewardedComplete::RequestReward(what, 4);
            settle();
            frames(3);
            EXPECT_EQ(prefs::getInt(keys::TotalEarning), 1000);
            EXPECT_EQ(prefs::getInt(keys::Earning), 0);
            EXPECT_EQ(prefs::getInt(keys::vehicleOwned(4)), 0);
            EXPECT_EQ(FakeResults::doublings, 0);
            EXPECT_EQ(flags(), (Flags{0, 0, 0}));
            // The pending unlock has a key of its own, outside flags(), so it is checked
            // separately.
            EXPECT_EQ(prefs::getInt(keys::UnlockVehicle), 0);
            // An assertion, because the next line dereferences the toast.
            ASSERT_TRUE(Toast::current());
            EXPECT_EQ(Toast::current()->text, c.toast);
            // A later video, watched to the end, finds nothing pending.
            Application::setInternetReachable(true);
            remote(allNetworksOn());
            AdsLoader::instance->getBools();
            // Starts a video that no reward asked for. Had FreeCash been left at 1, watching it to
            // the end could pay the stale reward.
            AdsLoader::instance->Pause_RestartAds();
            settle();
            EXPECT_EQ(prefs::getInt(keys::TotalEarning), 1000);
            EXPECT_EQ(prefs::getInt(keys::Earning), 0);
        }
}

// The daily prize is paid a second time once per claim, and never before one.
TEST_F(RewardTest, WatchedDailyDoublePaysTheLastPrizeAgainOncePerClaim) {
    remote(allNetworksOn());
    readyAdManager();
    prefs::setInt(keys::TotalEarning, 300);
    prefs::setInt(keys::dailyReward, 150);
    // The prize is set but DailyDoubleOpen is not. The request still succeeds and its video plays;
    // only the payment is withheld.
    ASSERT_TRUE(OnRewardedComplete::RequestReward(OnRewardedComplete::Reward::DoubleDaily));
    settle();
    EXPECT_EQ(prefs::getInt(keys::TotalEarning), 300) << "no prize claimed yet";

    prefs::setInt(keys::DailyDoubleOpen, 1); // what a claim writes
    ASSERT_TRUE(OnRewardedComplete::RequestReward(OnRewardedComplete::Reward::DoubleDaily));
    settle();
    EXPECT_EQ(prefs::getInt(keys::TotalEarning), 450);
    EXPECT_EQ(flags(), (Flags{0, 0, 0}));
    // Paying closes the double again, and this is what stops the third request below: 300 + 150 =
    // 450, and no further.
    EXPECT_EQ(prefs::getInt(keys::DailyDoubleOpen), 0);

    ASSERT_TRUE(OnRewardedComplete::RequestReward(OnRewardedComplete::Reward::DoubleDaily));
    settle();
    EXPECT_EQ(prefs::getInt(keys::TotalEarning), 450) << "the same prize is not paid a third time";
}

// Watch to unlock: the video's reward unlocks the bus it was asked for, and the garage hears of it.
TEST_F(RewardTest, WatchedUnlockVideoGivesThatBus) {
    remote(allNetworksOn());
    readyAdManager();
    int told = 0;
    OnRewardedComplete::vehicleUnlocked = [&](int32_t v) { told = v; };
    ASSERT_TRUE(OnRewardedComplete::RequestReward(OnRewardedComplete::Reward::UnlockVehicle, 8));
    // The pending value is the vehicle's number rather than a plain 1, so the reward knows which
    // bus to unlock.
    EXPECT_EQ(prefs::getInt(keys::UnlockVehicle), 8);
    settle();
    // The callback refers to the local `told`, so it has to be removed before the test returns.
    OnRewardedComplete::vehicleUnlocked = nullptr;
    EXPECT_EQ(prefs::getInt(keys::vehicleOwned(8)), 1);
    EXPECT_EQ(told, 8);
    EXPECT_EQ(prefs::getInt(keys::UnlockVehicle), 0);
    EXPECT_EQ(prefs::getInt(keys::FreeCash), 0);
    EXPECT_EQ(prefs::getInt(keys::Earning), 0) << "not paid as free cash";
}

// A restart video watched to the end with nothing pending pays nothing.
TEST_F(RewardTest, FinishedVideoWithNothingPendingPaysNothing) {
    remote(allNetworksOn());
    readyAdManager();
    prefs::setInt(keys::Earning, 10);
    AdsLoader::instance->Pause_RestartAds();
    ASSERT_TRUE(ads::isShowing());
    settle();
    EXPECT_EQ(prefs::getInt(keys::Earning), 10);
    // Stricter than comparing with 0: the key must never have been written.
    EXPECT_FALSE(prefs::hasKey(keys::FreeCash));
}

} // namespace
} // namespace bl::test
