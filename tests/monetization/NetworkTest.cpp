// The three local ad networks and their adapters.
#include <gmock/gmock.h>

#include <algorithm>
#include <optional>

#include "AdsFixture.h"
#include "platform/services/ads/MessageAds.h"
#include "platform/ui/Canvas.h"
#include "platform/services/ads/ObjectAds.h"
#include "platform/services/ads/PlacementAds.h"

namespace bl::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Adds two probes to the ads fixture: whether the pending reward was paid, and in which order
// chosen log lines appeared.
class NetworkTest : public AdsFixture {
protected:
    // A plain free-cash reward is pending: a paid reward shows as Earning + 100.
    static void pendFreeCash() {
        prefs::setInt(keys::FreeCash, 1);
        prefs::setInt(keys::Earning, 0);
    }
    // Asks for exactly 100 and a cleared flag, so a reward paid twice fails the check as a missing
    // one does.
    static bool rewardPaid() { return prefs::getInt(keys::Earning) == 100 && prefs::getInt(keys::FreeCash) == 0; }

    // Lines of the developer log among `wanted`, in order.
    std::vector<std::string> linesAmong(const std::vector<std::string>& wanted) const {
        // Matches by prefix and returns the wanted text, not the whole line. A line logged twice
        // appears twice, so an ElementsAre check also catches repeats.
        std::vector<std::string> out;
        for (const auto& l : lines)
            for (const auto& w : wanted)
                if (l.rfind(w, 0) == 0) out.push_back(w);
        return out;
    }
};

// ---------------------------------------------------------------- shared runtime

TEST_F(NetworkTest, LoadsFillAfterTheirDelayWithSeededDraws) {
    // The 0.5 leaves room for both filled and unfilled loads, which the last two checks need.
    ads::AdsConfig c = instantAds(0.5f);
    c.networks[0].loadDelaySeconds = 0.5f;
    ads::setConfig(c);
    // Plays twelve loads one after another from a given seed. The new world and the reseeding give
    // each run the same start, so two runs can be compared element by element.
    auto run = [&](uint64_t seed) {
        world = std::make_unique<World>();
        Random::seed(seed);
        std::vector<int> results; // frame of each result, negative for no fill
        int frame = 0;
        for (int i = 0; i < 12; ++i) {
            // Empty while the load is pending. It is declared before the ad because the ad's
            // handlers write to it by reference.
            std::optional<bool> got;
            ads::object::Interstitial ad("unit");
            ad.onLoaded() += [&] { got = true; };
            ad.onFailedToLoad() += [&](const std::string& why) {
                EXPECT_EQ(why, "no fill");
                got = false;
            };
            ad.load({});
            int start = frame;
            // The cap of 100 frames turns a load that reports nothing into a failed check instead
            // of an endless loop.
            while (!got && frame - start < 100) {
                world->frame(kFrame);
                ++frame;
            }
            EXPECT_TRUE(got.has_value());
            EXPECT_EQ(ad.isLoaded(), got.value_or(false));
            // Sign and size carry the two facts: a fill after 31 frames is 31, a refusal after 31
            // frames is -31.
            results.push_back((*got ? 1 : -1) * (frame - start));
        }
        return results;
    };
    auto a = run(7);
    EXPECT_EQ(run(7), a) << "the same --seed gives the same fills";
    EXPECT_NE(run(8), a);
    // Half a second is 30 frames at 60 a second. The absolute value holds refusals to the same
    // delay as fills.
    for (int r : a) EXPECT_GE(std::abs(r), 30) << "not before the 0.5 s delay";
    EXPECT_TRUE(std::count_if(a.begin(), a.end(), [](int r) { return r > 0; }) > 0);
    EXPECT_TRUE(std::count_if(a.begin(), a.end(), [](int r) { return r < 0; }) > 0);
}

// Follows a rewarded video through its events with nobody closing it: the countdown runs out, the
// reward is paid, and the ad leaves the screen.
TEST_F(NetworkTest, ShownAdCountsDownAndEndsByItselfWhenNothingDrawsIt) {
    ads::object::RewardedVideo video("unit");
    std::vector<std::string> events;
    video.onOpening() += [&] { events.push_back("opening"); };
    video.onUserEarnedReward() += [&](const ads::object::Reward& r) {
        events.push_back("reward " + std::to_string(int(r.amount)) + " " + r.type);
    };
    video.onClosed() += [&] { events.push_back("closed"); };
    video.load({});
    ASSERT_TRUE(framesUntil([&] { return video.isLoaded(); }, 5));
    video.show();
    EXPECT_TRUE(ads::isShowing());
    EXPECT_TRUE(events.empty()) << "events arrive in a later frame, never inside the call";
    frames(1);
    EXPECT_THAT(events, ElementsAre("opening"));
    float before = ads::secondsLeft();
    frames(10);
    EXPECT_LT(ads::secondsLeft(), before);
    EXPECT_FALSE(video.isLoaded()) << "used up by the show";
    // No call to close() here, so the ad has to go by itself.
    ASSERT_TRUE(framesUntil([] { return !ads::isShowing(); }, 60));
    // One more frame leaves room for the closed event, which may arrive after isShowing() has
    // turned false.
    frames(1);
    EXPECT_THAT(events, ElementsAre("opening", "reward 1 coins", "closed"));
}

TEST_F(NetworkTest, ClosedBeforeItsEndARewardedVideoPaysNothing) {
    ads::AdRuntime::setInteractive(true); // the window draws it and has the close button
    ads::object::RewardedVideo video("unit");
    int rewards = 0, closes = 0;
    video.onUserEarnedReward() += [&](const ads::object::Reward&) { ++rewards; };
    video.onClosed() += [&] { ++closes; };
    video.load({});
    ASSERT_TRUE(framesUntil([&] { return video.isLoaded(); }, 5));
    video.show();
    frames(10);
    EXPECT_TRUE(ads::close());
    frames(2);
    // Closing early still reports the close, once, but earns no reward.
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(closes, 1);

    // Watched to the end, it pays when the countdown ends and closes when the player says so.
    video.load({});
    // The same object serves again, but it needs a new load because the first show used up the old
    // one.
    ASSERT_TRUE(framesUntil([&] { return video.isLoaded(); }, 5));
    video.show();
    // 45 frames outlast the countdown. The reward is paid by then although the ad is still on
    // screen, so paying does not wait for the close.
    frames(45);
    EXPECT_EQ(rewards, 1);
    EXPECT_TRUE(ads::isShowing());
    EXPECT_EQ(ads::secondsLeft(), 0.0f);
    EXPECT_TRUE(ads::close());
    frames(2);
    EXPECT_EQ(closes, 2);
    EXPECT_FALSE(ads::close()) << "nothing left to close";
}

// The ad on screen is a canvas over everything, with a countdown and a close button;
// the button closes it, and a rewarded video closed before its end pays nothing.
TEST_F(NetworkTest, ShownAdIsACanvasWhoseCloseButtonSkipsIt) {
    ads::AdsConfig c = instantAds();
    // Fixed at 3 so that the countdown text below is known.
    c.networks[0].rewardedSeconds = 3;
    ads::setConfig(c);
    ads::object::RewardedVideo video("unit");
    int rewards = 0;
    video.onUserEarnedReward() += [&](const ads::object::Reward&) { ++rewards; };
    video.load({});
    ASSERT_TRUE(framesUntil([&] { return video.isLoaded(); }, 5));
    video.show();
    SceneObject* overlay = world->find("Ad overlay");
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(overlay->getComponent<Canvas>(), nullptr);
    // A high sort order puts the ad above the game's own canvases.
    EXPECT_GT(overlay->getComponent<Canvas>()->sortOrder, 1000);
    // The countdown is the second text in the overlay, so this index depends on the order in which
    // the overlay builds its texts.
    auto* countdown = overlay->getComponentsInChildren<Text>().at(1);
    EXPECT_EQ(countdown->text, "3");
    // 65 frames are just over a second, leaving about 1.9 of the 3 seconds. The text rounds up and
    // shows 2.
    frames(65);
    EXPECT_EQ(countdown->text, "2");
    Button* close = overlay->getComponentInChildren<Button>();
    ASSERT_NE(close, nullptr);
    close->click();
    frames(2);
    EXPECT_FALSE(ads::isShowing());
    // The overlay has left the world, so the countdown and close pointers taken from it must not
    // be used from here on.
    EXPECT_EQ(world->find("Ad overlay"), nullptr);
    EXPECT_EQ(rewards, 0);
}

// Two ads are loaded and one is shown. The other answers not loaded in the meantime but keeps its
// load: it is ready again afterwards without another load().
TEST_F(NetworkTest, OneAdOnScreenAtATime) {
    ads::object::Interstitial first("unit"), second("unit");
    first.load({});
    second.load({});
    ASSERT_TRUE(framesUntil([&] { return first.isLoaded() && second.isLoaded(); }, 5));
    first.show();
    EXPECT_FALSE(second.isLoaded()) << "the screen is taken";
    settle();
    EXPECT_TRUE(second.isLoaded());
}

// ---------------------------------------------------------------- network 0

TEST_F(NetworkTest, Network0ObjectWithoutUnitIdFailsItsLoads) {
    ads::object::Interstitial ad("");
    std::string why;
    ad.onFailedToLoad() += [&](const std::string& w) { why = w; };
    ad.load({});
    // The failure arrives as an event and not inside load(), so some frames have to run before it
    // can be seen.
    frames(3);
    EXPECT_EQ(why, "no ad unit id");
    EXPECT_FALSE(ad.isLoaded());
}

// Asked before its first load completes, network 0 answers false and replaces the
// pending load with a fresh one: only the fresh one reports.
TEST_F(NetworkTest, Network0InterstitialAskedTooEarlyRestartsItsLoad) {
    // With a delay of one second the first load would finish near frame 60. The question at frame
    // 30 restarts it, so the fresh one is due near frame 90. The checks at frames 75 and 105 fall
    // on either side of that, and a count of 1 shows that the first load was dropped.
    ads::AdsConfig c = instantAds();
    c.networks[0].loadDelaySeconds = 1.0f;
    ads::setConfig(c);
    // Spawned without waiting for the ads to be ready, because the test has to ask while the load
    // is still pending.
    spawnAdManager();
    frames(30);
    ASSERT_EQ(countLogged("HandleInterstitialLoaded event received"), 0u);
    EXPECT_FALSE(AdMobAds::instance->ShowInterstitial());
    frames(45); // past the first load's time, short of the fresh one's
    EXPECT_EQ(countLogged("HandleInterstitialLoaded event received"), 0u);
    frames(30);
    EXPECT_EQ(countLogged("HandleInterstitialLoaded event received"), 1u);
    EXPECT_TRUE(AdMobAds::instance->ShowInterstitial());
}

TEST_F(NetworkTest, Network0RewardLogsThenPaysThenWritesTheDebugLineAndClosesTwice) {
    remote(allNetworksOn());
    TestCalling& panel = spawnPanel();
    readyAdManager();
    // Done before the observer goes in, since this writes Earning itself and would add a marker of
    // its own.
    pendFreeCash();
    // Puts a marker for each write of Earning into the same list as the log lines, so that the
    // order of logging and paying can be read from one sequence.
    prefs::setWriteObserver(
        [](std::string_view key, void* log) {
            if (key == keys::Earning) static_cast<std::vector<std::string>*>(log)->push_back("<Earning written>");
        },
        &lines);
    ASSERT_TRUE(AdMobAds::instance->ShowRewardBasedVideo());
    ASSERT_TRUE(framesUntil([&] { return rewardPaid(); }, 120));
    // The observer holds a raw pointer to lines, so it is taken out once the payment has been
    // seen.
    prefs::setWriteObserver(nullptr, nullptr);
    settle();
    auto seen = linesAmong({"HandleRewardBasedVideoRewarded event received for 1 coins", "<Earning written>",
                            "HandleRewardBasedVideoClosed event received",
                            "HandleRewardBasedVideoLeftApplication event received"});
    // The reward is logged before the money is written, and the close then shows up as two lines,
    // Closed and LeftApplication.
    EXPECT_THAT(seen, ElementsAre("HandleRewardBasedVideoRewarded event received for 1 coins", "<Earning written>",
                                  "HandleRewardBasedVideoClosed event received",
                                  "HandleRewardBasedVideoLeftApplication event received"));
    const std::string& text = panel.DebugText->text;
    const size_t rewardLine = text.find("AdMobAds rewarded video: rewarded 1 coins");
    EXPECT_NE(rewardLine, std::string::npos) << text;
    EXPECT_LT(rewardLine, text.find("AdMobAds rewarded video: closed")) << text;
}

TEST_F(NetworkTest, Network0BannerStaysHiddenUntilShownAndMoves) {
    remote(allNetworksOn());
    readyAdManager();
    // The reference is kept through all the calls below, so the test relies on them moving and
    // hiding this one view instead of making another.
    auto& banner = *AdMobAds::instance->bannerView;
    EXPECT_TRUE(banner.isLoaded());
    EXPECT_FALSE(banner.isVisible());
    AdsLoader::instance->ShowBanner_TopLeft();
    EXPECT_TRUE(banner.isVisible());
    EXPECT_EQ(banner.position(), ads::object::BannerPosition::TopLeft);
    // A second way in, through RemoteValues, moves the banner that AdsLoader has already shown.
    RemoteValues::Instance->ShowBannerCenter();
    EXPECT_EQ(banner.position(), ads::object::BannerPosition::Center);
    RemoteValues::Instance->HideBanner();
    EXPECT_FALSE(banner.isVisible());
    EXPECT_TRUE(ads::banners().empty());
}

// What the window draws: the banners shown now, each where its network put it.
TEST_F(NetworkTest, ShownBannersAreListedForTheScreen) {
    remote(allNetworksOn());
    readyAdManager();
    EXPECT_TRUE(ads::banners().empty());
    // Network 0 has its banner loaded and lists it at once. Network 1 starts its load on request,
    // so its banner joins the list some frames later.
    AdsLoader::instance->ShowBanner_BottomRight();
    AdsLoader::instance->ShowApplovinBannerAd(); // loads first
    auto shown = ads::banners();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].network, 0);
    EXPECT_EQ(shown[0].positionCode, int(ads::object::BannerPosition::BottomRight));
    frames(2);
    shown = ads::banners();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].network, 1);
    // Network 1 gives its place as a horizontal and a vertical part, where network 0 uses a single
    // position code.
    EXPECT_EQ(shown[1].x, ads::message::kCenter);
    EXPECT_EQ(shown[1].y, ads::message::kBottom);
    // Counts the canvases in the world by object name, to compare what is drawn with what
    // banners() lists.
    auto bannerCanvases = [&] {
        int n = 0;
        for (Canvas* c : world->findObjectsOfType<Canvas>()) n += c->object().name == "Ad banner";
        return n;
    };
    frames(1);
    EXPECT_EQ(bannerCanvases(), 2);
    // The list drops the banner at once, while its canvas is checked after two more frames.
    AdMobAds::instance->DestroyBanner();
    shown = ads::banners();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].network, 1);
    frames(2);
    EXPECT_EQ(bannerCanvases(), 1);
}

// ---------------------------------------------------------------- network 1

TEST_F(NetworkTest, Network1RewardMessageRules) {
    struct Case {
        const char* message;
        bool online;
        bool pays;
    };
    // A message pays when it has the marker, a decimal amount and a third field. A leading space,
    // a sign, an exponent and extra fields are accepted; words, hexadecimal and infinity are not.
    // The amount does not set the payout: 10, 1.5 and -2e3 all pay the pending 100.
    const Case cases[] = {
        {"REWARDAPPROVEDINFO|10|coins", true, true},
        {"REWARDAPPROVEDINFO|10|coins", false, false}, // offline
        {"REWARDAPPROVEDINFO|1.5|", true, true},       // an empty currency is still a field
        {" REWARDAPPROVEDINFO|-2e3|gems|extra", true, true},
        {"REWARDAPPROVEDINFO|10", true, false}, // no currency field
        {"REWARDAPPROVEDINFO", true, false},
        {"REWARDAPPROVEDINFO||coins", true, false},
        {"REWARDAPPROVEDINFO|ten|coins", true, false},
        {"REWARDAPPROVEDINFO|0x10|coins", true, false},
        {"REWARDAPPROVEDINFO|inf|coins", true, false},
        {"LOADED|rewarded", true, false}, // no marker
        {"REWARDREJECTED|rewarded", true, false},
        {"", true, false},
    };
    remote(allNetworksOn());
    readyAdManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.message) + (c.online ? "" : " (offline)"));
        // Set up again for each row, so a payment from the row before cannot count for this one.
        pendFreeCash();
        // The connection is cut just around the call and restored after it, so the next row starts
        // online.
        Application::setInternetReachable(c.online);
        ApplovinController::instance->onAppLovinEventReceived(c.message);
        Application::setInternetReachable(true);
        EXPECT_EQ(rewardPaid(), c.pays);
        // isApprovedReward judges the text alone, so the offline row is approved yet unpaid. The
        // expression holds because that row's message is well formed; an offline row with a
        // malformed message would need its own expected value.
        EXPECT_EQ(ApplovinController::isApprovedReward(c.message), c.pays || !c.online);
    }
}

// After a paid reward the next rewarded video starts loading; a refused message loads nothing.
TEST_F(NetworkTest, Network1ReloadsOnlyAfterAPaidReward) {
    remote(allNetworksOn());
    readyAdManager();
    ASSERT_TRUE(ApplovinController::instance->_ShowRewardedInterstitial());
    ASSERT_TRUE(framesUntil([] { return !ads::isShowing(); }, 120));
    // The show itself sent an approved reward and the reload is under way; let it finish.
    frames(5);
    ASSERT_TRUE(ads::message::isRewardedVideoReady());
    // Use it up through the SDK directly, so nothing reloads it.
    ads::AdRuntime::get().forceNextOutcome(ads::ShowOutcome::Failed);
    ads::message::showRewardedVideo();
    frames(5);
    ASSERT_FALSE(ads::message::isRewardedVideoReady());
    // The currency field is missing, so this message must neither pay nor load. The five frames
    // after it match the five in which the real reload below completes.
    ApplovinController::instance->onAppLovinEventReceived("REWARDAPPROVEDINFO|10");
    frames(5);
    EXPECT_FALSE(ads::message::isRewardedVideoReady());
    pendFreeCash();
    ApplovinController::instance->onAppLovinEventReceived("REWARDAPPROVEDINFO|10|coins");
    EXPECT_TRUE(rewardPaid());
    frames(5);
    EXPECT_TRUE(ads::message::isRewardedVideoReady());
}

TEST_F(NetworkTest, Network1WithABadKeyStaysOffAndItsErrorsAreCaught) {
    // The shipped key has 86 characters. One key here is a character short, and another has the
    // right length but ends in a character that is not allowed.
    for (std::string key : {std::string(), std::string(85, 'k'), std::string(85, 'k') + "!"}) {
        SCOPED_TRACE(key.size());
        ads::AdsConfig c = instantAds();
        c.ids["ApplovinSdkKey"] = key;
        ads::setConfig(c);
        // A new world for each key, built after setConfig so that its ad managers start with this
        // key.
        world = std::make_unique<World>();
        ASSERT_TRUE(world->scenes().setAssetsDir(BAYLINE_SOURCE_DATA_DIR));
        // Cleared so that each key has to produce its own warnings.
        warnings.clear();
        remote(allNetworksOn());
        readyAdManager();
        EXPECT_FALSE(ads::message::initialized());
        // The shows answer false; an SDK error that escaped them would end the test here.
        EXPECT_FALSE(ApplovinController::instance->_ShowInterstitial());
        EXPECT_FALSE(ApplovinController::instance->_ShowRewardedInterstitial());
        AdsLoader::instance->ShowApplovinBannerAd();
        EXPECT_THAT(warnings, ::testing::Contains(HasSubstr("SDK key")));
        EXPECT_THAT(warnings, ::testing::Contains(HasSubstr("not initialised")));
        // An empty key has to be left out, because find() on an empty string matches in every
        // line.
        if (!key.empty()) {
            for (const auto& l : lines) EXPECT_EQ(l.find(key), std::string::npos) << "the key was logged: " << l;
        }
    }
}

// ---------------------------------------------------------------- network 2

TEST_F(NetworkTest, Network2PaysOnlyForTheRewardedPlacementFinished) {
    using R = ads::placement::ShowResult;
    struct Case {
        const char* placement;
        R result;
        bool pays;
    };
    // Paying needs both the exact placement name and a finished show. The comparison minds case,
    // so "RewardedVideo" earns nothing.
    const Case cases[] = {
        {"rewardedVideo", R::Finished, true}, {"rewardedVideo", R::Skipped, false},
        {"rewardedVideo", R::Failed, false},  {"video", R::Finished, false},
        {"video", R::Skipped, false},         {"RewardedVideo", R::Finished, false},
        {"", R::Finished, false},
    };
    remote(allNetworksOn());
    readyAdManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.placement) + " " + ads::placement::toString(c.result));
        pendFreeCash();
        // Calls the listener directly, so the rule is tested apart from loading and showing.
        UnityAds::instance->OnUnityAdsDidFinish(c.placement, c.result);
        EXPECT_EQ(rewardPaid(), c.pays);
    }
}

TEST_F(NetworkTest, Network2ShowsItsPlacementsThroughTheSdk) {
    remote(allNetworksOn());
    readyAdManager();
    UnityAds& u = *UnityAds::instance;
    EXPECT_EQ(u.gameId, "game-1");
    EXPECT_TRUE(u.AdLoaded);
    EXPECT_TRUE(ads::placement::testMode()) << "the sequencer's isTestAds";

    struct Case {
        const char* name;
        bool rewarded;
        std::optional<ads::ShowOutcome> forced;
        bool pays;
    };
    // Without a forced outcome the ad plays to its end. A watched interstitial still pays nothing.
    const Case cases[] = {
        {"interstitial watched", false, std::nullopt, false},
        {"rewarded watched", true, std::nullopt, true},
        {"rewarded skipped", true, ads::ShowOutcome::Skipped, false},
        {"rewarded failed", true, ads::ShowOutcome::Failed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pendFreeCash();
        // Reset by hand, so that a start seen in the row before does not carry over.
        u.AdStarted = false;
        // Has to come before the show, as it decides how the next one ends.
        if (c.forced) ads::AdRuntime::get().forceNextOutcome(*c.forced);
        ASSERT_TRUE(c.rewarded ? u.ShowRewarded() : u.ShowInterstitial());
        settle();
        frames(3);
        EXPECT_EQ(rewardPaid(), c.pays);
        // An ad that fails does not start, while a skipped one does. An empty optional differs
        // from Failed, so the watched rows expect a start too.
        EXPECT_EQ(u.AdStarted, c.forced != ads::ShowOutcome::Failed);
    }
    EXPECT_TRUE(logged("UnityAds: the rewarded ad was skipped"));
    EXPECT_TRUE(logged("UnityAds: the rewarded ad failed to play"));
}

TEST_F(NetworkTest, Network2WithoutGameIdNeverGetsReady) {
    ads::AdsConfig c = instantAds();
    // The id is removed from the configuration before the managers exist, so they find none when
    // they start.
    c.ids.erase("UnityAdId");
    ads::setConfig(c);
    remote(allNetworksOn());
    readyAdManager();
    EXPECT_FALSE(ads::placement::isInitialized());
    EXPECT_TRUE(UnityAds::instance->AdDidError);
    EXPECT_FALSE(UnityAds::instance->ShowRewarded());
    // Asking anyway does no more than log that the ads are not ready.
    UnityAds::instance->TestShowRewarded();
    EXPECT_TRUE(logged("Ads Not ready."));
}

TEST_F(NetworkTest, Network2RetriesAPlacementThatDidNotFill) {
    // At a fill rate of 0 no load succeeds, so the placement stays in error and keeps retrying.
    ads::setConfig(instantAds(0.0f));
    remote(allNetworksOn());
    readyAdManager();
    EXPECT_TRUE(UnityAds::instance->AdDidError);
    // A baseline, as getting ready may already have logged more than one failure. The whole line
    // is compared, so the other placement's errors do not count.
    const size_t errors = std::count_if(lines.begin(), lines.end(),
                                        [](const std::string& l) { return l == "UnityAds: placement video: no fill"; });
    // 70 frames are about 1.2 seconds: enough for one retry and too short for two, hence exactly
    // one more error below.
    frames(70); // the retry waits at least a second
    const size_t later = std::count_if(lines.begin(), lines.end(),
                                       [](const std::string& l) { return l == "UnityAds: placement video: no fill"; });
    EXPECT_GE(errors, 1u);
    EXPECT_EQ(later, errors + 1);
}

// ---------------------------------------------------------------- QA commands

TEST_F(NetworkTest, ScriptCommandsMakeTheNextAdSkippedOrFail) {
    remote(allNetworksOn());
    readyAdManager();
    struct Case {
        const char* method;
        bool pays;
    };
    // The row without a command comes last and has to pay, which shows that a forced outcome
    // affects one ad and does not linger.
    for (const Case& c : {Case{"NextAdSkipped", false}, Case{"NextAdFails", false}, Case{nullptr, true}}) {
        SCOPED_TRACE(c.method ? c.method : "(none)");
        pendFreeCash();
        if (c.method) {
            // Looked up by name, the way a script reaches it, so renaming the method breaks this
            // test as it would break the scripts.
            const MethodInfo* m = AdsLoader::instance->type().findMethod(c.method);
            ASSERT_NE(m, nullptr);
            m->call(*AdsLoader::instance, {});
        }
        ASSERT_TRUE(AdMobAds::instance->ShowRewardBasedVideo());
        settle();
        EXPECT_EQ(rewardPaid(), c.pays);
    }
}

TEST_F(NetworkTest, IdsComeFromTheConfigurationAndAreNeverLogged) {
    readyAdManager();
    AdIds& ids = *AdIds::instance;
    EXPECT_EQ(ids.AdmobInterstitialId, "unit-interstitial");
    EXPECT_EQ(ids.AdmobRewardedVideoId, "unit-video");
    EXPECT_EQ(ids.UnityAdId, "game-1");
    remote(allNetworksOn());
    RemoteValues::Instance->UpdateValues();
    // Three rounds of menu and reward ads give the showing and paying code a chance to log before
    // the lines are searched.
    for (int i = 0; i < 3; ++i) {
        AdsLoader::instance->MainMenu_Ads();
        settle();
        AdsLoader::instance->FreeCash();
        settle();
    }
    // Searches inside each line, so an id buried in a longer message is found as well.
    for (const auto& l : lines)
        for (const char* secret : {"unit-interstitial", "unit-video", "unit-banner", "game-1", "kkkkkkkkkk"})
            EXPECT_EQ(l.find(secret), std::string::npos) << l;
}

// A plain test without the fixture, so it silences stderr and sets and removes the log sink
// itself.
TEST(NetworkConfigTest, ReadsTheShippedFileAndRejectsBadValues) {
    log::setStderr(false);
    bool found = false;
    ads::AdsConfig shipped = ads::loadAdsConfig(std::string(BAYLINE_SOURCE_DATA_DIR) + "/config/ads.json", &found);
    ASSERT_TRUE(found);
    EXPECT_EQ(shipped.id("ApplovinSdkKey").size(), 86u);
    EXPECT_TRUE(ads::message::isWellFormedKey(shipped.id("ApplovinSdkKey")));
    for (const char* id : {"AdmobBannerId", "AdmobInterstitialId", "AdmobRewardedVideoId", "UnityAdId"})
        EXPECT_FALSE(shipped.id(id).empty()) << id;

    std::vector<std::string> warned;
    // The sink takes a plain function and a user pointer, so the lambda captures nothing and
    // reaches the list through u.
    log::setSink([](log::Level l, std::string_view s, void* u) {
        if (l >= log::Level::Warn) static_cast<std::vector<std::string>*>(u)->emplace_back(s);
    }, &warned);
    // Mixes values out of range, values of the wrong type and unknown names with two good values,
    // the seed and the banner id, which have to survive beside them.
    ads::AdsConfig c = ads::parseAdsConfig(R"({
        "networks": [ { "fillRate": 1.5, "loadDelaySeconds": -1, "rewardAmount": 1e12, "seed": 5 },
                      { "interstitialSeconds": "long", "colour": "red" } ],
        "ids": { "UnityAdId": 12, "Secret": "abc", "AdmobBannerId": "b" },
        "extra": 1 })", "test");
    // Removed before the checks, because the sink points at a local list.
    log::setSink(nullptr, nullptr);
    log::setStderr(true);
    const ads::NetworkSettings defaults;
    // A bad value leaves its field at the default and does not spoil its neighbours: seed 5 is
    // kept beside three rejected values.
    EXPECT_EQ(c.networks[0].fillRate, defaults.fillRate);
    EXPECT_EQ(c.networks[0].loadDelaySeconds, defaults.loadDelaySeconds);
    EXPECT_EQ(c.networks[0].rewardAmount, defaults.rewardAmount);
    EXPECT_EQ(c.networks[0].seed, 5u);
    EXPECT_EQ(c.networks[1].interstitialSeconds, defaults.interstitialSeconds);
    // The number 12 is not turned into text; the id stays empty.
    EXPECT_EQ(c.id("UnityAdId"), "");
    EXPECT_EQ(c.id("AdmobBannerId"), "b");
    // One warning each for fillRate, loadDelaySeconds, rewardAmount, interstitialSeconds, colour,
    // UnityAdId, Secret and extra makes 8.
    EXPECT_EQ(warned.size(), 8u);
    // "abc" is the value under the unknown name Secret. A warning may name the entry but must not
    // repeat its value.
    for (const auto& w : warned) EXPECT_EQ(w.find("abc"), std::string::npos) << "an id value was logged: " << w;
}

} // namespace
} // namespace bl::test
