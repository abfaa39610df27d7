// What a watched rewarded video pays, chosen by the reward flags.
#include <gmock/gmock.h>

#include "AdsFixture.h"

namespace bl::test {

// Stands in for the results screen: doubling adds twice the level's total to the wallet.
class FakeResults : public Component {
public:
    static inline int doublings = 0;
    int levelTotal = 700;
    void awake() override { OnRewardedComplete::registerResultsScreen(*this); }
    void DoubleFinalCounter() {
        ++doublings;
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
    OnRewardedComplete& rewards() {
        SceneObject& o = world->createObject("Rewards");
        return *o.addComponent<OnRewardedComplete>();
    }
    FakeResults& resultsScreen() { return *world->createObject("Results").addComponent<FakeResults>(); }

    struct Flags {
        int freeCash, missionDouble, dailyDouble;
        bool operator==(const Flags&) const = default;
    };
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
        int earningGain, walletGain, doublings;
        Flags after;
    };
    const Case cases[] = {
        {"nothing pending", {0, 1, 1}, true, 0, 0, 0, {0, 1, 1}},
        {"pending flag of another value", {2, 0, 0}, true, 0, 0, 0, {2, 0, 0}},
        {"plain free cash", {1, 0, 0}, true, 100, 0, 0, {0, 0, 0}},
        {"results doubling on the results screen", {1, 1, 0}, true, 0, 1400, 1, {0, 0, 0}},
        {"results doubling after the screen is gone", {1, 1, 0}, false, 0, 0, 0, {0, 0, 0}},
        {"daily double", {1, 0, 1}, true, 0, 250, 0, {0, 0, 0}},
        {"both doubles: only the results, the daily flag stays", {1, 1, 1}, true, 0, 1400, 1, {0, 0, 1}},
        {"a flag of another value: nothing paid, the pending flag cleared", {1, 2, 0}, true, 0, 0, 0, {0, 2, 0}},
        {"the daily double beside an odd results flag", {1, 2, 1}, true, 0, 250, 0, {0, 2, 0}},
    };
    OnRewardedComplete& r = rewards();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeResults::doublings = 0;
        OnRewardedComplete::resultsDoubling = nullptr;
        FakeResults* screen = c.resultsLive ? &resultsScreen() : nullptr;
        prefs::setInt(keys::Earning, 40);
        prefs::setInt(keys::TotalEarning, 1000);
        prefs::setInt(keys::dailyReward, 250);
        setFlags(c.before);
        r.GiveReward();
        EXPECT_EQ(prefs::getInt(keys::Earning), 40 + c.earningGain);
        EXPECT_EQ(prefs::getInt(keys::TotalEarning), 1000 + c.walletGain);
        EXPECT_EQ(FakeResults::doublings, c.doublings);
        EXPECT_EQ(flags(), c.after);
        if (screen) world->destroyImmediate(screen->object());
    }
}

TEST_F(RewardTest, RewardsNeverWrapTheWalletRound) {
    OnRewardedComplete& r = rewards();
    prefs::setInt(keys::TotalEarning, INT32_MAX - 10);
    prefs::setInt(keys::dailyReward, 500);
    setFlags({1, 0, 1});
    r.GiveReward();
    EXPECT_EQ(prefs::getInt(keys::TotalEarning), INT32_MAX);
}

TEST_F(RewardTest, SecondRewardManagerDestroysItself) {
    OnRewardedComplete& first = rewards();
    SceneObject& second = world->createObject("Rewards 2");
    second.addComponent<OnRewardedComplete>();
    frames(1);
    EXPECT_EQ(OnRewardedComplete::instance.get(), &first);
    EXPECT_EQ(world->findObjectsOfType<OnRewardedComplete>().size(), 1u);
}

// The results doubling through the whole road: the results screen's button writes
// its flag and asks for a video; the video is watched to the end; two networks
// report a reward for it. The wallet grows by twice the level's total, once.
TEST_F(RewardTest, WatchedResultsDoublingPaysOnceWhateverReportsIt) {
    remote(allNetworksOn());
    readyAdManager();
    FakeResults& screen = resultsScreen();
    prefs::setInt(keys::TotalEarning, 1000);
    prefs::setInt(keys::MissionCompletDouble, 1);
    RemoteValues::Instance->FreeCash();
    EXPECT_EQ(prefs::getInt(keys::FreeCash), 1);
    ASSERT_TRUE(ads::isShowing());
    settle();
    ApplovinController::instance->onAppLovinEventReceived("REWARDAPPROVEDINFO|1|coins"); // a second report
    UnityAds::instance->OnUnityAdsDidFinish("rewardedVideo", ads::placement::ShowResult::Finished);
    frames(3);
    EXPECT_EQ(prefs::getInt(keys::TotalEarning), 1000 + 2 * screen.levelTotal);
    EXPECT_EQ(FakeResults::doublings, 1);
    EXPECT_EQ(prefs::getInt(keys::MissionCompletDouble), 0);
    EXPECT_EQ(prefs::getInt(keys::FreeCash), 0);
}

// A doubling asked for and skipped stays pending; the next level's restart video,
// watched to the end, consumes it with no results screen alive: nothing is paid.
TEST_F(RewardTest, SkippedDoublingIsConsumedByTheNextFinishedVideoWithoutPay) {
    remote(allNetworksOn());
    readyAdManager();
    FakeResults& screen = resultsScreen();
    prefs::setInt(keys::TotalEarning, 1000);
    prefs::setInt(keys::MissionCompletDouble, 1);
    AdsLoader::instance->NextAdSkipped();
    RemoteValues::Instance->FreeCash();
    settle();
    EXPECT_EQ(flags(), (Flags{1, 1, 0}));
    EXPECT_EQ(FakeResults::doublings, 0);

    world->destroyImmediate(screen.object()); // on to the next level
    RemoteValues::Instance->gameOverRestartAds();
    ASSERT_TRUE(ads::isShowing());
    settle();
    EXPECT_EQ(flags(), (Flags{0, 0, 0}));
    EXPECT_EQ(FakeResults::doublings, 0);
    EXPECT_EQ(prefs::getInt(keys::TotalEarning), 1000);
}

TEST_F(RewardTest, WatchedDailyDoublePaysTheLastPrizeAgain) {
    remote(allNetworksOn());
    readyAdManager();
    prefs::setInt(keys::TotalEarning, 300);
    prefs::setInt(keys::dailyReward, 150);
    prefs::setInt(keys::DoubleDailyReward, 1);
    RemoteValues::Instance->FreeCash();
    settle();
    EXPECT_EQ(prefs::getInt(keys::TotalEarning), 450);
    EXPECT_EQ(flags(), (Flags{0, 0, 0}));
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
    EXPECT_FALSE(prefs::hasKey(keys::FreeCash));
}

} // namespace
} // namespace bl::test
