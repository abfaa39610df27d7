// The ad test panel: the debug lines it receives and the scene "Test" with its buttons.
#include <gmock/gmock.h>

#include "AdsFixture.h"

namespace bl::test {
namespace {

// Tests the ad test panel from both sides: the lines the sequencer appends to its DebugText, and
// the buttons of the scene "Test" that call back into the sequencer. Some tests spawn a bare panel
// next to the ad manager, while the scene test loads the real data and finds its buttons by object
// name. Remote switches are set before the ad manager is made ready. Effects are read from the
// sequencer's counters, the stored preferences, the banner and whether an ad is showing.
class AdsTestPanelTest : public AdsFixture {
protected:
    Button& button(const std::string& name) {
        SceneObject* o = world->find(name);
        EXPECT_NE(o, nullptr) << name;
        Button* b = o ? o->getComponent<Button>() : nullptr;
        EXPECT_NE(b, nullptr) << name;
        return *b;
    }
};

// The line reports the counter as it was before the request moved it, so a first request prints 0.
// Each line begins with its own newline and is appended, which is why the text after ClearLog
// starts with "\n".
TEST_F(AdsTestPanelTest, ClearedPanelReceivesThePlacementsCounterLine) {
    TestCalling& panel = spawnPanel();
    AdsLoader& a = readyAdManager(); // every network off: only the sequencer writes
    panel.DebugText->text = "earlier lines";
    panel.ClearLog();
    EXPECT_EQ(panel.DebugText->text, "");
    a.MainMenu_Ads();
    EXPECT_EQ(panel.DebugText->text, "\nMainMenu_Ads counter: 0");
    a.FreeCash();
    EXPECT_EQ(panel.DebugText->text, "\nMainMenu_Ads counter: 0\nFree Cash counter: 0");
}

TEST_F(AdsTestPanelTest, WithoutTheDebugSwitchThePanelIsLeftAlone) {
    TestCalling& panel = spawnPanel();
    AdsLoader& a = readyAdManager();
    // The switch silences only the panel: the placement still runs and its counter still goes from
    // 0 to 1.
    a.DebugPackage = false;
    panel.DebugText->text = "kept";
    a.MainMenu_Ads();
    a.Log("a line");
    EXPECT_EQ(panel.DebugText->text, "kept");
    EXPECT_EQ(a.MainMenu_Ads_Counter, 1);
}

TEST_F(AdsTestPanelTest, ItsOwnPlacementOperationsDoNothing) {
    // With every network on, a call that did reach the sequencer would show an ad or move a
    // counter, so the checks below can fail.
    remote(allNetworksOn());
    TestCalling& panel = spawnPanel();
    AdsLoader& a = readyAdManager();
    panel.ClearLog();
    for (auto fn : {&TestCalling::MainMenu_Ads, &TestCalling::PauseMenuAds, &TestCalling::Pause_RestartAds,
                    &TestCalling::Pause_HomeAds, &TestCalling::GameOver_HomeAds, &TestCalling::GameOver_NextAds,
                    &TestCalling::GameOver_RestartAds, &TestCalling::FreeCash, &TestCalling::LoadLevel,
                    &TestCalling::LoadLevel2})
        (panel.*fn)();
    frames(2);
    EXPECT_FALSE(ads::isShowing());
    // Counters run from 0 to 3 and are not negative, so a sum of 0 means that each of the three is
    // 0.
    EXPECT_EQ(a.MainMenu_Ads_Counter + a.FreeCash_Counter + a.PauseMenuAds_Counter, 0);
    EXPECT_FALSE(prefs::hasKey(keys::FreeCash));
}

// The scene of the game's data, started the way --start-scene Test starts it: the
// ad manager first, then the panel, whose buttons reach the sequencer.
TEST_F(AdsTestPanelTest, TestSceneButtonsDriveTheSequencer) {
    remote(allNetworksOn());
    AdsLoader& a = readyAdManager();
    ASSERT_TRUE(world->scenes().loadNow("Test")) << world->scenes().lastError();
    frames(1);
    TestCalling* panel = world->findObjectOfType<TestCalling>();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->DebugText);

    button("ClearLog").click();
    button("MainMenu_Ads").click();
    EXPECT_EQ(a.MainMenu_Ads_Counter, 1);
    EXPECT_TRUE(ads::isShowing());
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. Lines about the network asked may follow the counter line.
    EXPECT_EQ(panel->DebugText->text.rfind("\nMainMenu_Ads counter: 0", 0), 0u) << panel->DebugText->text;
    settle();

    // Every operation a button names exists on the sequencer or the panel.
    for (Button* b : world->findObjectsOfType<Button>()) {
        // One call per button is required, so looking at onClick[0] covers everything the button
        // does.
        ASSERT_EQ(b->onClick.size(), 1u) << b->object().name;
        const ButtonCall& call = b->onClick[0];
        if (call.method == "AdManagerCall") {
            // The scene data names the sequencer's method as text, so renaming a method breaks a
            // button without any compile error; this lookup catches it. The method must take no
            // argument, because the call's one argument is already spent on the name.
            const MethodInfo* m = a.type().findMethod(call.arg);
            ASSERT_NE(m, nullptr) << call.arg;
            EXPECT_EQ(m->arg, ArgKind::None) << call.arg;
        }
    }
    struct Click {
        const char* button;
        std::function<bool()> effect;
    };
    // The order matters for the banner: HideBanner proves something only after ShowBanner_Top has
    // made it visible. FreeCash accepts two states, the request still pending with its flag at 1,
    // or Earning already at 100.
    const Click clicks[] = {
        {"FreeCash", [] { return prefs::getInt(keys::FreeCash) == 1 || prefs::getInt(keys::Earning) == 100; }},
        {"ShowUnity_RewardedVideo", [] { return ads::isShowing(); }},
        {"ShowApplovinInterstitialAd", [] { return ads::isShowing(); }},
        {"ShowAdmob_Rewarded", [] { return ads::isShowing(); }},
        {"ShowBanner_Top", [] { return AdMobAds::instance->bannerView->isVisible(); }},
        {"HideBanner", [] { return !AdMobAds::instance->bannerView->isVisible(); }},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.button);
        button(c.button).click();
        EXPECT_TRUE(c.effect());
        // Lets the ad just shown run its course, so that the next isShowing() check speaks for its
        // own click.
        settle();
    }
    // NextAdFails acts on the request that follows it, so it has to be clicked before
    // ShowUnity_VideoAd.
    button("NextAdFails").click();
    button("ShowUnity_VideoAd").click();
    frames(2);
    EXPECT_FALSE(ads::isShowing());
}

// A scene that is not in the build gives a warning naming it and no failure. Both requests are
// made before a single frame and each still gets its own warning. The load of "Test" afterwards
// shows that the refused ones do not block later loads.
TEST_F(AdsTestPanelTest, ScenesOutsideTheBuildAreNotLoaded) {
    TestCalling& panel = spawnPanel();
    panel.LoadGameOver();
    panel.LoadPause();
    frames(1);
    EXPECT_THAT(warnings, ::testing::Contains(::testing::HasSubstr("'GameOver' is not in this build")));
    EXPECT_THAT(warnings, ::testing::Contains(::testing::HasSubstr("'Pause' is not in this build")));
    panel.LoadTestScene();
    frames(1);
    EXPECT_EQ(world->scenes().activeSceneName(), "Test");
}

} // namespace
} // namespace bl::test
