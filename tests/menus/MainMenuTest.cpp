// The main menus: the hub's panels in the real "Vehicle Selection" (privacy consent
// kept across a restart, wallet texts, the daily double with and without internet,
// the links), the title menu's back key on a small scene of its own, the small
// title menu's mute and exit, and which addresses a link may open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "menus/MainManager.h"
#include "menus/MainMenuManager.h"
#include "menus/MainMenuScript.h"
#include "platform/audio/Audio.h"
#include "platform/services/OpenUrl.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "results/MenuSceneFixture.h"

namespace bl::test {
namespace {

using nlohmann::json;

// Drives the hub, the title menu and the small title menu by pressing buttons, calling handlers
// and feeding the back key, then checks what is shown, stored, opened or asked for. This base puts
// link opening, the quit request and the store identifier into a known state around each test,
// because none of them belongs to the world and they would carry over into the next test. The hub
// runs in its real scene, while the title menus run in small scenes registered by their fixtures
// before a test opens them. The link tests at the end use no world and call the address check and
// the opener directly.
class MenuTestBase : public MenuSceneFixture {
protected:
    void SetUp() override {
        MenuSceneFixture::SetUp();
        OpenUrl::clearLastOpened();
        // With launching off, a pressed link is still recorded as last opened, which is what the
        // tests read, but no browser starts.
        OpenUrl::setLaunching(false);
        Application::clearQuit();
    }
    void TearDown() override {
        OpenUrl::setLaunching(false);
        OpenUrl::setOpenerProgram("xdg-open");
        OpenUrl::clearLastOpened();
        Application::clearQuit();
        // Tests overwrite the identifier to get a predictable store page; this puts the earlier
        // one back.
        Application::setStoreIdentifier(storeId_);
        MenuSceneFixture::TearDown();
    }
    // One press of the back key, fed the way the runner feeds the keyboard.
    void pressBack() {
        // The first beginFrame makes the press visible to the frame that follows. The release and
        // the second beginFrame end it, so the next call counts as a new press and later frames
        // see none.
        Input::pressKey(Input::kBackKey);
        Input::beginFrame();
        frame();
        Input::releaseKey(Input::kBackKey);
        Input::beginFrame();
    }

private:
    // Set when the fixture is constructed, before SetUp and the test body, so it holds the
    // identifier from before any change.
    std::string storeId_ = Application::storeIdentifier();
};

// ------------------------------------------------------------------ the hub

const std::string kHub = "Main Menu/";
const std::string kPrivacy = kHub + "Privacy Panel";
const std::string kTick = kPrivacy + "/Box/Consent/Check Box/Tick";
const std::string kAccept = kPrivacy + "/Box/Accept";

class HubMenuTest : public MenuTestBase {
protected:
    void openHub() {
        open(scenes::VehicleSelection);
        frame();
    }
    MainMenuManager& hub() { return *world->findObjectOfType<MainMenuManager>(); }
    // Goes through the button itself, so the scene's wiring to the handler is tested too. A failed
    // assert leaves only this helper, not the calling test, and the test runs on with the failure
    // recorded.
    void press(const std::string& path) {
        SceneObject* o = at(path);
        ASSERT_NE(o, nullptr) << path;
        Button* b = o->getComponent<Button>();
        ASSERT_NE(b, nullptr) << path;
        b->click();
    }
    // Reads the tick's own active flag, not shown(), so the answer is about the tick and not about
    // the panel around it.
    bool tickShown() { return at(kTick)->activeSelf(); }
    bool acceptEnabled() { return at(kAccept)->getComponent<Button>()->interactable; }
};

TEST_F(HubMenuTest, PrivacyConsentNeedsTheTickAndIsKeptAcrossARestart) {
    openHub();
    EXPECT_FALSE(shown(kPrivacy)) << "the hub opens its privacy panel only on request";
    press(kHub + "Bottom Left/Links/Privacy");
    ASSERT_TRUE(shown(kPrivacy));
    EXPECT_FALSE(tickShown());
    EXPECT_FALSE(acceptEnabled());

    // A press on the greyed-out accept button records nothing.
    hub().OnPrivacyAccept();
    // The handler was called past the disabled button, so the refusal has to sit in the handler as
    // well.
    EXPECT_TRUE(shown(kPrivacy));
    EXPECT_EQ(prefs::getInt(keys::CheckBox), 0);

    press(kPrivacy + "/Box/Consent/Check Box");
    EXPECT_TRUE(tickShown());
    EXPECT_TRUE(acceptEnabled());
    // The box is a toggle: a second press takes the consent back and disables the accept button
    // again.
    press(kPrivacy + "/Box/Consent/Check Box");
    EXPECT_FALSE(tickShown());
    EXPECT_FALSE(acceptEnabled());
    press(kPrivacy + "/Box/Consent/Check Box");
    press(kAccept);
    EXPECT_FALSE(shown(kPrivacy));
    // Consent is stored on accepting, not on ticking; the test for closing the panel covers the
    // other half.
    EXPECT_EQ(prefs::getInt(keys::CheckBox), 1);
    EXPECT_EQ(prefs::getInt(keys::FirstTime), 0) << "the title menu's consent is a key of its own";

    // The next visit starts from the stored consent.
    openHub();
    // The scene was loaded anew, so the tick can only come from the stored key.
    EXPECT_TRUE(hub().isCheckBox);
    EXPECT_TRUE(tickShown());
    EXPECT_TRUE(acceptEnabled());
}

TEST_F(HubMenuTest, ClosingThePrivacyPanelWithoutAcceptingStoresNothing) {
    openHub();
    press(kHub + "Bottom Left/Links/Privacy");
    press(kPrivacy + "/Box/Consent/Check Box");
    press(kPrivacy + "/Box/Later");
    EXPECT_FALSE(shown(kPrivacy));
    // The tick was set when the panel closed, so this shows that Later drops it instead of saving
    // it.
    EXPECT_EQ(prefs::getInt(keys::CheckBox), 0);
}

TEST_F(HubMenuTest, WalletTextsFollowTheStoredWallet) {
    prefs::setInt(keys::TotalEarning, 250);
    openHub();
    EXPECT_EQ(textAt(kHub + "Top Left/Wallet/Amount"), "250");
    EXPECT_EQ(textAt(kHub + "Shop Panel/Box/Wallet/Amount"), "250");
    // A reward paid by another component shows on the next frame.
    prefs::setInt(keys::TotalEarning, 1450);
    // One frame is enough for both texts, without any call to the hub.
    frame();
    EXPECT_EQ(textAt(kHub + "Top Left/Wallet/Amount"), "1450");
    EXPECT_EQ(textAt(kHub + "Shop Panel/Box/Wallet/Amount"), "1450");
}

TEST_F(HubMenuTest, DailyDoubleOfflineShowsTheToastAndAsksForNothing) {
    withAdManager();
    openHub();
    Application::setInternetReachable(false);
    // Counting starts after the hub has opened, so only writes caused by the press count. A count
    // also catches a flag that is set and cleared again, which reading the final value would miss.
    countWritesTo(keys::DoubleDailyReward);
    press(kHub + "Bottom Left/Daily Double");
    auto toast = Toast::current();
    ASSERT_TRUE(toast.has_value());
    EXPECT_EQ(toast->text, "No Internet");
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(prefs::getInt(keys::FreeCash), 0) << "no video was asked for";
}

// The daily double asks for a video only for a claimed prize not yet doubled, and
// leaves no flag behind when there is no video to show (a desktop has none).
TEST_F(HubMenuTest, DailyDoubleOnlineAsksForAVideoOnlyForAClaimedPrize) {
    withAdManager();
    openHub();
    press(kHub + "Bottom Left/Daily Double");
    ASSERT_TRUE(Toast::current().has_value());
    // DailyDoubleOpen has not been set yet, so the press ends at this message.
    EXPECT_EQ(Toast::current()->text, "No prize to double right now");

    // Without this the first toast could still be up and satisfy the assert after the second
    // press.
    Toast::hide();
    prefs::setInt(keys::DailyDoubleOpen, 1);
    press(kHub + "Bottom Left/Daily Double");
    ASSERT_TRUE(Toast::current().has_value());
    EXPECT_EQ(Toast::current()->text, "No video available right now");
    // The request got as far as looking for a video; with none to show, both flags must be back at
    // 0 or a later video would pay out this prize.
    EXPECT_EQ(prefs::getInt(keys::DoubleDailyReward), 0);
    EXPECT_EQ(prefs::getInt(keys::FreeCash), 0);
}

TEST_F(HubMenuTest, RateUsOpensTheGamesStorePage) {
    Application::setStoreIdentifier("org.example.busgame");
    openHub();
    press(kHub + "Bottom Left/Links/Rate Us");
    EXPECT_EQ(OpenUrl::lastOpened(), "https://play.google.com/store/apps/details?id=org.example.busgame");
    // The panel was never opened; press() finds the button by its path and does not ask whether it
    // can be seen.
    press(kPrivacy + "/Box/Read");
    // rfind with position 0 can match only at the very start, so it serves as a starts-with check.
    EXPECT_EQ(OpenUrl::lastOpened().rfind("https://", 0), 0u) << OpenUrl::lastOpened();
}

TEST_F(HubMenuTest, PanelsOpenAndCloseAndTheShopIsReported) {
    withAdManager();
    openHub();
    press(kHub + "Top Right/Shop");
    EXPECT_TRUE(shown(kHub + "Shop Panel"));
    press(kHub + "Shop Panel/Box/Back");
    EXPECT_FALSE(shown(kHub + "Shop Panel"));
    auto names = eventNames();
    // Guards the index below, since size() - 2 would wrap round for a shorter list.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "Shop_Open");
    EXPECT_EQ(names.back(), "Shop_Exit");

    press(kHub + "Top Right/Exit");
    EXPECT_TRUE(shown(kHub + "Exit Panel"));
    press(kHub + "Exit Panel/Box/No");
    EXPECT_FALSE(shown(kHub + "Exit Panel"));
    // Neither opening the panel nor answering No may ask to quit; only Yes does.
    EXPECT_FALSE(Application::quitRequested());
    press(kHub + "Top Right/Exit");
    press(kHub + "Exit Panel/Box/Yes");
    EXPECT_TRUE(Application::quitRequested());
}

// ------------------------------------------------------------------ the title menu

json panel(const std::string& name, const std::string& id) {
    // Starts hidden, as the menu is expected to open it. The Box child is what the opening punch
    // moves, and the id is what the menu's "#id" fields refer to.
    return {{"name", name}, {"id", id}, {"active", false}, {"children", json::array({{{"name", "Box"}}})}};
}
json textObject(const std::string& name, const std::string& id) {
    return {{"name", name}, {"id", id}, {"components", json::array({{{"type", "Text"}}})}};
}

class TitleMenuTest : public MenuTestBase {
protected:
    void SetUp() override {
        // The base comes first, as it provides the world that the scene source is added to below.
        MenuTestBase::SetUp();
        // Each "#id" field of the component names one of the children listed below it; an id
        // changed on one side must be changed on the other.
        json title = {
            {"name", "Title"},
            {"components",
             json::array({{{"type", "MainManager"}, {"hand", "#hand"}, {"totalCoin", "#coin"},
                           {"shopCoin", "#shopCoin"}, {"settingPanel", "#settings"},
                           {"privacyPolicyPanel", "#privacy"}, {"exitpanel", "#exit"}, {"shopPanel", "#shop"},
                           {"freeCashPanel", "#freeCash"}, {"loading", "#loading"}}})},
            {"children", json::array({panel("Settings", "settings"), panel("Privacy", "privacy"),
                                      panel("Exit", "exit"), panel("Shop", "shop"), panel("Free Cash", "freeCash"),
                                      {{"name", "Loading"}, {"id", "loading"}, {"active", false}},
                                      {{"name", "Hand"}, {"id", "hand"}}, textObject("Coin", "coin"),
                                      textObject("Shop Coin", "shopCoin")})}};
        // Registered under the name that openTitle() loads, so no file is needed for this scene.
        world->scenes().addSceneSource("Title", {{"objects", json::array({title})}});
    }
    void openTitle() {
        open("Title");
        frame();
    }
    // Looked up afresh each time, because openTitle() replaces the scene and a kept reference
    // would point to the old menu.
    MainManager& menu() { return *world->findObjectOfType<MainManager>(); }
    // isExit, isSetting, isPrivacyPolicy, isShop, isFreeCash
    std::array<bool, 5> flags() {
        MainManager& m = menu();
        // Same order as panels(), so position 3 means the shop in both.
        return {m.isExit, m.isSetting, m.isPrivacyPolicy, m.isShop, m.isFreeCash};
    }
    // Exit, Settings, Privacy, Shop, Free Cash
    std::array<bool, 5> panels() {
        return {shown("Title/Exit"), shown("Title/Settings"), shown("Title/Privacy"), shown("Title/Shop"),
                shown("Title/Free Cash")};
    }
};

struct BackCase {
    const char* name;
    // Run after the title has loaded, to bring the menu into the state in which the back key is
    // pressed.
    std::function<void(MainManager&)> open;
    std::array<bool, 5> flagsAfter;  // isExit, isSetting, isPrivacyPolicy, isShop, isFreeCash
    std::array<bool, 5> panelsAfter; // Exit, Settings, Privacy, Shop, Free Cash
};

TEST_F(TitleMenuTest, BackKeyClosesTheOnePanelThatIsOpen) {
    // Empty braces mean all false. With nothing open, back opens the exit panel; with one open, it
    // closes that one. Free cash over the shop loses only free cash, and the shop stays. Exit and
    // settings together match no single-panel case, so both stay open and both flags stay set.
    const BackCase cases[] = {
        {"nothing open", [](MainManager&) {}, {true, false, false, false, false}, {true, false, false, false, false}},
        {"exit", [](MainManager& m) { m.OnExit(); }, {}, {}},
        {"settings", [](MainManager& m) { m.OnSetting(); }, {}, {}},
        {"privacy", [](MainManager& m) { m.OnPrivacyPolicy(); }, {}, {}},
        {"shop", [](MainManager& m) { m.OnShop(); }, {}, {}},
        {"free cash over the shop",
         [](MainManager& m) {
             m.OnShop();
             m.OnFreeCashPanel();
         },
         {false, false, false, true, false},
         {false, false, false, true, false}},
        {"two panels",
         [](MainManager& m) {
             m.OnExit();
             m.OnSetting();
         },
         {true, true, false, false, false},
         {true, true, false, false, false}},
    };
    // Marks the first run as over; otherwise the privacy panel would be showing at the start of
    // every case.
    prefs::setInt(keys::FirstTime, 1);
    for (const BackCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Loads the title again for each case, so no panel or flag is left over from the one
        // before.
        openTitle();
        c.open(menu());
        pressBack();
        EXPECT_EQ(flags(), c.flagsAfter);
        EXPECT_EQ(panels(), c.panelsAfter);
    }
    EXPECT_EQ(prefs::getInt(keys::FirstTime), 1);
}

TEST_F(TitleMenuTest, BackKeyWalksOutOfFreeCashThenTheShopThenAsksToExit) {
    prefs::setInt(keys::FirstTime, 1);
    openTitle();
    menu().OnShop();
    menu().OnFreeCashPanel();
    EXPECT_TRUE(shown("Title/Shop")) << "the shop stays visible under the free-cash panel";

    // Three presses, one step each: free cash closes, then the shop, and with nothing left open
    // the third brings up the exit panel.
    pressBack();
    EXPECT_FALSE(shown("Title/Free Cash"));
    EXPECT_TRUE(shown("Title/Shop"));
    EXPECT_TRUE(menu().isShop);
    pressBack();
    EXPECT_FALSE(shown("Title/Shop"));
    EXPECT_FALSE(shown("Title/Exit"));
    pressBack();
    EXPECT_TRUE(shown("Title/Exit"));
    EXPECT_TRUE(menu().isExit);
    // One action per press: the frames after it change nothing.
    frame(3);
    EXPECT_TRUE(shown("Title/Exit"));
}

TEST_F(TitleMenuTest, FirstRunShowsPrivacyAndHandAndBackThenOpensTheExit) {
    openTitle();
    EXPECT_TRUE(shown("Title/Privacy"));
    EXPECT_TRUE(shown("Title/Hand"));
    // The first-run privacy panel is shown without its flag being set. To the back key nothing is
    // open, so the press below opens the exit panel and leaves privacy standing.
    EXPECT_EQ(flags(), (std::array<bool, 5>{}));
    pressBack();
    EXPECT_TRUE(shown("Title/Exit"));
    EXPECT_TRUE(shown("Title/Privacy"));

    menu().OnExitNo();
    menu().OnPrivacyPolicyAccept();
    menu().OnHand();
    EXPECT_FALSE(shown("Title/Privacy"));
    EXPECT_FALSE(shown("Title/Hand"));
    // Accepting is what ends the first run; the second opening below relies on this key to keep
    // both privacy and the hand away.
    EXPECT_EQ(prefs::getInt(keys::FirstTime), 1);
    EXPECT_EQ(prefs::getInt(keys::CheckBox), 0) << "the hub's consent is a key of its own";

    openTitle();
    EXPECT_FALSE(shown("Title/Privacy"));
    EXPECT_FALSE(shown("Title/Hand"));
}

TEST_F(TitleMenuTest, WalletShowsWithItsUnitAndTimeRunsAgain) {
    // Stands for a level left in slow motion; opening the title has to bring the scale back to 1.
    Time::setTimeScale(0.001f);
    prefs::setInt(keys::TotalEarning, 250);
    openTitle();
    EXPECT_EQ(textAt("Title/Coin"), "250 xp");
    EXPECT_EQ(textAt("Title/Shop Coin"), "250 xp");
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(TitleMenuTest, OnlyExitSettingsAndFreeCashPunchAsTheyOpen) {
    prefs::setInt(keys::FirstTime, 1);
    openTitle();
    // Each entry pairs an opener with the Box it should set moving. The three panels are opened
    // one after another without closing, which does not matter here as each Box is checked on its
    // own.
    const std::pair<std::function<void()>, std::string> opens[] = {
        {[&] { menu().OnExit(); }, "Title/Exit/Box"},
        {[&] { menu().OnSetting(); }, "Title/Settings/Box"},
        {[&] { menu().OnFreeCashPanel(); }, "Title/Free Cash/Box"},
    };
    for (auto& [openIt, box] : opens) {
        openIt();
        EXPECT_TRUE(tween::isTweening(*at(box))) << box;
    }
    menu().OnShop();
    menu().OnPrivacyPolicy();
    EXPECT_FALSE(tween::isTweening(*at("Title/Shop/Box")));
    EXPECT_FALSE(tween::isTweening(*at("Title/Privacy/Box")));
    // The punch springs back to the authored size.
    frame(int(MainManager::kPunchSeconds / kMenuFrame) + 2);
    EXPECT_EQ(at("Title/Exit/Box")->transform.localScale(), Vec3(1, 1, 1));
}

TEST_F(TitleMenuTest, WatchButtonClosesFreeCashOnlyWithInternet) {
    prefs::setInt(keys::FirstTime, 1);
    openTitle();
    menu().OnShop();
    menu().OnFreeCashPanel();
    Application::setInternetReachable(false);
    menu().OnWatchVideo();
    // Offline the press leaves both the panel and its flag alone, so the player can try again.
    EXPECT_TRUE(shown("Title/Free Cash"));
    EXPECT_TRUE(menu().isFreeCash);
    Application::setInternetReachable(true);
    menu().OnWatchVideo();
    EXPECT_FALSE(shown("Title/Free Cash"));
    // Only the top panel closes; the shop opened before it stays open underneath.
    EXPECT_TRUE(menu().isShop);
}

TEST_F(TitleMenuTest, PlayLoadsTheHubAndTheLinksOpenStorePages) {
    prefs::setInt(keys::FirstTime, 1);
    Application::setStoreIdentifier("org.example.busgame");
    openTitle();
    menu().OnRateUS();
    EXPECT_EQ(OpenUrl::lastOpened(), "https://play.google.com/store/apps/details?id=org.example.busgame");
    menu().OnMoreGame();
    // Only the start of the address is fixed here; what follows it may change without breaking the
    // test.
    EXPECT_EQ(OpenUrl::lastOpened().rfind("https://play.google.com/store/apps/", 0), 0u) << OpenUrl::lastOpened();
    menu().OnExitYes();
    // Quitting is only a recorded request, so the same menu can still be used for the play button
    // below.
    EXPECT_TRUE(Application::quitRequested());

    menu().OnPlay();
    // The loading object appears within the call, and the hub replaces the title in the next
    // frame.
    EXPECT_TRUE(shown("Title/Loading"));
    frame();
    EXPECT_EQ(scene(), scenes::VehicleSelection);
}

// ------------------------------------------------------------------ the small title menu

class SmallTitleMenuTest : public MenuTestBase {
protected:
    void SetUp() override {
        MenuTestBase::SetUp();
        json title = {{"name", "Title"},
                      {"components", json::array({{{"type", "MainMenuScript"}, {"exitPanel", "#exit"},
                                                   {"loading", "#loading"}}})},
                      {"children", json::array({panel("Exit", "exit"),
                                                {{"name", "Loading"}, {"id", "loading"}, {"active", false}}})}};
        // The scene is called "Small Title" but its root object is "Title", so paths in these
        // tests start with "Title/" as they do for the larger menu.
        world->scenes().addSceneSource("Small Title", {{"objects", json::array({title})}});
    }
    MainMenuScript& menu() { return *world->findObjectOfType<MainMenuScript>(); }
};

TEST_F(SmallTitleMenuTest, StoredSoundSwitchSetsTheVolume) {
    struct Case {
        const char* name;
        bool stored;
        int32_t sound;
        float volumeAfter;
    };
    const Case cases[] = {
        {"missing: sound on", false, 0, 1.0f},
        {"0: sound on", true, 0, 1.0f},
        {"1: muted", true, 1, 0.0f},
        {"anything else: left alone", true, 7, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets an empty store in memory, so the missing key is really missing and no
        // value from the case before remains.
        auto fresh = PrefsStore::open(":memory:");
        // The new store is installed before the next line frees the old one, so the installed
        // pointer is valid throughout.
        prefs::install(fresh.get());
        store = std::move(fresh);
        if (c.stored) prefs::setInt(keys::Sound, c.sound);
        // Half volume is neither of the values the menu sets, so the last case can tell "left
        // alone" from both on and muted.
        Audio::setVolume(0.5f);
        Application::setSleepTimeout(Application::SleepTimeout::SystemSetting);
        open("Small Title");
        // No frame has run since opening, so the stored switch must take effect while the scene is
        // being opened.
        EXPECT_EQ(Audio::volume(), c.volumeAfter);
        EXPECT_EQ(Application::sleepTimeout(), Application::SleepTimeout::NeverSleep);
    }
}

TEST_F(SmallTitleMenuTest, BackKeyTogglesTheExitConfirmationAndPlayLoadsTheHub) {
    open("Small Title");
    frame();
    pressBack();
    EXPECT_TRUE(shown("Title/Exit"));
    EXPECT_TRUE(menu().isExit);
    pressBack();
    EXPECT_FALSE(shown("Title/Exit"));
    EXPECT_FALSE(menu().isExit);
    // The same panel once more, this time through its own buttons instead of the back key.
    menu().ExitButton();
    menu().NoExit();
    EXPECT_FALSE(shown("Title/Exit"));
    menu().YesExit();
    EXPECT_TRUE(Application::quitRequested());

    menu().RateUsFun("javascript:alert(1)");
    // SetUp cleared the last address, so an empty string means the refused one was not recorded.
    EXPECT_EQ(OpenUrl::lastOpened(), "");
    menu().MoreApps("https://example.org/games");
    EXPECT_EQ(OpenUrl::lastOpened(), "https://example.org/games");

    menu().PlayFunction();
    EXPECT_TRUE(shown("Title/Loading"));
    // Waits up to ten frames, because the load need not finish in the first one; the check after
    // it fails if the limit was reached.
    framesUntil([&] { return scene() == scenes::VehicleSelection; }, 10);
    EXPECT_EQ(scene(), scenes::VehicleSelection);
}

// ------------------------------------------------------------------ links

TEST(OpenUrlTest, AcceptsWebAndStoreAddressesAndRefusesTheRest) {
    struct Case {
        const char* url;
        const char* opens; // null: refused
    };
    const Case cases[] = {
        {"https://example.org/privacy", "https://example.org/privacy"},
        {"http://example.org:8080/a/b?c=d#e", "http://example.org:8080/a/b?c=d#e"},
        {"HTTPS://Example.org", "HTTPS://Example.org"},
        {"market://details?id=org.example.game", "https://play.google.com/store/apps/details?id=org.example.game"},
        {"market://developer?id=Some+Maker", "https://play.google.com/store/apps/developer?id=Some+Maker"},
        {"javascript:alert(1)", nullptr},
        {"file:///etc/passwd", nullptr},
        {"intent://scan/#Intent;scheme=zxing;end", nullptr},
        {"ftp://example.org/x", nullptr},
        {"https://", nullptr},
        {"https://-example.org/", nullptr},
        {"https://exa mple.org/", nullptr},
        {"https://example.org/;rm -rf ~", nullptr},
        {"https://example.org/$(reboot)", nullptr},
        {"https://example.org/`id`", nullptr},
        {"https://example.org/a|b", nullptr},
        {"https://example.org/a&&b", nullptr},
        {"https://example.org/a>out", nullptr},
        {"https://example.org/'quoted'", nullptr},
        {"https://example.org/\"q\"", nullptr},
        {"https://example.org/a\\b", nullptr},
        {"https://example.org/\nnext", nullptr},
        {"https://example.org:80a/", nullptr},
        {"market://details?id=", nullptr},
        {"market://details?id=a;b", nullptr},
        {"market://search?q=x", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto r = OpenUrl::resolve(c.url);
        if (c.opens) {
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(*r, c.opens);
        } else {
            // The streamed value is evaluated only when the check fails, which is when r holds an
            // address, so the dereference is valid.
            EXPECT_FALSE(r.has_value()) << *r;
        }
    }
    // 20 characters and 3000 more make 3020; each is harmless by itself, so it is the length that
    // gets this refused.
    EXPECT_FALSE(OpenUrl::resolve(std::string("https://example.org/") + std::string(3000, 'a')).has_value());
    // The count of 23 takes in the zero byte: 20 for the start, then a, the zero and b. Without it
    // the string would end at the zero and leave a perfectly acceptable address.
    EXPECT_FALSE(OpenUrl::resolve(std::string("https://example.org/a\0b", 23)).has_value());
}

TEST(OpenUrlTest, RefusedAddressesLeaveTheLastOpenedAlone) {
    log::setStderr(false);
    OpenUrl::clearLastOpened();
    EXPECT_TRUE(OpenUrl::open("https://example.org/one"));
    EXPECT_FALSE(OpenUrl::open("file:///etc/passwd"));
    // The refused call came second, so the first address must still be there.
    EXPECT_EQ(OpenUrl::lastOpened(), "https://example.org/one");
    OpenUrl::clearLastOpened();
    log::setStderr(true);
}

// The opener gets the address as its one argument, exactly as accepted: no shell
// splits it at '?' or '#', expands '~' or drops anything.
TEST(OpenUrlTest, OpenerIsStartedWithTheAddressAsItsOnlyArgument) {
    log::setStderr(false);
    // The process id keeps test runs going on at the same time from writing to one file.
    const std::string out = (std::filesystem::temp_directory_path() / ("bayline_argv_" + std::to_string(::getpid()))).string();
    // A file left by an earlier run with the same id could otherwise pass for this run's record.
    std::filesystem::remove(out);
    // The opener inherits the environment, which is how the recorder learns where to write; it
    // must be set before the opener starts.
    ASSERT_EQ(::setenv("BAYLINE_ARGV_OUT", out.c_str(), 1), 0);
    OpenUrl::setOpenerProgram(BAYLINE_ARGV_RECORDER);
    OpenUrl::setLaunching(true);

    EXPECT_FALSE(OpenUrl::open("https://example.org/$(touch x)"));
    EXPECT_EQ(OpenUrl::waitForOpener(), -1) << "a refused address starts nothing";

    // Holds the characters a shell would act on, '~', '?' and '#', all of which the address check
    // accepts.
    const std::string url = "https://example.org/~a/b?c=d,e#f";
    ASSERT_TRUE(OpenUrl::open(url));
    // Also the point where the recorder has finished, so its file is complete before it is read.
    EXPECT_EQ(OpenUrl::waitForOpener(), 0);
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 3u);
    // The recorder's first line is the argument count: the program and the address make 2. An
    // address split in two would give 3.
    EXPECT_EQ(lines[0], "2");
    EXPECT_EQ(lines[2], url);
    EXPECT_EQ(OpenUrl::openerArgv(url), (std::vector<std::string>{BAYLINE_ARGV_RECORDER, url}));

    // These switches outlive the test, so launching goes off again and the usual opener returns.
    OpenUrl::setLaunching(false);
    OpenUrl::setOpenerProgram("xdg-open");
    OpenUrl::clearLastOpened();
    ::unsetenv("BAYLINE_ARGV_OUT");
    std::filesystem::remove(out);
    log::setStderr(true);
}

} // namespace
} // namespace bl::test
