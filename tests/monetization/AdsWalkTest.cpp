// Which networks a placement asks, in which order, and how its counter moves.
#include <gmock/gmock.h>

#include "AdsFixture.h"

namespace bl::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Asks = std::vector<std::string>;

// Tests which networks a placement asks, where its walk begins and how its counter moves. A
// request walks three of the four entries of its slice, starting at the counter, and stops at the
// first network that shows an ad; the counter then moves on by one and returns to 0 after 3.
// takeAsks hands over the recorded steps and empties the record: "n1" is network 1 asked, "e7" an
// entry that names no network, and "No Ad" the end of a fruitless walk. Tests therefore set the
// remote values, make the ad manager ready, drop what start-up recorded, and only then call
// placements. Calls through RemoteValues also pass the platform check and the placement caps,
// which direct calls on AdsLoader do not.
class AdsWalkTest : public AdsFixture {};

// Every network switched on but none with an ad, so each walk asks all it may.
// Entry 3 holds 7, a number of no network, so every position of the walk is told apart.
TEST_F(AdsWalkTest, WalkOrdersByCounter) {
    ads::setConfig(instantAds(0.0f));
    remote(allNetworksOn());
    AdsLoader& a = readyAdManager();
    // Throws away what start-up recorded, so the first case sees only its own steps.
    takeAsks();
    const std::vector<int> seq{0, 1, 2, 7};
    struct Case {
        bool video;
        int counter;
        Asks asks;
    };
    // An interstitial walk goes forward and wraps: counter 2 reads positions 2, 3 and 0, which
    // gives 2, 7, 0. A video walk does the same except at counter 3, where it goes backwards
    // through positions 3, 2 and 1 and gives 7, 2, 1. A counter outside 0 to 3 asks nothing at all
    // and does not even record "No Ad".
    const Case cases[] = {
        {false, 0, {"n0", "n1", "n2", "No Ad"}}, {false, 1, {"n1", "n2", "e7", "No Ad"}},
        {false, 2, {"n2", "e7", "n0", "No Ad"}}, {false, 3, {"e7", "n0", "n1", "No Ad"}},
        {true, 0, {"n0", "n1", "n2", "No Ad"}},  {true, 1, {"n1", "n2", "e7", "No Ad"}},
        {true, 2, {"n2", "e7", "n0", "No Ad"}},  {true, 3, {"e7", "n2", "n1", "No Ad"}}, // not 3, 0, 1
        {false, 4, {}},                          {true, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.video ? "video" : "interstitial") + " at counter " + std::to_string(c.counter));
        if (c.video) a.RunVideoAdSequence(seq, c.counter);
        else a.RunIntertitialSequence(seq, c.counter);
        EXPECT_EQ(takeAsks(), c.asks);
    }
    // Numbers of no network anywhere in a slice are passed over, whatever their sign.
    a.RunIntertitialSequence({-1, 3, 7, 1}, 0);
    // The 1 at position 3 is not reached, because a walk from counter 0 covers positions 0 to 2
    // only, even when none of them names a network.
    EXPECT_THAT(takeAsks(), ElementsAre("e-1", "e3", "e7", "No Ad"));
    // The backward walk from counter 3 reads 1, 7, 3, so the only real network is asked first.
    a.RunVideoAdSequence({-1, 3, 7, 1}, 3);
    EXPECT_THAT(takeAsks(), ElementsAre("n1", "e7", "e3", "No Ad"));
}

// The garage's go-on button five times with every network filling at once: each
// call starts one entry further on, and the fifth starts again at the first.
TEST_F(AdsWalkTest, FiveGarageContinuesFollowTheDefaultSequence) {
    // The garage slice is 0,1,2,3 by default. The fourth request starts at entry 3, which names no
    // network, and wraps round to entry 0, hence "e3" before "n0:shown".
    remote(allNetworksOn());
    AdsLoader& a = readyAdManager();
    takeAsks();
    std::vector<Asks> seen;
    for (int i = 0; i < 5; ++i) {
        RemoteValues::Instance->mainMenuAds();
        seen.push_back(takeAsks());
        // Lets the ad finish before the next request, so each of the five starts with no ad on
        // screen.
        settle();
    }
    EXPECT_THAT(seen, ElementsAre(Asks{"n0:shown"}, Asks{"n1:shown"}, Asks{"n2:shown"}, Asks{"e3", "n0:shown"},
                                  Asks{"n0:shown"}));
    // Five requests move the counter through 1, 2, 3 and 0 to 1. The entry passed over in the
    // fourth walk does not move it a second time.
    EXPECT_EQ(a.MainMenu_Ads_Counter, 1);
}

// The same five with no network holding an ad: the asks of the worked example.
TEST_F(AdsWalkTest, FiveGarageContinuesWithoutAdsAskTheWholeWalk) {
    ads::setConfig(instantAds(0.0f));
    remote(allNetworksOn());
    AdsLoader& a = readyAdManager();
    takeAsks();
    std::vector<Asks> seen;
    for (int i = 0; i < 5; ++i) {
        a.MainMenu_Ads();
        seen.push_back(takeAsks());
    }
    EXPECT_THAT(seen, ElementsAre(Asks{"n0", "n1", "n2", "No Ad"}, Asks{"n1", "n2", "e3", "No Ad"},
                                  Asks{"n2", "e3", "n0", "No Ad"}, Asks{"e3", "n0", "n1", "No Ad"},
                                  Asks{"n0", "n1", "n2", "No Ad"}));
}

// This placement uses the video walk, and its default slice is 0,1,2,3, so counter 3 reads entries
// 3, 2 and 1. The counter itself still only steps forward, from 3 to 0.
TEST_F(AdsWalkTest, RestartVideoAtCounterThreeAsksThreeTwoOneThenStartsOver) {
    ads::setConfig(instantAds(0.0f));
    remote(allNetworksOn());
    AdsLoader& a = readyAdManager();
    a.Pause_RestartAds_Counter = 3;
    takeAsks();
    a.Pause_RestartAds();
    EXPECT_THAT(takeAsks(), ElementsAre("e3", "n2", "n1", "No Ad"));
    EXPECT_EQ(a.Pause_RestartAds_Counter, 0);
}

// "2,2": the garage slice is 2, 2, 0, 0 and every other slice 0, 0, 0, 0, so
// every other placement asks network 0 up to three times in a row.
TEST_F(AdsWalkTest, TwoNumberTextMakesOtherPlacementsAskNetworkZeroThrice) {
    ads::setConfig(instantAds(0.0f));
    nlohmann::json rs = allNetworksOn();
    rs["AdsSequence"] = "2,2";
    remote(rs);
    AdsLoader& a = readyAdManager();
    takeAsks();
    a.MainMenu_Ads();
    // Entries are not checked for repeats: positions 0 to 2 of 2,2,0,0 ask network 2 twice before
    // network 0.
    EXPECT_THAT(takeAsks(), ElementsAre("n2", "n2", "n0", "No Ad"));
    a.GameOver_NextAds();
    EXPECT_THAT(takeAsks(), ElementsAre("n0", "n0", "n0", "No Ad"));
}

TEST_F(AdsWalkTest, EveryPlacementMovesItsOwnCounterWhetherOrNotAnAdShows) {
    ads::setConfig(instantAds(0.0f));
    remote(allNetworksOn());
    AdsLoader& a = readyAdManager();
    struct Placement {
        const char* name;
        void (AdsLoader::*call)();
        int32_t AdsLoader::*counter;
    };
    // The last three rows share FreeCash_Counter, so a request through any of these rewarded
    // entries also shifts where the other two begin.
    const Placement placements[] = {
        {"MainMenu_Ads", &AdsLoader::MainMenu_Ads, &AdsLoader::MainMenu_Ads_Counter},
        {"PauseMenuAds", &AdsLoader::PauseMenuAds, &AdsLoader::PauseMenuAds_Counter},
        {"Pause_RestartAds", &AdsLoader::Pause_RestartAds, &AdsLoader::Pause_RestartAds_Counter},
        {"Pause_HomeAds", &AdsLoader::Pause_HomeAds, &AdsLoader::Pause_HomeAds_Counter},
        {"GameOver_HomeAds", &AdsLoader::GameOver_HomeAds, &AdsLoader::GameOver_HomeAds_Counter},
        {"GameOver_NextAds", &AdsLoader::GameOver_NextAds, &AdsLoader::GameOver_NextAds_Counter},
        {"GameOver_RestartAds", &AdsLoader::GameOver_RestartAds, &AdsLoader::GameOver_RestartAds_Counter},
        {"GameOver_StartScreenAds", &AdsLoader::GameOver_StartScreenAds, &AdsLoader::GameoverStartScreen_Counter},
        {"FreeCash", &AdsLoader::FreeCash, &AdsLoader::FreeCash_Counter},
        {"ShowRwardedVideoAd", &AdsLoader::ShowRwardedVideoAd, &AdsLoader::FreeCash_Counter},
        {"DoubleDailyReward", &AdsLoader::DoubleDailyReward, &AdsLoader::FreeCash_Counter},
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.name);
        // Needed because of the shared counter: without the reset, ShowRwardedVideoAd would begin
        // at the 1 that FreeCash left behind.
        a.*p.counter = 0;
        std::vector<int32_t> counters;
        for (int i = 0; i < 5; ++i) {
            (a.*p.call)();
            // Recorded after each call, so the list starts at 1 and shows the wrap as 3, 0, 1.
            counters.push_back(a.*p.counter);
        }
        EXPECT_THAT(counters, ElementsAre(1, 2, 3, 0, 1));
    }
}

// A network that is switched off still takes up one step of the walk, recorded as ":off". The
// FreeCash flag stays at 1 because no ad was there to settle the request.
TEST_F(AdsWalkTest, RewardedRequestWithEveryNetworkOffStillAdvancesAndLeavesTheRewardPending) {
    AdsLoader& a = readyAdManager(); // nothing in the remote settings: every switch off
    takeAsks();
    a.FreeCash();
    EXPECT_THAT(takeAsks(), ElementsAre("n0:off", "n1:off", "n2:off", "No Ad"));
    EXPECT_EQ(a.FreeCash_Counter, 1);
    EXPECT_EQ(prefs::getInt(keys::FreeCash), 1);
}

// DoubleDailyReward asks first and marks the daily double after; ShowRwardedVideoAd marks nothing.
TEST_F(AdsWalkTest, RewardedEntriesWriteTheirFlags) {
    // With every network off no ad shows, so the flags checked below are those the calls wrote
    // themselves.
    AdsLoader& a = readyAdManager();
    a.ShowRwardedVideoAd();
    EXPECT_FALSE(prefs::hasKey(keys::FreeCash));
    EXPECT_FALSE(prefs::hasKey(keys::DoubleDailyReward));
    a.DoubleDailyReward();
    EXPECT_EQ(prefs::getInt(keys::DoubleDailyReward), 1);
    EXPECT_FALSE(prefs::hasKey(keys::FreeCash));
}

TEST_F(AdsWalkTest, OnDesktopPlacementsDoNothing) {
    // Set before the ad manager exists, so its start-up runs under the desktop platform as well.
    Application::setPlatform(Platform::Desktop);
    remote(allNetworksOn());
    AdsLoader& a = readyAdManager();
    takeAsks();
    RemoteValues& rv = *RemoteValues::Instance;
    // These go through RemoteValues, the way the screens call them, and not straight to the
    // sequencer.
    for (auto fn : {&RemoteValues::mainMenuAds, &RemoteValues::pauseMenuAds, &RemoteValues::pauseHomeAds,
                    &RemoteValues::pauseRestartAds, &RemoteValues::gameOverScreenAds, &RemoteValues::gameOverHomeAds,
                    &RemoteValues::gameOverNextAds, &RemoteValues::gameOverRestartAds, &RemoteValues::FreeCash,
                    &RemoteValues::ShowRwardedVideo, &RemoteValues::ShowBannerTop})
        (rv.*fn)();
    // Runs on for a while so that a delayed ad or banner would still be caught by the checks
    // below.
    frames(60);
    EXPECT_TRUE(takeAsks().empty());
    EXPECT_FALSE(ads::isShowing());
    for (int32_t c : {a.MainMenu_Ads_Counter, a.PauseMenuAds_Counter, a.Pause_RestartAds_Counter,
                      a.Pause_HomeAds_Counter, a.GameOver_HomeAds_Counter, a.GameOver_NextAds_Counter,
                      a.GameOver_RestartAds_Counter, a.FreeCash_Counter, a.GameoverStartScreen_Counter})
        EXPECT_EQ(c, 0);
    // The banner object exists on desktop too; it just stays hidden. The assertion has to come
    // first because the next line dereferences it.
    ASSERT_NE(AdMobAds::instance->bannerView, nullptr);
    EXPECT_FALSE(AdMobAds::instance->bannerView->isVisible());
}

// The sequencer reads its switches 0.52 s of game time after it starts, and the
// remote values on the same ad manager refresh them 0.25 s after start; until the
// first of these every network is passed over.
TEST_F(AdsWalkTest, SwitchesAreOffUntilTheDelayedRead) {
    remote(allNetworksOn());
    struct Case {
        const char* name;
        bool wholeManager;
        int firstFrameOn; // at 60 frames a second
    };
    // At 60 frames a second 0.52 s is 31.2 frames, so 32 whole ones, and one more for the start
    // makes 33. 0.25 s is 15 frames, which makes 16 the same way. Changing either delay means
    // working these numbers out again.
    for (const Case& c : {Case{"the sequencer alone", false, 33}, Case{"the ad manager", true, 16}}) {
        SCOPED_TRACE(c.name);
        // A new world for each case, since an ad manager left from the previous one would already
        // have its switches on. The assets directory belongs to the world and has to be set again.
        world = std::make_unique<World>();
        ASSERT_TRUE(world->scenes().setAssetsDir(BAYLINE_SOURCE_DATA_DIR));
        if (c.wholeManager) spawnAdManager();
        else world->createObject("Sequencer").addComponent<AdsLoader>();
        AdsLoader& a = *AdsLoader::instance;
        int frame = 0;
        // The limit of 100 ends the loop if the switch never comes on; the frame count below then
        // fails instead of the test hanging.
        while (!a.AdmobStatus && frame < 100) {
            // Asks once shortly before the switches are due, after 31 or 14 frames have run. The
            // request finds every network off but still moves the counter to 1.
            if (frame == c.firstFrameOn - 2) {
                takeAsks();
                a.MainMenu_Ads();
                EXPECT_THAT(takeAsks(), ElementsAre("n0:off", "n1:off", "n2:off", "No Ad"));
            }
            world->frame(kFrame);
            ++frame;
        }
        EXPECT_EQ(frame, c.firstFrameOn);
        EXPECT_TRUE(a.AppLovinStatus && a.UnityStatus);
        if (c.wholeManager) {
            // The early request left the counter at 1, so this walk begins with network 1 and not
            // network 0.
            a.MainMenu_Ads();
            EXPECT_THAT(takeAsks(), ElementsAre("n1:shown"));
        }
    }
}

TEST_F(AdsWalkTest, RefreshFollowsTheRemoteSwitches) {
    remote({{"admobStatus", true}});
    AdsLoader& a = readyAdManager();
    // Turned on by hand against the remote values, which name only admobStatus. The refresh has to
    // switch both off again, as a switch missing from the remote values counts as off.
    a.AppLovinStatus = a.UnityStatus = true;
    // A marker that the refresh must overwrite. The remote values hold no AdsSequence, so the
    // built-in text takes its place.
    a.RemoteSettingSequence = "9";
    RemoteValues::Instance->UpdateValues();
    EXPECT_TRUE(a.AdmobStatus);
    EXPECT_FALSE(a.AppLovinStatus);
    EXPECT_FALSE(a.UnityStatus);
    EXPECT_EQ(a.RemoteSettingSequence, AdsLoader::kBuiltInSequence);
}

// A network whose adapter is missing from the ad manager is passed over like one
// without an ad, and the walk goes on to the next.
TEST_F(AdsWalkTest, MissingAdapterIsPassedOver) {
    remote(allNetworksOn());
    AdsLoader& a = readyAdManager();
    world->destroy(*AdMobAds::instance);
    // The destroyed adapter is gone only once a frame has run, and its instance pointer is then
    // empty.
    frames(1);
    ASSERT_FALSE(AdMobAds::instance);
    takeAsks();
    a.MainMenu_Ads();
    // The missing adapter leaves a warning but no entry in the record, unlike a network that is
    // switched off. The counter still moves by one for the whole request, not by one for each
    // entry passed.
    EXPECT_THAT(takeAsks(), ElementsAre("n1:shown"));
    EXPECT_THAT(warnings, ::testing::Contains(::testing::HasSubstr("network 0 has no adapter")));
    EXPECT_EQ(a.MainMenu_Ads_Counter, 1);
}

// A second ad manager, as a later scene would bring, destroys itself; the first
// keeps its counters and sequences.
TEST_F(AdsWalkTest, SecondAdManagerDestroysItself) {
    remote(allNetworksOn());
    AdsLoader& first = readyAdManager();
    // Moves the counter to 1 first, so that the surviving sequencer can be told from a new one,
    // whose counter would be 0.
    first.MainMenu_Ads();
    settle();
    // The scene must be in the build order before it is loaded, since scenes outside the build are
    // refused.
    world->scenes().setBuildOrder({"Later"});
    world->scenes().addSceneSource("Later", {{"objects", {{{"prefab", "AdManager"}}}}});
    ASSERT_TRUE(world->scenes().loadNow("Later"));
    frames(2);
    EXPECT_EQ(AdsLoader::instance.get(), &first);
    EXPECT_EQ(world->findObjectsOfType<AdsLoader>().size(), 1u);
    EXPECT_EQ(world->findObjectsOfType<RemoteValues>().size(), 1u);
    // RemoteValues must still point at the first sequencer; otherwise the screens' requests would
    // go to a destroyed one.
    EXPECT_EQ(RemoteValues::Instance->AdManager.get(), &first);
    EXPECT_EQ(first.MainMenu_Ads_Counter, 1);
    takeAsks();
    RemoteValues::Instance->mainMenuAds();
    EXPECT_THAT(takeAsks(), ElementsAre("n1:shown"));
}

// The placement values of the remote settings cap how often a placement asks.
TEST_F(AdsWalkTest, PlacementValuesCapHowOftenAPlacementAsks) {
    struct Case {
        int cap;
        std::vector<bool> asked; // for requests 1..7
    };
    // A cap above 1 lets through every request whose number is a multiple of it: cap 3 asks on
    // requests 3 and 6 out of seven. 0, 1 and negative values let every request through.
    const Case cases[] = {
        {0, {true, true, true, true, true, true, true}},
        {1, {true, true, true, true, true, true, true}},
        {-4, {true, true, true, true, true, true, true}},
        {3, {false, false, true, false, false, true, false}},
        {2, {false, true, false, true, false, true, false}},
    };
    ads::setConfig(instantAds(0.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE("cap " + std::to_string(c.cap));
        // The count of requests lives in the ad manager, so each cap starts with a new one.
        world = std::make_unique<World>();
        ASSERT_TRUE(world->scenes().setAssetsDir(BAYLINE_SOURCE_DATA_DIR));
        nlohmann::json rs = allNetworksOn();
        rs["gameOverNextAds"] = c.cap;
        remote(rs);
        AdsLoader& a = readyAdManager();
        EXPECT_EQ(RemoteValues::Instance->param7, c.cap);
        std::vector<bool> asked;
        for (size_t i = 0; i < c.asked.size(); ++i) {
            // A moved counter is the sign that the placement asked. Comparing with the value
            // before, not with a fixed number, also holds across the wrap from 3 to 0.
            int32_t before = a.GameOver_NextAds_Counter;
            RemoteValues::Instance->gameOverNextAds();
            asked.push_back(a.GameOver_NextAds_Counter != before);
        }
        EXPECT_EQ(asked, c.asked);
    }
}

TEST_F(AdsWalkTest, EachPlacementValueCapsItsOwnPlacement) {
    // The order is that of param1 to param8, with home before restart for the pause menu. Each key
    // must be spelled exactly as the settings are read, "gameOverScreeenAds" included, or its
    // value does not arrive.
    const char* keysInOrder[] = {"mainMenuAds",        "pauseMenuAds",    "pauseHomeAds",    "pauseRestartAds",
                                 "gameOverScreeenAds", "gameOverHomeAds", "gameOverNextAds", "gameOverRestartAds"};
    nlohmann::json rs = allNetworksOn();
    // Eight different caps, 10 to 17, so two placements with swapped values give a wrong count and
    // do not pass by chance.
    for (int i = 0; i < 8; ++i) rs[keysInOrder[i]] = 10 + i;
    remote(rs);
    ads::setConfig(instantAds(0.0f));
    AdsLoader& a = readyAdManager();
    RemoteValues& rv = *RemoteValues::Instance;
    EXPECT_THAT((std::vector<int32_t>{rv.param1, rv.param2, rv.param3, rv.param4, rv.param5, rv.param6, rv.param7,
                                      rv.param8}),
                ElementsAre(10, 11, 12, 13, 14, 15, 16, 17));
    struct Placement {
        void (RemoteValues::*call)();
        int32_t AdsLoader::*counter;
        int cap;
    };
    const Placement placements[] = {
        {&RemoteValues::mainMenuAds, &AdsLoader::MainMenu_Ads_Counter, 10},
        {&RemoteValues::pauseMenuAds, &AdsLoader::PauseMenuAds_Counter, 11},
        {&RemoteValues::pauseHomeAds, &AdsLoader::Pause_HomeAds_Counter, 12},
        {&RemoteValues::pauseRestartAds, &AdsLoader::Pause_RestartAds_Counter, 13},
        {&RemoteValues::gameOverScreenAds, &AdsLoader::GameoverStartScreen_Counter, 14},
        {&RemoteValues::gameOverHomeAds, &AdsLoader::GameOver_HomeAds_Counter, 15},
        {&RemoteValues::gameOverNextAds, &AdsLoader::GameOver_NextAds_Counter, 16},
        {&RemoteValues::gameOverRestartAds, &AdsLoader::GameOver_RestartAds_Counter, 17},
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.cap);
        // One call fewer than the cap must leave the counter at 0, and the next call moves it: for
        // cap 10, nine silent requests and then the tenth. Since the placements run one after
        // another, this also shows that each keeps its own count of requests.
        for (int i = 1; i < p.cap; ++i) (rv.*p.call)();
        EXPECT_EQ(a.*p.counter, 0);
        (rv.*p.call)();
        EXPECT_EQ(a.*p.counter, 1);
    }
}

} // namespace
} // namespace bl::test
