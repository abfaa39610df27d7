// The results screen on the real "Game Over" scene: the arithmetic of completions
// and failures, when the wallet is credited, the counting sounds, the star tiers,
// unlocking, the next button, leaving early and the doubled reward.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "monetization/OnRewardedComplete.h"
#include "platform/audio/Audio.h"
#include "platform/tween/Tween.h"
#include "results/GameOver.h"
#include "results/MenuSceneFixture.h"
#include "results/starFxController.h"
#include "state/Progress.h"

namespace bl::test {
namespace {

// Paths into the scene's object tree, as at(), shown() and textAt() take them. The others are
// built from kUi during start-up, so kUi has to stay declared before them.
const std::string kUi = "Results/";
const std::string kStarCash = kUi + "Level Complete Things/Star Cash/Figure";
const std::string kTimeReward = kUi + "Time Reward/Figure";
const std::string kLevelTotal = kUi + "Level Total/Figure";
const std::string kWallet = kUi + "Wallet/Figure";
const std::string kCoins = kUi + "Wallet/Coins";
const std::string kNext = kUi + "Buttons/Next";

// The defaults describe a paying completion: 2 * 300 for time, 450 star cash and 500 earned, 1550
// in total. Tests override single fields with designated initializers, which must follow the order
// of declaration here.
struct Outcome {
    std::string kind = keys::OutcomeLevelComplete;
    int time = 300;
    int earning = 500;
    int secondsLeft = 100;
    int level = 1;
    int unlocked = 1;
    int wallet = 0;
};

class ResultsTest : public MenuSceneFixture {
protected:
    // Writes the record the level leaves and opens the results (creation steps run).
    void openWith(const Outcome& o) {
        // The stored values have to be in place before open(), because the screen's creation steps
        // already read them; a value written afterwards would miss the pay calculation.
        prefs::setInt(keys::TotalEarning, o.wallet);
        prefs::setInt(keys::Level, o.level);
        prefs::setInt(keys::UnlockedLevel, o.unlocked);
        // recordOutcome takes the earning before the time, the reverse of the order in Outcome.
        // Both are ints, so a swap would compile and quietly change the totals.
        progress::recordOutcome(o.earning, o.time, o.secondsLeft, o.kind.c_str());
        open(scenes::GameOver);
    }
    // Dereferences the live instance, so the results scene must be open. Tests that leave the
    // screen stop using this once the next scene has loaded.
    GameOver& screen() { return *GameOver::instance; }
    // The stored amount, not the figure on screen. The two differ while the wallet counts, and
    // several tests depend on telling them apart from textAt(kWallet).
    int wallet() { return prefs::getInt(keys::TotalEarning); }
    // Frames until every count has ended.
    int finishCounts() {
        int n = framesUntil([this] { return !screen().counting(); });
        // Turns a count that is still running when the wait ends into a failure here, instead of
        // letting later checks read half-counted figures.
        EXPECT_FALSE(screen().counting());
        return n;
    }
    // The counting sounds on now: E star cash, T time, N level total.
    std::string sounds() {
        std::string s;
        // The first element spells out std::pair so that the type of the list can be deduced; the
        // plain braces after it convert to that type. The order is fixed, so two sounds on
        // together would read "ET", never "TE".
        for (auto [path, c] : {std::pair{kStarCash, 'E'}, {kTimeReward, 'T'}, {kLevelTotal, 'N'}}) {
            SceneObject* o = at(path);
            // A missing object or source counts as silent, the same as one that is switched off.
            // What is tested is whether the source is active and enabled, not whether audio is
            // audible.
            auto* src = o ? o->getComponent<AudioSource>() : nullptr;
            if (src && src->isActiveAndEnabled()) s += c;
        }
        // Silence gets a visible mark, so a quiet phase shows up as an entry of its own in the
        // sequences compared below.
        return s.empty() ? "-" : s;
    }
};

// ------------------------------------------------------------------ completion

// A completion keeps the most stars the level has earned; a failure keeps nothing.
TEST_F(ResultsTest, ACompletionKeepsTheBestStarsOfItsLevel) {
    struct Run {
        std::string kind;
        int secondsLeft, kept;
    };
    // The runs share one set of prefs, so their order matters. 40 s earns two stars, 10 s would
    // earn one but two are kept, 90 s raises it to three, and the time-up leaves the three alone.
    const Run runs[] = {{keys::OutcomeLevelComplete, 40, 2}, {keys::OutcomeLevelComplete, 10, 2},
                        {keys::OutcomeLevelComplete, 90, 3}, {keys::OutcomeTimeUp, 0, 3}};
    for (const Run& r : runs) {
        openWith({.kind = r.kind, .secondsLeft = r.secondsLeft, .level = 4, .unlocked = 4});
        frame();
        EXPECT_EQ(prefs::getInt("Stars4"), r.kept) << r.kind << " with " << r.secondsLeft << " s left";
    }
    // The runs were on level 4, so a key for level 1 would mean the stars were stored under the
    // wrong level.
    EXPECT_FALSE(prefs::hasKey("Stars1"));
}

struct Pay {
    int time, earning, wallet;
};

class ResultsCompletion : public ResultsTest, public ::testing::WithParamInterface<Pay> {};

TEST_P(ResultsCompletion, PaysTwiceTheTimePlusStarCashPlusEarningOnceAtTheEnd) {
    const Pay p = GetParam();
    // For Pay{499, 1500, 1200} this is 998 + 450 + 1500 = 2948, which takes the wallet from 1200
    // to 4148.
    const int total = 2 * p.time + 450 + p.earning;
    openWith({.time = p.time, .earning = p.earning, .wallet = p.wallet});
    // Read before any frame has run: opening the screen already fixes both the starting wallet and
    // the final one, while the wallet figure still shows the old amount.
    EXPECT_EQ(prefs::getInt(keys::LastStoredEar), p.wallet);
    EXPECT_EQ(prefs::getInt(keys::TempTotalEarning), p.wallet + total);
    EXPECT_EQ(screen().TotalEarnCalculate, total);
    EXPECT_EQ(textAt(kWallet), std::to_string(p.wallet));

    // Counting begins after openWith, whose own write of the starting wallet would otherwise be
    // included in the single write expected below.
    countWritesTo(keys::TotalEarning);
    bool coinsSeen = false;
    // The wallet holds its old amount until the wallet figure has counted all the way.
    while (screen().counting()) {
        // Stops at the first frame on which the stored wallet changes. No frame runs between this
        // break and the next check, so a credit made before the figure reached its end would be
        // caught.
        if (wallet() != p.wallet) break;
        coinsSeen = coinsSeen || shown(kCoins);
        frame();
    }
    EXPECT_EQ(textAt(kWallet), std::to_string(p.wallet + total)) << "credited only when the count ended";
    finishCounts();
    EXPECT_TRUE(coinsSeen);
    EXPECT_FALSE(shown(kCoins));
    EXPECT_EQ(textAt(kStarCash), "450");
    EXPECT_EQ(textAt(kTimeReward), std::to_string(2 * p.time));
    EXPECT_EQ(textAt(kLevelTotal), std::to_string(total));
    EXPECT_EQ(textAt(kWallet), std::to_string(p.wallet + total));
    EXPECT_EQ(wallet(), p.wallet + total);
    EXPECT_EQ(writes, 1);
    // Two more seconds at 60 frames a second, to catch a second credit that arrives after the
    // counts have ended.
    frame(120);
    EXPECT_EQ(wallet(), p.wallet + total);
}

// The cases cover an empty wallet with no level earnings (total 950), ordinary amounts (2948), and
// a six-digit wallet that goes from 987654 to 989504.
INSTANTIATE_TEST_SUITE_P(Results, ResultsCompletion,
                         ::testing::Values(Pay{250, 0, 0}, Pay{499, 1500, 1200}, Pay{375, 650, 987654}));

TEST_F(ResultsTest, FiguresCountAtTheirRatesOneAfterAnother) {
    openWith({.time = 400, .earning = 500});
    frame(30); // half a second of star cash at 300 a second
    EXPECT_EQ(textAt(kStarCash), "150");
    EXPECT_EQ(textAt(kTimeReward), "0");
    int starFrames = 30 + framesUntil([&] { return textAt(kStarCash) == "450"; });
    // 450 at 300 a second takes 1.5 s, or 90 frames. The first 30 were run above and are added
    // back; one frame of slack covers rounding in the summed frame times.
    EXPECT_NEAR(starFrames, 90, 1);
    // The time bonus, 800 at 800 a second, follows at once.
    int timeFrames = framesUntil([&] { return textAt(kTimeReward) == "800"; });
    // One second is 60 frames, measured from the frame on which star cash ended, so a pause
    // between the two figures would push this out of range. The level total still at 0 shows that
    // it waits its turn.
    EXPECT_NEAR(timeFrames, 60, 1);
    EXPECT_EQ(textAt(kLevelTotal), "0");
}

TEST_F(ResultsTest, CountingSoundsFollowTheFigures) {
    openWith({.time = 300, .earning = 500});
    // Sampled before the first frame, since the star cash sound is already on when the screen
    // opens. After that just the changes are added, so each phase is one entry however long it
    // lasts.
    std::vector<std::string> seen{sounds()};
    while (screen().counting()) {
        frame();
        if (sounds() != seen.back()) seen.push_back(sounds());
    }
    // Star cash with its sound, the time bonus with its own, the level total in
    // silence, then the total's sound under the wallet count, and quiet at the end.
    EXPECT_EQ(seen, (std::vector<std::string>{"E", "T", "-", "N", "-"}));
}

TEST_F(ResultsTest, CountTextRoundsHalvesToEven) {
    struct Case {
        float v;
        const char* shown;
    };
    // 0.5 and 2.5 tell the rounding rules apart: rounding halves up would give 1 and 3, not 0 and
    // 2. The halves are exact in a float, so these are true ties.
    for (Case c : {Case{0.5f, "0"}, {1.5f, "2"}, {2.5f, "2"}, {2.6f, "3"}, {449.4f, "449"}, {0, "0"}})
        EXPECT_EQ(GameOver::countText(c.v), c.shown) << c.v;
}

// ------------------------------------------------------------------ failure

class ResultsFailure : public ResultsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ResultsFailure, CreditsTheConsolationWhenTheSecondCountStarts) {
    const std::string panel = std::string(GetParam()) == keys::OutcomeTimeUp ? "Time Up" : "Crash";
    openWith({.kind = GetParam(), .time = 200, .earning = 0, .secondsLeft = 0, .level = 3, .unlocked = 3,
              .wallet = 1000});
    // Starts after openWith so that its write of the starting 1000 stays out of the count checked
    // at the end.
    countWritesTo(keys::TotalEarning);
    frame();
    EXPECT_TRUE(shown(kUi + panel));
    EXPECT_FALSE(shown(kUi + "Level Complete Things"));
    EXPECT_FALSE(shown(kUi + "Level Complete"));
    EXPECT_FALSE(shown(kNext));
    // The old wallet is remembered on a failure too, as it is on a completion.
    EXPECT_EQ(prefs::getInt(keys::LastStoredEar), 1000);
    EXPECT_EQ(prefs::getInt(keys::UnlockedLevel), 3) << "a failure unlocks nothing";

    // 200 at 80 a second: two and a half seconds, the wallet untouched meanwhile.
    int frames = 1 + framesUntil([&] { return wallet() != 1000; });
    EXPECT_NEAR(frames, 150, 2);
    // A failure pays the time once: 200 shows as 200, where a completion would show 400.
    EXPECT_EQ(textAt(kTimeReward), "200");
    EXPECT_EQ(wallet(), 1200);
    EXPECT_NE(textAt(kWallet), "1200") << "the wallet figure counts afterwards";

    bool coinsSeen = false;
    while (screen().counting()) {
        coinsSeen = coinsSeen || shown(kCoins);
        frame();
    }
    // The coins belong to a completion's wallet count. They are sampled on each frame of the
    // remaining counts because a check at the end alone would miss a brief appearance.
    EXPECT_FALSE(coinsSeen);
    EXPECT_EQ(textAt(kLevelTotal), "200");
    EXPECT_EQ(textAt(kWallet), "1200");
    EXPECT_EQ(textAt(kStarCash), "0") << "no star cash on a failure";
    EXPECT_FALSE(shown(kNext));
    EXPECT_EQ(wallet(), 1200);
    EXPECT_EQ(writes, 1);
}

// The outcome string itself becomes the test name. Googletest accepts only letters, digits and
// underscores there, so a new outcome value has to keep to those.
INSTANTIATE_TEST_SUITE_P(Results, ResultsFailure, ::testing::Values(keys::OutcomeTimeUp, keys::OutcomeCrash),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(ResultsTest, FailureSoundsLagOneFigureBehind) {
    openWith({.kind = keys::OutcomeCrash, .time = 160, .earning = 0, .wallet = 10});
    frame();
    // Sampled after one frame, unlike the completion test. The time figure counts in silence, its
    // sound comes on under the next figure, and the total's sound follows under the last one.
    std::vector<std::string> seen{sounds()};
    while (screen().counting()) {
        frame();
        if (sounds() != seen.back()) seen.push_back(sounds());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"-", "T", "N", "-"}));
}

TEST_F(ResultsTest, NoOutcomeShowsAndPaysNothing) {
    // Goes round openWith on purpose, because that would record an outcome. Only the wallet is
    // set, so a change from 777 could come from nothing but an unwanted payment.
    prefs::setInt(keys::TotalEarning, 777);
    open(scenes::GameOver);
    // Five seconds, longer than the first count of the failure tests, so a payment that came late
    // would still be seen.
    frame(300);
    for (const char* p : {"Crash", "Time Up", "Level Complete Things", "Level Complete", "Buttons/Next"})
        EXPECT_FALSE(shown(kUi + p)) << p;
    EXPECT_FALSE(screen().counting());
    EXPECT_EQ(wallet(), 777);
    EXPECT_FALSE(prefs::hasKey(keys::LastStoredEar));
    EXPECT_FALSE(prefs::hasKey(keys::UnlockedLevel));
}

TEST_F(ResultsTest, EntryResetsTheTimeScaleAndKeepsTheScreenAwake) {
    Time::setTimeScale(0.001f); // as the level's slow motion may leave it
    openWith({});
    frame();
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(Application::sleepTimeout(), Application::SleepTimeout::NeverSleep);
}

// ------------------------------------------------------------------ stars

struct Tier {
    int secondsLeft, stars;
};

class ResultsStars : public ResultsTest, public ::testing::WithParamInterface<Tier> {};

// A minute or more left is three stars, half a minute or more two: the clock shows
// "1:00" and "30 Sec" for 60 and 30 whole seconds, so those get the tier they show.
TEST_P(ResultsStars, TierFollowsTheSecondsLeft) {
    openWith({.secondsLeft = GetParam().secondsLeft});
    starFxController* stars = starFxController::myStarFxController.get();
    ASSERT_NE(stars, nullptr);
    // The number of stars is decided while the scene is being created, before a frame has run; the
    // frames below only reveal them.
    EXPECT_EQ(stars->ea, GetParam().stars);
    // Four seconds, enough for the stars to have appeared before the lit ones are counted.
    frame(240);
    int lit = 0;
    for (auto& s : stars->starFX) lit += s->activeInHierarchy() ? 1 : 0;
    EXPECT_EQ(lit, GetParam().stars);
}

// Both sides of each limit are covered: 60 against 59 and 30 against 29. A completion with no time
// left still gets one star.
INSTANTIATE_TEST_SUITE_P(Results, ResultsStars,
                         ::testing::Values(Tier{61, 3}, Tier{60, 3}, Tier{59, 2}, Tier{31, 2}, Tier{30, 2},
                                           Tier{29, 1}, Tier{0, 1}));

TEST_F(ResultsTest, DownArrowRevealsTheStarsAgain) {
    openWith({.secondsLeft = 120});
    frame(240);
    starFxController& stars = *starFxController::myStarFxController;
    // The replay is asked for after the first reveal has finished, so the stars found dark below
    // were lit and then put out, not simply still waiting.
    ASSERT_TRUE(stars.isEnd);
    Input::pressKey("down");
    Input::beginFrame(); // as the runner does before every frame
    frame();
    // The release and the second beginFrame end the key press before the long run below; otherwise
    // the press could carry over and restart the reveal again.
    Input::releaseKey("down");
    Input::beginFrame();
    for (auto& s : stars.starFX) EXPECT_FALSE(s->activeInHierarchy());
    EXPECT_FALSE(stars.isEnd);
    frame(240);
    for (auto& s : stars.starFX) EXPECT_TRUE(s->activeInHierarchy());
}

// ------------------------------------------------------------------ unlocking

struct Unlock {
    const char* kind;
    int level, unlocked, after;
};

class ResultsUnlock : public ResultsTest, public ::testing::WithParamInterface<Unlock> {};

// The unlock is stored with the credit, not before it.
TEST_P(ResultsUnlock, OnlyCompletingTheHighestLevelUnlocksTheNext) {
    const Unlock u = GetParam();
    // Starts from an explicit unlocked level, so the check on the next line can tell a premature
    // unlock from the stored starting value.
    openWith({.kind = u.kind, .level = u.level, .unlocked = u.unlocked});
    EXPECT_EQ(prefs::getInt(keys::UnlockedLevel), u.unlocked) << "not before the credit";
    finishCounts();
    EXPECT_EQ(prefs::getInt(keys::UnlockedLevel), u.after);
    // An unlock owed by the result is held in this key until it is granted. Zero here means the
    // debt is settled and cannot be granted a second time.
    EXPECT_EQ(prefs::getInt(keys::OwedUnlock), 0);
    frame(10);
    EXPECT_EQ(prefs::getInt(keys::UnlockedLevel), u.after);
}

// Completing level 4 with 7 open is a replay and leaves 7. Completing 15 still stores 16, although
// the next button stops at 14. The failures are on the highest open level, where a completion
// would have unlocked one.
INSTANTIATE_TEST_SUITE_P(Results, ResultsUnlock,
                         ::testing::Values(Unlock{keys::OutcomeLevelComplete, 1, 1, 2},
                                           Unlock{keys::OutcomeLevelComplete, 4, 7, 7},
                                           Unlock{keys::OutcomeLevelComplete, 15, 15, 16},
                                           Unlock{keys::OutcomeTimeUp, 3, 3, 3},
                                           Unlock{keys::OutcomeCrash, 3, 3, 3}));

// ------------------------------------------------------------------ next level

class ResultsNext : public ResultsTest, public ::testing::WithParamInterface<int> {};

TEST_P(ResultsNext, NextShowsWhenTheWalletCountEndsUpToLevelFourteen) {
    const int level = GetParam();
    openWith({.level = level, .unlocked = level});
    frame();
    EXPECT_FALSE(shown(kNext));
    EXPECT_EQ(shown(kUi + "Level Complete"), level <= 14);
    // The button appears when the counts end, and by then the credit has also opened the next
    // level: for 13 the unlocked level is now 14, so the step below is allowed.
    finishCounts();
    EXPECT_EQ(shown(kNext), level <= 14);

    // Called directly even for level 15, where the button is hidden, so the method's own limit is
    // tested as well. The event is reported in both cases, whether or not a level loads.
    screen().NextButton();
    EXPECT_EQ(eventNames().back(), "Game_Complete_Next");
    frame();
    if (level <= 14) {
        EXPECT_EQ(prefs::getInt(keys::Level), level + 1);
        EXPECT_EQ(scene(), scenes::GamePlay);
    } else {
        EXPECT_EQ(prefs::getInt(keys::Level), 15);
        EXPECT_EQ(scene(), scenes::GameOver);
    }
}

INSTANTIATE_TEST_SUITE_P(Results, ResultsNext, ::testing::Values(13, 14, 15));

TEST_F(ResultsTest, NextNeverLeadsIntoALockedLevel) {
    // Level 5 is the highest open one and the failure does not unlock 6, so the step forward has
    // to be refused although 5 is well below the limit of 14.
    openWith({.kind = keys::OutcomeTimeUp, .level = 5, .unlocked = 5});
    frame();
    screen().NextButton();
    frame();
    EXPECT_EQ(prefs::getInt(keys::Level), 5);
    EXPECT_EQ(scene(), scenes::GameOver);
}

// ------------------------------------------------------------------ leaving

struct Leave {
    const char* button;
    const char* scene;
    const char* event;
};

class ResultsLeave : public ResultsTest, public ::testing::WithParamInterface<Leave> {};

// The buttons work while the figures count; what the result earned is kept.
TEST_P(ResultsLeave, LeavingMidCountLoadsAtOnceAndKeepsTheCredit) {
    const Leave l = GetParam();
    withAdManager();
    openWith({.time = 300, .earning = 700, .wallet = 50});
    countWritesTo(keys::TotalEarning);
    // 40 frames bring star cash to about 200 of its 450, so the wallet has not been credited by
    // the counts when the button is used.
    frame(40);
    ASSERT_TRUE(screen().counting());
    // Set away from 1 so that the check after the call proves the button resets it; opening the
    // screen had already put it back to 1.
    Time::setTimeScale(0.5f);
    // Looked up by its registered name, so a method that was renamed or left out of the type's
    // reflection fails here instead of leaving a dead button.
    const MethodInfo* m = screen().type().findMethod(l.button);
    ASSERT_NE(m, nullptr);
    m->call(screen(), "");
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(shown(kUi + "Loading"));
    EXPECT_EQ(eventNames().back(), l.event);
    frame(); // a synchronous load: the next scene runs from the next frame
    EXPECT_EQ(scene(), l.scene);
    // 50 + 2 * 300 + 450 + 700 = 1800: the full result, not the part the figures had reached. The
    // single write checked next shows that the credit on leaving is not added to one from the
    // counts.
    EXPECT_EQ(wallet(), 50 + 600 + 450 + 700);
    EXPECT_EQ(writes, 1);
}

INSTANTIATE_TEST_SUITE_P(Results, ResultsLeave,
                         ::testing::Values(Leave{"Restart", scenes::GamePlay, "Game_Complete_Restart"},
                                           Leave{"MainMenu", scenes::VehicleSelection, "Game_Complete_Home"}),
                         [](const auto& info) { return std::string(info.param.button); });

TEST_F(ResultsTest, LeavingDuringAFailuresFirstCountKeepsTheConsolation) {
    openWith({.kind = keys::OutcomeTimeUp, .time = 180, .earning = 0, .wallet = 5});
    // 180 at 80 a second takes 135 frames, so after 20 the normal credit is still far off and the
    // 180 can only have come from leaving.
    frame(20);
    screen().MainMenu();
    frame();
    EXPECT_EQ(scene(), scenes::VehicleSelection);
    EXPECT_EQ(wallet(), 185);
}

// ------------------------------------------------------------------ doubled reward

TEST_F(ResultsTest, DoubledRewardAfterTheCountsAddsTwiceTheTotal) {
    openWith({.time = 250, .earning = 0, .level = 2, .unlocked = 2, .wallet = 100});
    finishCounts();
    // The total is 2 * 250 + 450 + 0 = 950. The doubling adds 1900 on top of it, so the player
    // ends with three times the total and not two.
    ASSERT_EQ(wallet(), 100 + 950);
    ASSERT_TRUE(OnRewardedComplete::resultsDoubling);
    EXPECT_TRUE(OnRewardedComplete::resultsDoubling());
    EXPECT_EQ(wallet(), 100 + 950 + 1900) << "stored at once";
    EXPECT_EQ(textAt(kLevelTotal), "1900");
    // The doubling starts the wallet count again, and the coins come back with it on the next
    // frame even though the earlier count had hidden them.
    frame();
    EXPECT_TRUE(shown(kCoins));
    finishCounts();
    EXPECT_EQ(textAt(kWallet), std::to_string(100 + 950 + 1900));
    EXPECT_FALSE(shown(kCoins));
    EXPECT_TRUE(shown(kNext));
    EXPECT_EQ(wallet(), 100 + 950 + 1900);
}

// A video can finish while the figures still count (a reward left pending from an
// earlier screen); the result and the doubling are each paid once, and the wallet
// figure ends on the stored wallet.
class ResultsDoubleOverlap : public ResultsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ResultsDoubleOverlap, DoublingMidCountPaysBothExactlyOnce) {
    const std::string when = GetParam();
    openWith({.time = 300, .earning = 500, .wallet = 1000});
    const int total = 600 + 450 + 500;
    countWritesTo(keys::TotalEarning);
    // The two moments lie on either side of the result's credit: after 30 frames star cash is at
    // 150 and nothing is stored, while the coins mark the wallet count that ends in the credit.
    if (when == "star cash") frame(30);
    else framesUntil([&] { return shown(kCoins); });
    screen().DoubleFinalCounter();
    finishCounts();
    // With a total of 1550 the wallet ends at 1000 + 1550 + 3100 = 5650. Two writes are expected,
    // one for the result and one for the doubling, so neither may swallow or repeat the other.
    EXPECT_EQ(wallet(), 1000 + 3 * total);
    EXPECT_EQ(textAt(kWallet), std::to_string(1000 + 3 * total));
    EXPECT_EQ(textAt(kLevelTotal), std::to_string(2 * total));
    EXPECT_EQ(writes, 2);
    EXPECT_TRUE(shown(kNext));
    EXPECT_FALSE(shown(kCoins));
}

// Uses the default numbered test names, since these values contain spaces, which a test name may
// not.
INSTANTIATE_TEST_SUITE_P(Results, ResultsDoubleOverlap, ::testing::Values("star cash", "wallet count"));

TEST_F(ResultsTest, DoubleRewardButtonAsksForTheVideoOnlyOnline) {
    withAdManager();
    openWith({});
    frame();
    Application::setInternetReachable(false);
    screen().OnDoubelRewardToAD();
    ASSERT_TRUE(Toast::current());
    EXPECT_EQ(Toast::current()->text, "No Internet");
    // Offline the request ends before either key is written, hence hasKey. The second half checks
    // for the value 0 instead, which also allows keys that were set and then cleared.
    EXPECT_FALSE(prefs::hasKey(keys::MissionCompletDouble));
    EXPECT_FALSE(prefs::hasKey(keys::FreeCash));

    // A desktop's ad manager has no video to show: the player is told and nothing waits.
    Toast::hide();
    Application::setInternetReachable(true);
    screen().OnDoubelRewardToAD();
    ASSERT_TRUE(Toast::current());
    EXPECT_EQ(Toast::current()->text, "No video available right now");
    EXPECT_EQ(prefs::getInt(keys::MissionCompletDouble), 0);
    EXPECT_EQ(prefs::getInt(keys::FreeCash), 0);
}

TEST_F(ResultsTest, WatchedVideoDoublesThroughTheRewardsAndNotOnceTheScreenIsGone) {
    withAdManager();
    openWith({.time = 250, .earning = 0, .wallet = 0});
    finishCounts();
    OnRewardedComplete* rewards = OnRewardedComplete::instance.get();
    ASSERT_NE(rewards, nullptr);
    // Both keys are set by hand to stand for a video that was watched for this doubling;
    // GiveReward reads them to decide what to pay.
    prefs::setInt(keys::FreeCash, 1);
    prefs::setInt(keys::MissionCompletDouble, 1);
    ASSERT_TRUE(at(kUi + "Level Complete Things/Double"));
    EXPECT_TRUE(shown(kUi + "Level Complete Things/Double"));
    rewards->GiveReward();
    // 950 from the counts plus 1900 from the doubling is 2850, in the wallet as soon as the call
    // returns and before another frame runs.
    EXPECT_EQ(wallet(), 950 * 3);
    EXPECT_EQ(prefs::getInt(keys::MissionCompletDouble), 0);
    EXPECT_FALSE(shown(kUi + "Level Complete Things/Double")) << "DOUBLE IT goes once it has paid";

    // One doubling per result: a further reward report on the same screen pays nothing.
    prefs::setInt(keys::FreeCash, 1);
    prefs::setInt(keys::MissionCompletDouble, 1);
    // The keys are set again, so the refusal has to come from the screen's own record of having
    // paid. They must still be cleared, or the request would stay pending.
    rewards->GiveReward();
    finishCounts();
    EXPECT_EQ(wallet(), 950 * 3);
    EXPECT_EQ(prefs::getInt(keys::MissionCompletDouble), 0);
    EXPECT_EQ(prefs::getInt(keys::FreeCash), 0);

    screen().MainMenu();
    frame();
    ASSERT_EQ(scene(), scenes::VehicleSelection);
    prefs::setInt(keys::FreeCash, 1);
    prefs::setInt(keys::MissionCompletDouble, 1);
    // The same rewards object is used after the scene change, so it has to outlive the results
    // screen. With that screen gone the doubling has no result to apply to and the wallet stays at
    // 2850.
    rewards->GiveReward();
    EXPECT_EQ(wallet(), 950 * 3);
}

} // namespace
} // namespace bl::test
