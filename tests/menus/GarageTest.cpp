// The garage of the real "Vehicle Selection" scene: the bus on show, its stats,
// browsing, buying with enough and too little cash, continuing, the video offer,
// and owned buses kept across a restart of the game.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "menus/CarChange.h"
#include "platform/audio/Audio.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "results/MenuSceneFixture.h"
#include "support/Process.h"

namespace bl::test {
namespace {

// Drives the garage of the real scene through its public handlers and reads the result back from
// three places: the objects shown, the stored preferences and the component's own fields. A test
// sets the preferences first, opens the scene, browses with the arrow handlers and then buys,
// continues or asks for a video. Preferences must be written before opening when the garage is to
// start from them. Indexes into the line-up count from 0, while model names and stored bus numbers
// count from 1.
const std::string kUi = "Garage/";
const char* kStatRows[5] = {"Speed", "Handling", "Acceleration", "Grip", "Suspension"}; // order of shownStats()

// "F2": digits, a point, exactly two digits.
bool twoDecimals(const std::string& s) {
    // "12.34" has its point at 2 and a size of 5, which is 2 + 3. ".50" fails for want of a
    // leading digit, and a sign or a second point fails the digit check below.
    size_t dot = s.find('.');
    if (dot == std::string::npos || dot == 0 || s.size() != dot + 3) return false;
    for (size_t i = 0; i < s.size(); ++i)
        if (i != dot && !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

class GarageTest : public MenuSceneFixture {
protected:
    void openGarage() {
        open(scenes::VehicleSelection);
        frame();
    }
    // Looked up on each call, so it follows a scene that was opened again; the scene must hold a
    // CarChange, as the result is dereferenced unchecked.
    CarChange& garage() { return *world->findObjectOfType<CarChange>(); }
    // Lists every visible model by its number from 1, so comparing with a list of one proves that
    // the other nine are hidden too.
    std::vector<int> modelsShown() {
        std::vector<int> out;
        for (int n = 1; n <= 10; ++n)
            if (shown("Garage/Showroom/BusModel" + std::to_string(n))) out.push_back(n);
        return out;
    }
    bool arrow(const char* name) {
        return at(kUi + "Right Column/Browse/" + name)->getComponent<Button>()->interactable;
    }
    std::string number(const char* stat) { return textAt(kUi + "Stats/Stat " + stat + "/Value"); }
    float bar(const char* stat) { return at(kUi + "Stats/Stat " + stat + "/Bar/Fill")->getComponent<Image>()->fillAmount; }
    // The owned look: continue, no buy button, no lock.
    void expectOwnedLook(bool owned) {
        // The three objects and the isLocked field have to agree; a half-updated column fails
        // here.
        EXPECT_EQ(shown(kUi + "Right Column/Continue"), owned);
        EXPECT_EQ(shown(kUi + "Right Column/Buy"), !owned);
        EXPECT_EQ(shown(kUi + "Right Column/Lock"), !owned);
        EXPECT_EQ(garage().isLocked, !owned);
        const int idx = garage().activeObjectIdx;
        EXPECT_EQ(textAt(kUi + "Right Column/Price/Amount"),
                  owned ? "OWNED" : std::to_string(garage().vehiclesPrices[size_t(idx)]))
            << "bus " << idx + 1;
    }
    // Steps through the same handlers as the arrows, so each bus on the way is really selected.
    // The index must lie in the line-up: the handlers stop at the ends, and a target of 10 would
    // loop for good.
    void browseTo(int index) {
        while (garage().activeObjectIdx < index) garage().RightFun();
        while (garage().activeObjectIdx > index) garage().LeftFun();
    }
};

TEST_F(GarageTest, FreshInstallShowsTheFirstBusOwnedAndContinuesWithIt) {
    // Time scale and volume start at values the garage must not leave, so the checks for 1 below
    // show that opening the scene resets them.
    Time::setTimeScale(0.001f);
    Audio::setVolume(0);
    openGarage();
    EXPECT_EQ(prefs::getInt(keys::vehicleOwned(1)), 1);
    EXPECT_EQ(modelsShown(), std::vector<int>{1});
    expectOwnedLook(true);
    EXPECT_FALSE(arrow("Left Arrow"));
    EXPECT_TRUE(arrow("Right Arrow"));
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(Audio::volume(), 1.0f);
    EXPECT_EQ(Application::sleepTimeout(), Application::SleepTimeout::NeverSleep);
    EXPECT_TRUE(tween::isTweening(*at(kUi + "Right Column/Continue"))) << "the continue button pulses";

    garage().NextBtnFun();
    // The stored number is the index plus one, here 0 + 1.
    EXPECT_EQ(prefs::getInt(keys::Vehicle), 1);
    // The loading dialog is up as soon as the handler returns; the scene itself changes during the
    // next frame.
    EXPECT_TRUE(shown("Garage Dialogs/Loading"));
    EXPECT_EQ(eventNames().back(), "Play_Button");
    frame();
    EXPECT_EQ(scene(), scenes::LevelSelection);
}

TEST_F(GarageTest, StoredBusIsShownWithItsStatsCountingUpFromZero) {
    prefs::setInt(keys::Vehicle, 4);
    prefs::setInt(keys::vehicleOwned(4), 1);
    openGarage();
    CarChange& g = garage();
    EXPECT_EQ(g.activeObjectIdx, 3);
    EXPECT_EQ(modelsShown(), std::vector<int>{4});
    // In the order of shownStats(), which puts handling before acceleration; the loops below pair
    // the two arrays by position.
    const float targets[5] = {g.speedValue[3], g.handlingValue[3], g.acceValue[3], g.gripValue[3],
                              g.suspensionValue[3]};
    std::array<float, 5> last = g.shownStats();
    // After the opening frame each figure is still under a fifth of its target: for a target of
    // 50, below 10.
    for (int i = 0; i < 5; ++i) EXPECT_LT(last[size_t(i)], targets[i] * 0.2f) << kStatRows[i];
    for (int f = 0; f < 600; ++f) {
        frame();
        for (int i = 0; i < 5; ++i) {
            float v = g.shownStats()[size_t(i)];
            // Equal is allowed, since a figure that has arrived stays where it is for the
            // remaining frames.
            EXPECT_GE(v, last[size_t(i)]) << kStatRows[i];
            EXPECT_LE(v, targets[i]) << kStatRows[i] << " never overshoots";
            last[size_t(i)] = v;
            EXPECT_TRUE(twoDecimals(number(kStatRows[i]))) << number(kStatRows[i]);
        }
    }
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(last[size_t(i)], targets[i], 0.01f) << kStatRows[i];
    EXPECT_FLOAT_EQ(bar("Speed"), g.spedFill[3]);
    EXPECT_FLOAT_EQ(bar("Acceleration"), g.accFill[3]);
    EXPECT_FLOAT_EQ(bar("Grip"), g.gripFill[3]);
    EXPECT_FLOAT_EQ(bar("Handling"), g.handlingFill[3]);
    EXPECT_FLOAT_EQ(bar("Suspension"), g.suspensionFill[3]);
    EXPECT_EQ(textAt(kUi + "Right Column/Price/Amount"), "OWNED");
}

TEST_F(GarageTest, ArrowsStopAtBothEndsOfTheLineUp) {
    openGarage();
    CarChange& g = garage();
    // After press i the index is i and bus i + 1 is on show; the right arrow goes dead at i = 9,
    // the tenth bus.
    for (int i = 1; i < 10; ++i) {
        g.RightFun();
        EXPECT_EQ(modelsShown(), std::vector<int>{i + 1});
        EXPECT_TRUE(arrow("Left Arrow"));
        EXPECT_EQ(arrow("Right Arrow"), i < 9);
    }
    // One press too many, made on the handler because the arrow is already disabled: the index
    // must not run past the list.
    g.RightFun();
    EXPECT_EQ(g.activeObjectIdx, 9);
    EXPECT_EQ(modelsShown(), std::vector<int>{10});
    browseTo(0);
    g.LeftFun();
    EXPECT_EQ(g.activeObjectIdx, 0);
    EXPECT_FALSE(arrow("Left Arrow"));
    EXPECT_TRUE(arrow("Right Arrow"));
}

TEST_F(GarageTest, BrowsingAwayAndBackCountsTheSameStatsFromZeroAgain) {
    openGarage();
    CarChange& g = garage();
    frame(10);
    g.RightFun();
    frame(400);
    g.LeftFun();
    // Read before any frame has run, so the handler itself must have put the texts back to zero.
    for (const char* s : kStatRows) EXPECT_EQ(number(s), "0.00") << s;
    frame(600);
    // Positions 0 and 2 of shownStats() are speed and acceleration.
    EXPECT_NEAR(g.shownStats()[0], g.speedValue[0], 0.01f);
    EXPECT_NEAR(g.shownStats()[2], g.acceValue[0], 0.01f);
    frame(60); // the bars' tweens take a second
    EXPECT_FLOAT_EQ(bar("Speed"), g.spedFill[0]);
}

struct Purchase {
    int index;
    // Added to the price to get the wallet: for a bus at 500, 0 gives 500 and -1 gives 499.
    int walletMinusPrice; // 0: exactly the price, -1: one short
};

class GarageBuying : public GarageTest, public ::testing::WithParamInterface<Purchase> {};

TEST_P(GarageBuying, ABusIsBoughtWithEnoughCashAndRefusedWithTooLittle) {
    const Purchase p = GetParam();
    openGarage();
    CarChange& g = garage();
    browseTo(p.index);
    expectOwnedLook(false);
    // Indexes 3 and 7 are buses four and eight, the ones with a video offer.
    EXPECT_EQ(shown(kUi + "Right Column/Watch To Unlock"), p.index == 3 || p.index == 7);
    const int price = g.vehiclesPrices[size_t(p.index)];
    ASSERT_GT(price, 0);
    const int wallet = price + p.walletMinusPrice;
    // Written while the garage is already open, so the purchase must go by the wallet as it stands
    // then, not as it was when the scene loaded.
    prefs::setInt(keys::TotalEarning, wallet);

    // Continuing with a locked bus asks for the ad and reports, but stays.
    g.NextBtnFun();
    EXPECT_EQ(eventNames().back(), "Play_Button");
    frame();
    EXPECT_EQ(scene(), scenes::VehicleSelection);

    g.UnlockBus();
    const bool bought = p.walletMinusPrice >= 0;
    // A purchase leaves 0 only because the cases here hold the exact price; a case with cash to
    // spare would need the difference here.
    EXPECT_EQ(prefs::getInt(keys::TotalEarning), bought ? 0 : wallet);
    EXPECT_EQ(prefs::getInt(keys::vehicleOwned(p.index + 1)), bought ? 1 : 0);
    EXPECT_EQ(shown("Garage Dialogs/Insufficient Cash"), !bought);
    expectOwnedLook(bought);
    // A refusal ends with the dialog closed again; the bus stays locked, so there is no continuing
    // with it.
    if (!bought) {
        g.OnInsufCash();
        EXPECT_FALSE(shown("Garage Dialogs/Insufficient Cash"));
        return;
    }
    g.NextBtnFun();
    frame();
    EXPECT_EQ(scene(), scenes::LevelSelection);
    EXPECT_EQ(prefs::getInt(keys::Vehicle), p.index + 1);
}

// The second and the last bus each get both outcomes; index 3 adds a bus that also has the video
// offer.
INSTANTIATE_TEST_SUITE_P(Garage, GarageBuying,
                         ::testing::Values(Purchase{1, 0}, Purchase{1, -1}, Purchase{9, 0}, Purchase{9, -1},
                                           Purchase{3, -1}));

TEST_F(GarageTest, BuyingAnOwnedBusTakesNothing) {
    prefs::setInt(keys::vehicleOwned(3), 1);
    prefs::setInt(keys::TotalEarning, 100000);
    openGarage();
    browseTo(2);
    expectOwnedLook(true);
    // The buy button is hidden for an owned bus, so the handler is called directly to show that it
    // refuses by itself.
    garage().UnlockBus();
    EXPECT_EQ(prefs::getInt(keys::TotalEarning), 100000);
    EXPECT_FALSE(shown("Garage Dialogs/Insufficient Cash"));
    expectOwnedLook(true);
}

// A store that names a bus the player does not own (edited by hand, or written by
// an older build) must not let it be driven.
TEST_F(GarageTest, StoredButUnownedBusOpensLocked) {
    prefs::setInt(keys::Vehicle, 6);
    openGarage();
    EXPECT_EQ(modelsShown(), std::vector<int>{6});
    // The stored bus may be looked at, but with its price and lock, and continuing stays in this
    // scene.
    expectOwnedLook(false);
    garage().NextBtnFun();
    frame();
    EXPECT_EQ(scene(), scenes::VehicleSelection);
}

TEST_F(GarageTest, StoredNumberOutsideTheLineUpShowsTheFirstBus) {
    prefs::setInt(keys::Vehicle, 12);
    openGarage();
    // Number 12 would be index 11 in a list of ten; the garage falls back to index 0, which a
    // fresh store already owns.
    EXPECT_EQ(garage().activeObjectIdx, 0);
    EXPECT_EQ(modelsShown(), std::vector<int>{1});
    expectOwnedLook(true);
}

struct Offer {
    int index;
    bool online;
    const char* toast; // shown, or nullptr
};

class GarageWatchToUnlock : public GarageTest, public ::testing::WithParamInterface<Offer> {};

// Buses four and eight are offered for a video. Where no network has one (a desktop has
// none), the player is told and no reward is left pending for some later video.
TEST_P(GarageWatchToUnlock, AsksForAVideoOnlineForBusesFourAndEight) {
    const Offer o = GetParam();
    openGarage();
    browseTo(o.index);
    Application::setInternetReachable(o.online);
    garage().OnWatchToUnlockBus();
    // Both request flags must read 0 after the press, whether the request failed or was never
    // made.
    for (const char* key : {keys::FreeCash, keys::UnlockVehicle})
        EXPECT_EQ(prefs::getInt(key), 0) << key;
    EXPECT_EQ(prefs::getInt(keys::vehicleOwned(o.index + 1)), 0);
    if (o.toast) {
        // Stops the test when there is no toast, as the next line dereferences it.
        ASSERT_TRUE(Toast::current());
        EXPECT_EQ(Toast::current()->text, o.toast);
    } else {
        EXPECT_FALSE(Toast::current()) << "nothing is shown";
    }
}

// Offline, and for a bus without an offer (index 5), the press is silent; only an online request
// for bus four or eight brings the message.
INSTANTIATE_TEST_SUITE_P(Garage, GarageWatchToUnlock,
                         ::testing::Values(Offer{3, true, "No video available right now"},
                                           Offer{7, true, "No video available right now"},
                                           Offer{3, false, nullptr}, Offer{5, true, nullptr}));

// The store outlives the process: a bus bought in one run is owned in the next.
TEST_F(GarageTest, BoughtBusIsStillOwnedAfterARestart) {
    const std::string file = makeTempDir("garage") + "/prefs.sqlite";
    auto disk = PrefsStore::open(file);
    ASSERT_TRUE(disk);
    // Only a raw pointer is installed; disk keeps ownership, so the pointer has to be taken out
    // before disk is reset.
    prefs::install(disk.get());
    prefs::setInt(keys::TotalEarning, 50000);
    openGarage();
    browseTo(2);
    garage().UnlockBus();
    ASSERT_EQ(prefs::getInt(keys::vehicleOwned(3)), 1);

    // The order matters: first the world that uses the preferences, then the installed pointer,
    // then the store itself. Resetting disk earlier would leave the pointer dangling.
    world.reset();
    prefs::install(nullptr);
    disk.reset();

    auto again = PrefsStore::open(file);
    ASSERT_TRUE(again);
    prefs::install(again.get());
    // A new world knows no assets directory, so it is set again before a scene can be opened.
    world = std::make_unique<World>();
    ASSERT_TRUE(world->scenes().setAssetsDir(BAYLINE_SOURCE_DATA_DIR));
    openGarage();
    browseTo(2);
    expectOwnedLook(true);
    // The payment must have reached the file along with the bus, or the player would get the cash
    // back by restarting.
    EXPECT_EQ(prefs::getInt(keys::TotalEarning), 50000 - garage().vehiclesPrices[2]);
    world.reset();
    // The second store is a local and dies with this function, before the fixture's own teardown
    // runs, so it must not stay installed.
    prefs::install(nullptr);
}

} // namespace
} // namespace bl::test
