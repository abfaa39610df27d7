// The daily prize calendar in the real "Vehicle Selection" scene, on the device clock
// (replaced by a clock the test moves) and the calendar's debug offset: which day is
// due after which wait, what a claim pays and unlocks, the popups, the status line
// and tile countdowns, a second claim, resuming after a pause, and stored values that
// do not read.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "menus/CarChange.h"
#include "menus/DailyRewardUI.h"
#include "menus/DailyRewards.h"
#include "menus/DailyRewardsInterface.h"
#include "menus/WorldClockBuilder.h"
#include "platform/services/ConfigFiles.h"
#include "platform/time/DateTime.h"
#include "platform/ui/Button.h"
#include "results/MenuSceneFixture.h"
#include "support/LogCapture.h"

namespace bl::test {
namespace {

// The other three paths are built on this one by joining strings, so it has to stand first:
// constants of one file are initialised from top to bottom.
const std::string kPanel = "Daily Rewards/Reward Panel";
// Ends in "Day " with its space, so that tile() only has to add the number: day 3 is
// ".../Box/Days/Day 3".
const std::string kDays = kPanel + "/Box/Days/Day ";
const std::string kCash = kPanel + "/Reward Popup/Box/";
const std::string kBus = kPanel + "/Bus Popup/Box/";
constexpr const char* kTwice = "Error! The player is trying to claim the same reward twice.";
const int kCashOfDay[8] = {0, 100, 150, 200, 250, 300, 400, 500}; // the scene's prizes
// Indexed by day like the cash table, with entry 0 as filler. A zero means the day gives no bus:
// day 1 pays cash alone, while day 4 pays 250 and bus 6.
const int kBusOfDay[8] = {0, 0, 3, 5, 6, 7, 8, 10};

// Fields that make no date fail the test through EXPECT and still return a default time, because
// ASSERT cannot be used in a function that returns a value.
DateTime makeTime(int y, int mo, int d, int h, int mi, int s, int offset) {
    DateTime t;
    EXPECT_TRUE(DateTime::fromFields(y, mo, d, h, mi, s, 0, offset, false, t));
    return t;
}

class DailyRewardsTest : public MenuSceneFixture {
protected:
    void SetUp() override {
        MenuSceneFixture::SetUp();
        // The clock builder, the config directories and the time provider are static state that
        // outlives a test, so each is set here and put back in TearDown.
        WorldClockBuilder::reset();
        // The shipped settings: the device clock.
        ConfigFiles::setDirs(BAYLINE_SOURCE_DATA_DIR, "");
        clockNow = makeTime(2026, 12, 23, 9, 30, 0, 60);
        // The lambda reads clockNow at each call, so a test moves the device clock just by
        // assigning to that field.
        DateTime::setNowProvider([this] { return clockNow; });
        logged.start();
    }
    void TearDown() override {
        logged.stop();
        // The provider holds a pointer to this fixture and must go before the fixture does, or the
        // next reading of the time would use a dead object.
        DateTime::setNowProvider(nullptr);
        ConfigFiles::setDirs("", "");
        WorldClockBuilder::reset();
        MenuSceneFixture::TearDown();
    }

    // A new install: an empty store and a new world.
    void freshInstall() {
        // The world goes first, so that none of its objects is alive while the store beneath prefs
        // is exchanged.
        world.reset();
        store = PrefsStore::open(":memory:");
        // Assigning the new store destroyed the old one, so prefs must be pointed at the new one
        // before anything reads or writes a key.
        prefs::install(store.get());
        world = std::make_unique<World>();
        ASSERT_TRUE(world->scenes().setAssetsDir(BAYLINE_SOURCE_DATA_DIR));
        // A game scene with no objects is enough here, since these tests only need its name to be
        // loadable.
        world->scenes().addSceneSource(scenes::GamePlay, {{"objects", nlohmann::json::array()}});
        // Lines from an earlier case would otherwise satisfy wasLogged() in the next one.
        logged.clear();
    }
    // Leaves the two keys a real claim leaves, for openHub() to find. Hours may be fractions or
    // negative: 24.01 puts the claim 86436 s back, and -30 puts it 108000 s into the future.
    void storeClaim(int day, double hoursAgo) {
        prefs::setInt("LastReward", day);
        prefs::setString("LastRewardTime", clockNow.addSeconds(-hoursAgo * 3600).toRoundTrip());
    }
    // May be called again within a test: the store stays, so the second visit sees the earlier
    // claims under whatever clockNow says by then.
    void openHub() {
        open(scenes::VehicleSelection);
        frame();
    }
    // Looked up at each call and dereferenced without a null check, so the hub must have been
    // opened first.
    DailyRewards& cal() { return *world->findObjectOfType<DailyRewards>(true); }
    DailyRewardsInterface& face() { return *world->findObjectOfType<DailyRewardsInterface>(true); }
    std::string tile(int day) { return kDays + std::to_string(day); }
    Button& getButton(int day) { return *at(tile(day) + "/Get")->getComponent<Button>(); }
    std::string caption(int day) { return textAt(tile(day) + "/Get/Label"); }
    std::string countdown(int day) { return textAt(tile(day) + "/Time"); }
    std::string status() { return textAt(kPanel + "/Box/Status"); }
    bool wasLogged(const std::string& line) const { return logged.has(line); }
    // The days whose tile can be claimed now.
    std::vector<int> claimableTiles() {
        // Goes by the button's interactable flag and not by its caption. The days come out in
        // rising order, so tests can compare the whole list and catch an extra tile as well as a
        // missing one.
        std::vector<int> out;
        for (int d = 1; d <= 7; ++d)
            if (getButton(d).interactable) out.push_back(d);
        return out;
    }

    DateTime clockNow;
    LogCapture logged;
};

TEST_F(DailyRewardsTest, FirstUseOffersDayOneAndPaysItIntoTheWallet) {
    // A wallet that is not empty tells adding from overwriting: the claim must leave 40 + 100 =
    // 140.
    prefs::setInt(keys::TotalEarning, 40);
    openHub();
    ASSERT_TRUE(cal().isInitialized);
    EXPECT_TRUE(shown(kPanel)) << "a prize is due, so the calendar opens";
    EXPECT_EQ(cal().availableReward, 1);
    EXPECT_EQ(claimableTiles(), std::vector<int>{1});
    EXPECT_EQ(caption(1), "GET IT NOW");
    EXPECT_FALSE(shown(tile(1) + "/Time"));
    EXPECT_EQ(status(), "You can claim your reward!");
    EXPECT_FALSE(shown(kPanel + "/Reward Popup"));

    // Stays -1 if the event never fires, which the check for 40 below would then catch.
    int walletWhenPopupShown = -1;
    cal().onClaimPrize.add([&](int) { walletWhenPopupShown = prefs::getInt(keys::TotalEarning); });
    std::vector<std::string> writes;
    // The observer is a plain function with a context pointer, so the lambda captures nothing and
    // gets the vector through that pointer.
    prefs::setWriteObserver([](std::string_view k, void* w) { static_cast<std::vector<std::string>*>(w)->emplace_back(k); },
                            &writes);
    getButton(1).click();
    // Removed straight after the click, as the observer points at a vector local to this test.
    prefs::setWriteObserver(nullptr, nullptr);

    EXPECT_EQ(walletWhenPopupShown, 40) << "the popup comes before the wallet is paid";
    EXPECT_EQ(prefs::getInt(keys::TotalEarning), 40 + kCashOfDay[1]);
    EXPECT_EQ(prefs::getInt(keys::dailyReward), kCashOfDay[1]);
    EXPECT_EQ(prefs::getInt("LastReward"), 1);
    // Compares the whole list in order, so an extra, missing or reordered write fails. The wallet
    // is written before the day is marked as claimed, and no vehicle key appears because day 1 has
    // no bus.
    EXPECT_EQ(writes, (std::vector<std::string>{"TotalEarning", "dailyReward", "DailyDoubleOpen",
                                                "LastReward", "LastRewardTime", "DebugTime"}));
    EXPECT_EQ(prefs::getInt(keys::DailyDoubleOpen), 1) << "the claimed prize may be doubled once";
    DateTime stored;
    std::string error;
    ASSERT_TRUE(DateTime::parseRoundTrip(prefs::getString("LastRewardTime"), stored, error)) << error;
    // Exact equality: the text form of the time must lose nothing, since later waits are measured
    // from it.
    EXPECT_EQ(stored, cal().now);

    EXPECT_TRUE(shown(kCash + "Amount"));
    EXPECT_EQ(textAt(kCash + "Day"), "DAY 1");
    EXPECT_EQ(textAt(kCash + "Amount"), std::to_string(kCashOfDay[1]));
    EXPECT_EQ(textAt(kCash + "Double Amount"), std::to_string(2 * kCashOfDay[1]));
    EXPECT_FALSE(shown(kPanel + "/Bus Popup"));
    EXPECT_EQ(cal().availableReward, 0);
    EXPECT_TRUE(claimableTiles().empty());
    EXPECT_EQ(caption(1), "CLAIMED");
    EXPECT_TRUE(shown(tile(1) + "/Check"));
    // Vehicle 1 is owned from the start, so the other nine must still read 0 after a prize of cash
    // alone.
    for (int v = 1; v <= 10; ++v) EXPECT_EQ(prefs::getInt(keys::vehicleOwned(v)), v == 1 ? 1 : 0) << v;

    // Closing the popup closes the calendar (the scene keeps it open only while a prize is due).
    ASSERT_FALSE(cal().keepOpen);
    at(kCash + "OK")->getComponent<Button>()->click();
    EXPECT_FALSE(shown(kPanel + "/Reward Popup"));
    EXPECT_FALSE(shown(kPanel));
}

TEST_F(DailyRewardsTest, TheWaitSinceTheLastClaimDecidesTheDay) {
    // Under 24 h nothing is due, between 24 and 48 h the day after lastDay is, and from 48 h on
    // the series starts again. So day 6 claimed 47.9 h ago opens day 7, but day 2 claimed 48 h ago
    // opens day 1. After day 7 comes day 1 for a short wait and a long one alike.
    struct Case {
        int lastDay;
        double hoursAgo;
        int due; // 0: nothing
    } cases[] = {
        {3, 30, 4}, {1, 24.01, 2}, {6, 47.9, 7}, {2, 23.9, 0}, {4, 0.5, 0}, {5, 50, 1},
        {2, 48, 1}, {7, 25, 1},    {7, 200, 1},  {3, -30, 0}, // a claim in the clock's future is no new day
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("last day " + std::to_string(c.lastDay) + ", " + std::to_string(c.hoursAgo) + " h ago");
        // Each case claims prizes and writes log lines, so it needs a store, a world and a log of
        // its own.
        freshInstall();
        prefs::setInt(keys::TotalEarning, 1000);
        storeClaim(c.lastDay, c.hoursAgo);
        openHub();
        EXPECT_EQ(cal().availableReward, c.due);
        EXPECT_EQ(shown(kPanel), c.due > 0);
        EXPECT_EQ(claimableTiles(), c.due ? std::vector<int>{c.due} : std::vector<int>{});
        // Opened by hand when nothing is due: the panel's tiles are first shown now.
        if (!c.due) at("Main Menu/Bottom Left/Links/Daily Prizes")->getComponent<Button>()->click();
        for (int d = 1; d <= 7; ++d) {
            // With day 1 due the old series no longer counts, so no tile says CLAIMED. Last day 3
            // with day 4 due gives three CLAIMED, one GET IT NOW and three SOON; last day 5 after
            // 50 h gives GET IT NOW on day 1 and SOON on the other six.
            const bool claimedBefore = c.due != 1 && d <= c.lastDay;
            const char* want = d == c.due ? "GET IT NOW" : claimedBefore ? "CLAIMED" : "SOON";
            // The left side is a std::string, so the text is compared and not the address of the
            // literal.
            EXPECT_EQ(caption(d), want) << "day " << d;
        }
        if (!c.due) {
            // Called directly, past the tiles that cannot be clicked, to show that the calendar
            // itself refuses the claim.
            cal().ClaimPrize();
            EXPECT_TRUE(wasLogged(kTwice));
            EXPECT_EQ(prefs::getInt(keys::TotalEarning), 1000);
            continue;
        }
        getButton(c.due).click();
        EXPECT_EQ(prefs::getInt(keys::TotalEarning), 1000 + kCashOfDay[c.due]);
        EXPECT_EQ(prefs::getInt("LastReward"), c.due);
        // Starts at 2 because vehicle 1 is owned anyway. On day 1 the table holds 0, which matches
        // no v, so all nine must be unowned.
        for (int v = 2; v <= 10; ++v)
            EXPECT_EQ(prefs::getInt(keys::vehicleOwned(v)), v == kBusOfDay[c.due] ? 1 : 0) << "Vehicle" << v;
        // Day 1 is the one prize without a bus and shows the cash popup; the checks after this
        // block are for the bus popup.
        if (c.due == 1) {
            EXPECT_TRUE(shown(kPanel + "/Reward Popup"));
            continue;
        }
        EXPECT_FALSE(shown(kPanel + "/Reward Popup"));
        EXPECT_TRUE(shown(kPanel + "/Bus Popup"));
        EXPECT_EQ(textAt(kBus + "Day"), "DAY " + std::to_string(c.due));
        EXPECT_EQ(textAt(kBus + "Caption"), std::to_string(kCashOfDay[c.due]) + " + CAR " +
                                                std::to_string(kBusOfDay[c.due]) + " UNLOCKED");
        for (int d = 1; d <= 7; ++d) {
            // The pictures lie under their parent in day order, so day d is child d - 1. For day 4
            // that is child 3, whose label must read BUS 6.
            std::string picture = kBus + "Pictures/" + at(kBus + "Pictures")->transform.child(d - 1)->object().name;
            EXPECT_EQ(shown(picture), d == c.due) << "picture of day " << d;
            if (d == c.due) {
                EXPECT_EQ(textAt(picture + "/Label"), "BUS " + std::to_string(kBusOfDay[c.due]))
                    << "the picture shows the bus the caption names";
            }
        }
        // Reads the object's own flag, since the popup around it is hidden already and would make
        // it invisible whatever the flag says.
        EXPECT_FALSE(at(kCash + "Amount")->activeSelf()) << "the cash amount is hidden for a bus prize";
    }
}

// The device clock set back after a claim, by an hour, a day or a year: no prize opens
// until the clock has passed the claim again and a day more, and the wait is logged once.
TEST_F(DailyRewardsTest, ClockSetBackOpensNoDayUntilItPassesTheClaimAgain) {
    for (int64_t back : {int64_t(1), int64_t(24), int64_t(24 * 365)}) {
        SCOPED_TRACE(std::to_string(back) + " h back");
        freshInstall();
        const DateTime claimed = makeTime(2026, 12, 23, 9, 30, 0, 60);
        clockNow = claimed;
        openHub();
        getButton(1).click();
        EXPECT_EQ(prefs::getInt(keys::TotalEarning), kCashOfDay[1]);

        // The store still holds the claim, which now lies in the clock's future.
        clockNow = claimed - DateTimeSpan::fromHours(back);
        openHub();
        // Several frames, so that a message written once per frame would show up more than once in
        // the count below.
        frame(3);
        EXPECT_EQ(cal().availableReward, 0);
        EXPECT_FALSE(shown(kPanel));
        EXPECT_EQ(logged.startingWith("daily prizes: the last claim").size(), 1u) << "logged once";
        cal().ClaimPrize();
        EXPECT_EQ(prefs::getInt(keys::TotalEarning), kCashOfDay[1]) << "nothing paid again";

        // Measured from the claim and not from the moment the clock was set back: 23 h after it is
        // too early, 25 h after it opens day 2. The visits in between must therefore leave the
        // stored claim time alone.
        clockNow = claimed + DateTimeSpan::fromHours(23);
        openHub();
        EXPECT_EQ(cal().availableReward, 0) << "the claim is less than a day old on this clock";
        clockNow = claimed + DateTimeSpan::fromHours(25);
        openHub();
        EXPECT_EQ(cal().availableReward, 2);
    }
}

// A claim needs a known time: a calendar whose time was never obtained pays nothing.
TEST_F(DailyRewardsTest, NoClaimWithoutAKnownTime) {
    openHub();
    ASSERT_EQ(cal().availableReward, 1);
    // Cleared only after day 1 has become due, so the unknown time is the one thing that can stop
    // the claim.
    cal().isInitialized = false;
    cal().ClaimPrize();
    EXPECT_EQ(prefs::getInt(keys::TotalEarning), 0);
    EXPECT_FALSE(prefs::hasKey("LastReward"));
    EXPECT_TRUE(wasLogged("daily prizes: the time is not known; no prize can be claimed"));
}

TEST_F(DailyRewardsTest, DebugOffsetWalksTheWeekAndTheGarageShowsTheBusOwned) {
    openHub();
    // Kept for the steps up to the second open(); after that the test asks face() again.
    DailyRewardsInterface& panel = face();
    getButton(1).click();
    // Moves the calendar's offset by 24 h while clockNow stands still. The next day opens at
    // exactly 24 h, so the limit itself counts as waited.
    panel.OnAdvanceDay();
    getButton(2).click();
    panel.OnAdvanceDay();
    getButton(3).click();
    // Two days forward make 48 h, stored along with the day-3 claim.
    EXPECT_EQ(prefs::getInt("DebugTime"), 48);

    // 23 hours after the day-3 claim nothing is due; 30 hours after it, day 4 is.
    for (int h = 0; h < 23; ++h) panel.OnAdvanceHour();
    // The offset is now 48 + 23 = 71 h; the seven further hours below bring it to 78, which is 30
    // h after the claim.
    EXPECT_EQ(cal().availableReward, 0);
    for (int h = 23; h < 30; ++h) panel.OnAdvanceHour();
    EXPECT_EQ(cal().availableReward, 4);
    EXPECT_EQ(prefs::getInt(keys::vehicleOwned(6)), 0);
    getButton(4).click();
    EXPECT_EQ(prefs::getInt(keys::vehicleOwned(6)), 1);
    EXPECT_EQ(textAt(kBus + "Day"), "DAY 4");
    EXPECT_EQ(prefs::getInt("DebugTime"), 78);

    // The garage: bus 6 (line-up position 5) is owned, bus 4 (not given) is not.
    CarChange& garage = *world->findObjectOfType<CarChange>();
    while (garage.activeObjectIdx < 3) garage.RightFun();
    // Positions count from 0, so position 3 is bus 4 and position 5 is bus 6.
    EXPECT_TRUE(garage.isLocked);
    while (garage.activeObjectIdx < 5) garage.RightFun();
    EXPECT_FALSE(garage.isLocked);
    EXPECT_TRUE(shown("Garage/Right Column/Continue"));
    EXPECT_FALSE(shown("Garage/Right Column/Buy"));

    // The offset is kept with the claim: the next visit sees the claim as just made.
    open(scenes::VehicleSelection);
    frame();
    // The claim was stored at the device time plus 78 h. Had the offset not been read back, that
    // claim would lie 78 h in the future.
    EXPECT_EQ(cal().debugTime.ticks, DateTimeSpan::fromHours(78).ticks);
    EXPECT_EQ(cal().availableReward, 0);
    EXPECT_FALSE(shown(kPanel));
    // The debug reset forgets the series.
    face().OnResetDebug();
    EXPECT_FALSE(prefs::hasKey("LastReward"));
    EXPECT_FALSE(prefs::hasKey("LastRewardTime"));
    EXPECT_FALSE(prefs::hasKey("DebugTime"));
    EXPECT_EQ(prefs::getInt("DayCounter"), 0);
    // With the stored claim gone, working out the prize again must give day 1.
    face().UpdateUI();
    EXPECT_EQ(cal().availableReward, 1);
}

TEST_F(DailyRewardsTest, DebugPanelShowsOnlyInDebugAndItsButtonsMoveTheClock) {
    openHub();
    EXPECT_FALSE(shown(kPanel + "/Debug"));
    open(scenes::VehicleSelection);
    face().isDebug = true; // before the panel's first frame
    frame();
    ASSERT_TRUE(shown(kPanel + "/Debug"));
    getButton(1).click();
    // The buttons are named after their captions, so a press is a lookup by that text.
    auto press = [&](const char* name) { at(kPanel + "/Debug/" + name)->getComponent<Button>()->click(); };
    press("+1 DAY");
    EXPECT_EQ(cal().debugTime.ticks, DateTimeSpan::fromHours(24).ticks);
    // No frame runs between the press and this check, so the click itself must bring the tiles up
    // to date.
    EXPECT_EQ(claimableTiles(), std::vector<int>{2});
    press("+1 HOUR");
    EXPECT_EQ(cal().debugTime.ticks, DateTimeSpan::fromHours(25).ticks);
    press("RESET");
    EXPECT_EQ(cal().debugTime.ticks, 0);
    EXPECT_FALSE(prefs::hasKey("LastRewardTime"));
    press("RELOAD");
    // The button only asks for the load; with no frame run since, it is still pending.
    EXPECT_TRUE(world->scenes().loadPending());
}

TEST_F(DailyRewardsTest, AfterTheSeventhDayComesDayOne) {
    openHub();
    for (int d = 1; d <= 7; ++d) {
        ASSERT_EQ(cal().availableReward, d);
        getButton(d).click();
        // 25 h is past the 24 h wait and short of the 48 h limit, so each round opens exactly the
        // next day.
        clockNow = clockNow + DateTimeSpan::fromHours(25);
        // The time is read first, because UpdateUI() works out the due day and the tiles from it.
        cal().RefreshTime();
        face().UpdateUI();
    }
    EXPECT_EQ(cal().availableReward, 1);
    EXPECT_EQ(claimableTiles(), std::vector<int>{1});
    for (int d = 2; d <= 7; ++d) {
        EXPECT_NE(caption(d), "CLAIMED") << "a new series: day " << d << " is open again";
        EXPECT_FALSE(shown(tile(d) + "/Check")) << d;
        EXPECT_TRUE(shown(tile(d) + "/Time")) << d;
    }
    // Starting a new series takes back none of the buses won in the last one.
    for (int v : {3, 5, 6, 7, 8, 10}) EXPECT_EQ(prefs::getInt(keys::vehicleOwned(v)), 1) << v;
    EXPECT_EQ(prefs::getInt(keys::TotalEarning), 100 + 150 + 200 + 250 + 300 + 400 + 500);
}

TEST_F(DailyRewardsTest, SecondClaimOnTheSameDayChangesNothing) {
    openHub();
    getButton(1).click();
    const int wallet = prefs::getInt(keys::TotalEarning);
    const std::string when = prefs::getString("LastRewardTime");
    clockNow = clockNow + DateTimeSpan::fromHours(23);
    frame();
    // Counting starts after the first claim, so writes holds only what the refused one does.
    countWritesTo(keys::TotalEarning);
    logged.clear();
    cal().ClaimPrize();
    EXPECT_TRUE(wasLogged(kTwice));
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(prefs::getInt(keys::TotalEarning), wallet);
    // A refused claim that moved this time would put off the next prize.
    EXPECT_EQ(prefs::getString("LastRewardTime"), when);
    EXPECT_EQ(prefs::getInt("LastReward"), 1);
    // Bus 3 belongs to day 2, which 23 h do not open.
    EXPECT_EQ(prefs::getInt(keys::vehicleOwned(3)), 0);
}

TEST_F(DailyRewardsTest, StatusLineCountsDownToTheNextPrize) {
    // 5 h 12 min 40.5 s to wait when the hub opens; one frame of 1/60 s goes by on it.
    storeClaim(2, 24.0 - (5 * 3600 + 12 * 60 + 40.5) / 3600.0);
    openHub();
    EXPECT_FALSE(shown(kPanel));
    // The half second keeps the reading away from a whole one: 40.5 less a frame is about 40.48,
    // shown as 40, and 60 frames later 39.48, shown as 39.
    EXPECT_EQ(status(), "Come back in 05:12:40 for your next reward");
    EXPECT_EQ(face().formattedTs, "05:12:40");
    frame(60); // one more second of unscaled time
    EXPECT_EQ(status(), "Come back in 05:12:39 for your next reward");
    // Tiles: the two claimed ones say so, the next comes when the wait is up, the rest a day apart.
    EXPECT_EQ(caption(1), "CLAIMED");
    EXPECT_EQ(countdown(3).substr(0, 5), "05:12");
    // Each later tile adds 24 h to the wait for day 3: 5 + 24 = 29 for day 4 and 5 + 4 * 24 = 101
    // for day 7. Hours are not folded into days, so day 7 needs six characters to reach the
    // minutes.
    EXPECT_EQ(countdown(4).substr(0, 5), "29:12");
    EXPECT_EQ(countdown(7).substr(0, 6), "101:12");

    // Once the wait is up the prize is offered without reopening the hub.
    Time::setTimeScale(0.001f); // the calendar runs on unscaled time
    // 2.5 s of real time is only 0.0025 s of game time at this scale, so the wait shrinks only if
    // it runs on unscaled time.
    for (int i = 0; i < 10; ++i) world->frame(0.25f);
    const double left = cal().GetTimeDifference().totalSeconds();
    // One long frame covers the hours that are left. The extra 0.1 s outweighs the rounding of
    // some 18757 s to float, which is about 0.002 s.
    world->frame(float(left) + 0.1f);
    frame();
    EXPECT_EQ(cal().availableReward, 3);
    EXPECT_EQ(status(), "You can claim your reward!");
    EXPECT_EQ(claimableTiles(), std::vector<int>{3});
}

TEST_F(DailyRewardsTest, TileCountdownsAfterAClaim) {
    openHub();
    getButton(1).click();
    EXPECT_EQ(countdown(1), "CLAIMED");
    // Right after the claim of day 1, day d waits (d - 1) * 24 h, which makes 144 h for day 7.
    EXPECT_EQ(countdown(2), "24:00:00");
    EXPECT_EQ(countdown(3), "48:00:00");
    EXPECT_EQ(countdown(7), "144:00:00");
    frame(120); // two seconds of physics ticks
    EXPECT_EQ(countdown(2), "23:59:58");
    EXPECT_EQ(countdown(7), "143:59:58");
    // A negative wait is shown as zero.
    EXPECT_EQ(DailyRewardsInterface::SetTimeSpan(-3), "00:00:00");
    // 259261.4 s are 72 h, 1 min and 1 s: the days go into the hours and the fraction is dropped.
    EXPECT_EQ(DailyRewardsInterface::SetTimeSpan(3 * 86400 + 61.4f), "72:01:01");
}

TEST_F(DailyRewardsTest, ResumingReadsTheDeviceClockAgain) {
    storeClaim(1, 10);
    openHub();
    EXPECT_EQ(cal().availableReward, 0);
    Application::notifyPause(true);
    // The clock moves while the game is paused. 10 h plus 15 h make 25, enough for day 2.
    clockNow = clockNow + DateTimeSpan::fromHours(15);
    Application::notifyPause(false);
    // Checked before any frame, so the resume notice itself must read the clock; the status line
    // and tiles get a frame first.
    EXPECT_EQ(cal().availableReward, 2);
    EXPECT_EQ(cal().now, clockNow);
    frame();
    EXPECT_EQ(status(), "You can claim your reward!");
    EXPECT_EQ(claimableTiles(), std::vector<int>{2});
}

TEST_F(DailyRewardsTest, StoredValuesThatDoNotReadStartTheSeriesAgain) {
    // Each text fails in its own way, among them an offset no zone has and a day February lacks.
    // The last is well formed, but at 14 h behind UTC its moment falls in the year 10000.
    const char* times[] = {"yesterday", "", "2026-12-23T09:30:00.0000000+99:00", "2026-02-30T00:00:00Z",
                           "9999-12-31T23:59:59.9999999-14:00"};
    for (const char* t : times) {
        SCOPED_TRACE(t);
        freshInstall();
        // The day alone is good and would lead to day 5, so getting day 1 shows that a bad time
        // discards it too.
        prefs::setInt("LastReward", 4);
        prefs::setString("LastRewardTime", t);
        openHub();
        EXPECT_EQ(cal().availableReward, 1);
        EXPECT_TRUE(shown(kPanel));
    }
    // A claimed day beyond the week, a day after it.
    freshInstall();
    // A wait of 30 h would lead to day 13, which does not exist, so the series starts again and
    // the claim below overwrites the 12.
    storeClaim(12, 30);
    openHub();
    EXPECT_EQ(cal().availableReward, 1);
    getButton(1).click();
    EXPECT_EQ(prefs::getInt("LastReward"), 1);
}

TEST_F(DailyRewardsTest, KeysCarryTheCalendarsSuffix) {
    openHub();
    // Changed after the scene has opened, so the claim must build its keys when it writes them.
    cal().instanceId = 2;
    EXPECT_EQ(cal().key("LastReward"), "LastReward_2");
    cal().availableReward = 1;
    cal().ClaimPrize();
    EXPECT_EQ(prefs::getInt("LastReward_2"), 1);
    EXPECT_TRUE(prefs::hasKey("LastRewardTime_2"));
    EXPECT_TRUE(prefs::hasKey("DebugTime_2"));
    EXPECT_FALSE(prefs::hasKey("LastReward"));
}

} // namespace
} // namespace bl::test
