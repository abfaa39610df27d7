/*
 * Decides which ad network is asked at each point of the game. start() cuts a comma-separated text
 * into nine lists of four network numbers and schedules the reading of the network switches. A
 * placement method hands its list to RequestAdSequence, which lets walk ask up to three entries,
 * picked by that placement's counter, until a network shows an ad, and then moves the counter on.
 * Until the lists and switches have been read there is nothing useful to ask. The banner and
 * single-network methods bypass lists and counters and check just the switch and the platform.
 */
#include "monetization/AdsLoader.h"

#include <cctype>
#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "monetization/AdMobAds.h"
#include "monetization/ApplovinController.h"
#include "monetization/TestCalling.h"
#include "monetization/UnityAds.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/World.h"
#include "platform/services/Application.h"
#include "platform/services/RemoteSettings.h"
#include "platform/services/ads/AdRuntime.h"
#include "platform/services/ads/MessageAds.h"
#include "platform/ui/Graphic.h"
#include "state/Keys.h"

namespace bl {

namespace {

// Nine lists of four numbers. Pieces beyond these are still kept in intSequence but reach no list.
constexpr int kSlicedNumbers = 36;

// A piece of the sequence text as a signed 32-bit decimal: white space around it
// and a leading sign are accepted, nothing else.
std::optional<int32_t> parsePiece(std::string_view s) {
    // The cast is needed because isspace is undefined for negative values, which a plain char can
    // hold for bytes outside ASCII.
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    bool negative = false;
    // White space has been stripped only from the ends, so " -5 " reads as -5 while "- 5" is
    // refused at the space after the sign.
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Catches an empty piece, one of white space only and a lone sign.
    if (s.empty()) return std::nullopt;
    int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
        // Checked after each digit, so even a very long piece cannot overflow the 64-bit value.
        // The limit is one above INT32_MAX because the sign is applied later: "-2147483648" has to
        // get through, and "2147483648" is refused by the range test below.
        if (v > int64_t(INT32_MAX) + 1) return std::nullopt;
    }
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return int32_t(v);
}

// Runs a placement's work; any error raised while sequencing is logged and
// swallowed, so a button press never ends the game.
template <typename F> void guarded(const char* what, F&& f) {
    // Catches both standard exceptions and anything else thrown. Work after the throwing call
    // inside `f` is skipped.
    try {
        f();
    } catch (const std::exception& e) {
        BL_ERROR("ad sequencer ", what, ": ", e.what());
    } catch (...) {
        BL_ERROR("ad sequencer ", what, ": an unknown error");
    }
}

// Cycles 0, 1, 2, 3 and back to 0, matching the four rows of the order tables in walk.
int32_t advanced(int32_t c) { return c > 2 ? 0 : c + 1; }

const char* formatName(bool video) { return video ? "rewarded video" : "interstitial"; }

} // namespace

// The first loader survives scene changes, and its counters with it; a later copy destroys its own
// object and leaves the first in place.
void AdsLoader::awake() {
    if (instance) {
        world().destroy(object());
        return;
    }
    instance = this;
    world().dontDestroyOnLoad(object());
}

// The sequence is read at once and the switches after kSwitchReadDelay. invoke names getBools by
// text, so a rename has to change this string too.
void AdsLoader::start() {
    Application::setSleepTimeout(Application::SleepTimeout::NeverSleep);
    ParseSequences();
    invoke("getBools", kSwitchReadDelay);
}

// Can be run again: the pieces are cleared first and each list is overwritten in place. The
// default sequence is used when the remote setting is absent.
void AdsLoader::ParseSequences() {
    RemoteSettingSequence = RemoteSettings::getString("AdsSequence", DefaultAdsSequenceTemplete);
    BL_INFO("sequence got from remote setting: ", RemoteSettingSequence);

    splitstr.clear();
    size_t start = 0;
    // Cuts at each comma, and the rest after the last one is added below. "1,2" gives two pieces,
    // "1,2," three with an empty last one, and an empty text gives one empty piece.
    for (size_t comma; (comma = RemoteSettingSequence.find(',', start)) != std::string::npos; start = comma + 1)
        splitstr.push_back(RemoteSettingSequence.substr(start, comma - start));
    splitstr.push_back(RemoteSettingSequence.substr(start));
    // The replace handler matters because dump throws on invalid UTF-8 by default, and the text
    // comes from outside the program.
    BL_INFO("key got from remote setting: ",
            nlohmann::json(splitstr).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));

    // The order here is the order of the text: pieces 0 to 3 belong to the main menu, 4 to 7 to
    // the pause menu, and so on. Moving an entry changes which numbers a placement gets.
    std::vector<int>* slices[] = {&MainMenuSequence,     &PauseMenuSequence,       &PauseRestartSequence,
                                  &PauseHomeSequence,    &GameOverHomeSequence,    &GameOverNextSequence,
                                  &GameOverRestartSequence, &FreeCashSequence,     &GameOverStartSequence};
    // resize fills only new places with 0, which names network 0. After a text that is cut short,
    // a first run therefore leaves 0 in the unread places, and a repeated run leaves the earlier
    // numbers there.
    for (auto* s : slices) s->resize(4, 0);
    intSequence.assign(splitstr.size(), 0);
    for (size_t j = 0; j < splitstr.size(); ++j) {
        std::optional<int32_t> n = parsePiece(splitstr[j]);
        if (!n) {
            // The text cannot be cut completely: what was cut before this piece stays.
            BL_WARN("ad sequence: piece ", j, " '", splitstr[j],
                    "' is not a whole number; it and the pieces after it are not read");
            break;
        }
        intSequence[j] = *n;
        // Piece 13 goes to slices[3], PauseHomeSequence, at index 1, since 13 / 4 is 3 and 13 % 4
        // is 1. Pieces past the 36th are kept out so that the index stays inside the array.
        if (j < size_t(kSlicedNumbers)) (*slices[j / 4])[j % 4] = *n;
    }
}

// A switch missing from the remote settings counts as off, and that network is then passed over.
void AdsLoader::getBools() {
    AdmobStatus = RemoteSettings::getBool("admobStatus", false);
    AppLovinStatus = RemoteSettings::getBool("applovinStatus", false);
    UnityStatus = RemoteSettings::getBool("unityStatus", false);
    BL_INFO("admobStatus: ", AdmobStatus ? "true" : "false");
    BL_INFO("applovinStatus: ", AppLovinStatus ? "true" : "false");
    BL_INFO("unityStatus: ", UnityStatus ? "true" : "false");
}

// The line goes to the log in any case. It reaches the TestCalling panel only when DebugPackage is
// set, a world exists and the panel is found. The panel text grows with each line and is not
// shortened here.
void AdsLoader::Log(const std::string& lg) {
    BL_DEBUG("ad debug: ", lg);
    if (!DebugPackage) return;
    if (!World::exists()) return;
    TestCalling* panel = World::current().findObjectOfType<TestCalling>();
    if (!panel) return;
    if (Text* t = panel->DebugText.get()) t->text = t->text + "\n" + lg;
}

// ---------------------------------------------------------------- the core

void AdsLoader::RequestAdSequence(const std::vector<int>& adsequence, const std::string& type) {
    // Off mobile this returns before any counter is touched.
    if (!Application::isMobile()) return;
    // The pointer to member ties a placement's name to its own counter, so one loop serves all of
    // them; `video` picks the format and with it the order table.
    struct Placement {
        const char* name;
        int32_t AdsLoader::*counter;
        bool video;
    };
    static const Placement kPlacements[] = {
        {"MainMenu_Ads", &AdsLoader::MainMenu_Ads_Counter, false},
        {"PauseMenuAds", &AdsLoader::PauseMenuAds_Counter, false},
        {"Pause_RestartAds", &AdsLoader::Pause_RestartAds_Counter, true},
        {"Pause_HomeAds", &AdsLoader::Pause_HomeAds_Counter, false},
        {"GameOver_HomeAds", &AdsLoader::GameOver_HomeAds_Counter, false},
        {"GameOver_NextAds", &AdsLoader::GameOver_NextAds_Counter, false},
        {"GameOver_RestartAds", &AdsLoader::GameOver_RestartAds_Counter, true},
        {"GameOver_StartScreenAds", &AdsLoader::GameoverStartScreen_Counter, false},
    };
    for (const Placement& p : kPlacements) {
        // A type that matches neither a name in the table nor "Rewarded" below does nothing and
        // logs nothing, so callers must use these exact texts.
        if (type != p.name) continue;
        // A reference, so that advancing it below changes the member itself.
        int32_t& c = this->*p.counter;
        Log(std::string(p.name) + " counter: " + std::to_string(c));
        BL_INFO("ad sequencer: ", p.name, " at counter ", c);
        if (p.video) RunVideoAdSequence(adsequence, c);
        else RunIntertitialSequence(adsequence, c);
        // If an adapter throws, this line is skipped and the placement keeps its counter for the
        // next call.
        c = advanced(c); // whether or not an ad was shown
    }
    // Handled outside the table, with the counter that ShowRewardedFor also uses and advances.
    if (type == "Rewarded") {
        Log("Free Cash counter: " + std::to_string(FreeCash_Counter));
        BL_INFO("ad sequencer: Rewarded at counter ", FreeCash_Counter);
        RunVideoAdSequence(adsequence, FreeCash_Counter);
        FreeCash_Counter = advanced(FreeCash_Counter);
    }
}

// Asks three entries in the order set by the counter and stops at the first network that shows an
// ad. With the sequence 1,0,2,1 and counter 1 it takes entries 1, 2 and 3, which are networks 0, 2
// and 1.
bool AdsLoader::walk(const std::vector<int>& adsequence, int counter, bool video,
                     const std::function<void()>* aboutToShow) {
    // Entries of the sequence asked at each counter; the fourth is never asked.
    static constexpr int kInterstitial[4][3] = {{0, 1, 2}, {1, 2, 3}, {2, 3, 0}, {3, 0, 1}};
    // Differs from the interstitial table only in the last row: at counter 3 a video asks entries
    // 3, 2, 1 and an interstitial 3, 0, 1.
    static constexpr int kVideo[4][3] = {{0, 1, 2}, {1, 2, 3}, {2, 3, 0}, {3, 2, 1}};
    // The counter indexes the tables, so anything outside 0 to 3 must stop here.
    if (counter < 0 || counter > 3) {
        BL_WARN("ad sequencer: counter ", counter, " is out of range; nothing is asked");
        return false;
    }
    const int(&order)[3] = video ? kVideo[counter] : kInterstitial[counter];
    for (int entry : order) {
        // A sequence shorter than four (a direct call) names no network there.
        const int adid = size_t(entry) < adsequence.size() ? adsequence[size_t(entry)] : -1;
        if (video ? RequestVideoAd(adid, aboutToShow) : RequestInterstitialAd(adid)) return true;
    }
    BL_INFO("No Ad");
    return false;
}

// Drops walk's answer, so callers coming through RequestAdSequence do not learn whether an ad was
// shown.
void AdsLoader::RunIntertitialSequence(const std::vector<int>& adsequence, int counter) {
    walk(adsequence, counter, false);
}

void AdsLoader::RunVideoAdSequence(const std::vector<int>& adsequence, int counter) {
    walk(adsequence, counter, true);
}

namespace {
// One network asked for one ad; an adapter missing from the ad manager is passed
// over like a network without an ad.
template <typename A, typename Show> bool ask(int adid, bool on, bool video, Show show) {
    // The switch comes before the adapter lookup, so a network that is off is neither shown nor
    // made to start a load.
    if (!on) {
        BL_INFO("ad sequencer: network ", adid, " is switched off");
        return false;
    }
    A* adapter = A::instance.get();
    if (!adapter) {
        BL_WARN("ad sequencer: network ", adid, " has no adapter on the ad manager");
        return false;
    }
    const bool shown = show(*adapter);
    BL_INFO("ad sequencer: network ", adid, " ", formatName(video), shown ? ": shown" : ": none ready");
    return shown;
}
} // namespace

// These case numbers are what the sequence text refers to, and RequestVideoAd has to use the same
// ones. Each network is asked only if its own switch is on.
bool AdsLoader::RequestInterstitialAd(int adid) {
    switch (adid) {
    case 2: return ask<UnityAds>(adid, UnityStatus, false, [](UnityAds& a) { return a.ShowInterstitial(); });
    case 1:
        return ask<ApplovinController>(adid, AppLovinStatus, false,
                                       [](ApplovinController& a) { return a._ShowInterstitial(); });
    case 0: return ask<AdMobAds>(adid, AdmobStatus, false, [](AdMobAds& a) { return a.ShowInterstitial(); });
    default: BL_INFO("ad sequencer: entry ", adid, " names no network"); return false;
    }
}

bool AdsLoader::RequestVideoAd(int adid, const std::function<void()>* aboutToShow) {
    // A network with a video ready shows it; the hook runs first. One without starts loading one.
    auto before = [aboutToShow](bool ready) {
        if (ready && aboutToShow && *aboutToShow) (*aboutToShow)();
    };
    switch (adid) {
    case 2:
        return ask<UnityAds>(adid, UnityStatus, true, [&](UnityAds& a) {
            before(a.RewardedReady());
            return a.ShowRewarded();
        });
    case 1:
        return ask<ApplovinController>(adid, AppLovinStatus, true, [&](ApplovinController& a) {
            before(a.RewardedReady());
            return a._ShowRewardedInterstitial();
        });
    case 0:
        return ask<AdMobAds>(adid, AdmobStatus, true, [&](AdMobAds& a) {
            before(a.RewardedReady());
            return a.ShowRewardBasedVideo();
        });
    default: BL_INFO("ad sequencer: entry ", adid, " names no network"); return false;
    }
}

// ---------------------------------------------------------------- placements

void AdsLoader::MainMenu_Ads() {
    // Each placement method pairs its list with its name in the RequestAdSequence table. A name
    // that differs there would find no counter and ask for no ad.
    guarded("MainMenu_Ads", [&] { RequestAdSequence(MainMenuSequence, "MainMenu_Ads"); });
}
void AdsLoader::PauseMenuAds() {
    guarded("PauseMenuAds", [&] { RequestAdSequence(PauseMenuSequence, "PauseMenuAds"); });
}
void AdsLoader::Pause_RestartAds() {
    // The table marks both restart placements as video, so they ask for rewarded videos where the
    // other menu placements ask for interstitials.
    guarded("Pause_RestartAds", [&] { RequestAdSequence(PauseRestartSequence, "Pause_RestartAds"); });
}
void AdsLoader::Pause_HomeAds() {
    guarded("Pause_HomeAds", [&] { RequestAdSequence(PauseHomeSequence, "Pause_HomeAds"); });
}
void AdsLoader::GameOver_HomeAds() {
    guarded("GameOver_HomeAds", [&] { RequestAdSequence(GameOverHomeSequence, "GameOver_HomeAds"); });
}
void AdsLoader::GameOver_NextAds() {
    guarded("GameOver_NextAds", [&] { RequestAdSequence(GameOverNextSequence, "GameOver_NextAds"); });
}
void AdsLoader::GameOver_RestartAds() {
    guarded("GameOver_RestartAds", [&] { RequestAdSequence(GameOverRestartSequence, "GameOver_RestartAds"); });
}
void AdsLoader::GameOver_StartScreenAds() {
    guarded("GameOver_StartScreenAds",
            [&] { RequestAdSequence(GameOverStartSequence, "GameOver_StartScreenAds"); });
}

void AdsLoader::FreeCash() {
    guarded("FreeCash", [&] {
        // Written before the ad is requested, and so also when no ad is shown or the platform is
        // not mobile.
        prefs::setInt(keys::FreeCash, 1);
        RequestAdSequence(FreeCashSequence, "Rewarded");
    });
}

// Does the work of the "Rewarded" type itself, because the caller needs the answer and a hook has
// to reach walk. `shown` is assigned only when walk returns, so an exception in an adapter or in
// the hook gives false.
bool AdsLoader::ShowRewardedFor(const std::function<void()>& aboutToShow) {
    bool shown = false;
    guarded("ShowRewardedFor", [&] {
        // Leaves only the lambda; the method then returns false with the counter unchanged.
        if (!Application::isMobile()) return;
        Log("Free Cash counter: " + std::to_string(FreeCash_Counter));
        BL_INFO("ad sequencer: Rewarded at counter ", FreeCash_Counter);
        shown = walk(FreeCashSequence, FreeCash_Counter, true, &aboutToShow);
        FreeCash_Counter = advanced(FreeCash_Counter);
    });
    return shown;
}

void AdsLoader::ShowRwardedVideoAd() {
    // Takes the same path as FreeCash but leaves the saved FreeCash flag alone.
    guarded("ShowRwardedVideoAd", [&] { RequestAdSequence(FreeCashSequence, "Rewarded"); });
}

void AdsLoader::DoubleDailyReward() {
    guarded("DoubleDailyReward", [&] {
        RequestAdSequence(FreeCashSequence, "Rewarded");
        // Set after the request, unlike in FreeCash, so an exception while asking leaves the flag
        // unwritten.
        prefs::setInt(keys::DoubleDailyReward, 1);
    });
}

// ---------------------------------------------------------------- banners

namespace {
// Common gate for the banner methods: they all go to network 0, and only when its switch is on and
// the platform is mobile. A missing adapter is logged and otherwise ignored.
template <typename F> void onBanner(bool admobOn, F f) {
    if (!admobOn || !Application::isMobile()) return;
    if (AdMobAds* a = AdMobAds::instance.get()) f(*a);
    else BL_WARN("ad sequencer: network 0 has no adapter on the ad manager; no banner");
}
} // namespace

void AdsLoader::ShowBanner_Top() { onBanner(AdmobStatus, [](AdMobAds& a) { a.ShowBanner_Top(); }); }
void AdsLoader::ShowBanner_TopLeft() { onBanner(AdmobStatus, [](AdMobAds& a) { a.ShowBanner_TopLeft(); }); }
void AdsLoader::ShowBanner_TopRight() { onBanner(AdmobStatus, [](AdMobAds& a) { a.ShowBanner_TopRight(); }); }
void AdsLoader::ShowBanner_Bottom() { onBanner(AdmobStatus, [](AdMobAds& a) { a.ShowBanner_Bottom(); }); }
void AdsLoader::ShowBanner_BottomLeft() { onBanner(AdmobStatus, [](AdMobAds& a) { a.ShowBanner_BottomLeft(); }); }
void AdsLoader::ShowBanner_BottomRight() {
    onBanner(AdmobStatus, [](AdMobAds& a) { a.ShowBanner_BottomRight(); });
}
void AdsLoader::ShowBanner_Center() { onBanner(AdmobStatus, [](AdMobAds& a) { a.ShowBanner_Center(); }); }
void AdsLoader::HideBanner() { onBanner(AdmobStatus, [](AdMobAds& a) { a.HideBanner(); }); }

// ---------------------------------------------------------------- one network directly

void AdsLoader::ShowUnity_VideoAd() {
    // The methods of this group ask one fixed network, without a fallback and without moving any
    // counter. This one requests an interstitial.
    if (!UnityStatus || !Application::isMobile()) return;
    BL_INFO("in add call");
    if (UnityAds* u = UnityAds::instance.get()) u->ShowInterstitial();
}

void AdsLoader::ShowUnity_RewardedVideo() {
    if (!UnityStatus || !Application::isMobile()) return;
    BL_INFO("in add call");
    if (UnityAds* u = UnityAds::instance.get()) u->ShowRewarded();
}

void AdsLoader::ShowAdmob_Onnly() {
    if (!AdmobStatus || !Application::isMobile()) return;
    AdMobAds* a = AdMobAds::instance.get();
    // Logged both when the adapter is missing and when it had no ad loaded; in the second case
    // ShowInterstitial has already started a new load.
    if (!a || !a->ShowInterstitial()) BL_INFO("Ad not available");
}

void AdsLoader::ShowAdmob_Rewarded() {
    if (!AdmobStatus || !Application::isMobile()) return;
    BL_INFO("in add call");
    // The answer is dropped: with no video loaded the call only starts a load.
    if (AdMobAds* a = AdMobAds::instance.get()) a->ShowRewardBasedVideo();
}

void AdsLoader::ShowApplovinInterstitialAd() {
    if (!AppLovinStatus) return;
    BL_INFO("in add call");
    if (!Application::isMobile()) return;
    if (ApplovinController* c = ApplovinController::instance.get()) c->_ShowInterstitial();
}

void AdsLoader::ShowApplovinRewarded() {
    if (!AppLovinStatus) return;
    BL_INFO("in add call");
    if (!Application::isMobile()) return;
    if (ApplovinController* c = ApplovinController::instance.get()) c->_ShowRewardedInterstitial();
}

void AdsLoader::ShowApplovinBannerAd() {
    if (!AppLovinStatus) return;
    BL_INFO("in add call");
    if (!Application::isMobile()) return;
    try {
        // Calls the network's message functions directly, so no ApplovinController is needed. The
        // position is set before the banner is shown. This method does not run under guarded,
        // hence its own catch.
        ads::message::setBannerPosition(ads::message::kCenter, ads::message::kBottom);
        ads::message::showBanner();
    } catch (const std::exception& e) {
        BL_WARN("ad network 1 banner: ", e.what());
    }
}

// Hands the request straight to the ad runtime, with no check of switches or platform.
void AdsLoader::NextAdSkipped() {
    BL_INFO("ads: the next ad shown will be skipped");
    ads::nextShowSkipped();
}

void AdsLoader::NextAdFails() {
    BL_INFO("ads: the next ad shown will fail to play");
    ads::nextShowFails();
}

void AdsLoader::reflect(Reflection<AdsLoader>& r) {
    // These fields can be set from scene data. DebugPackage opens the panel output in Log, and
    // DefaultAdsSequenceTemplete is the fallback used by ParseSequences.
    r.field("DebugPackage", &AdsLoader::DebugPackage)
        .field("isTestAds", &AdsLoader::isTestAds)
        .field("SendNotifications", &AdsLoader::SendNotifications)
        .field("EnableVideoCrossPromotion", &AdsLoader::EnableVideoCrossPromotion)
        .field("EnableFullscreenCrossPromotion", &AdsLoader::EnableFullscreenCrossPromotion)
        .field("DefaultAdsSequenceTemplete", &AdsLoader::DefaultAdsSequenceTemplete);
    // The strings are the names by which the methods are found, so they must stay as they are even
    // if a C++ method is renamed. ShowRewardedFor takes an argument and returns an answer; it is
    // not registered and is called from code.
    r.method("MainMenu_Ads", &AdsLoader::MainMenu_Ads)
        .method("PauseMenuAds", &AdsLoader::PauseMenuAds)
        .method("Pause_RestartAds", &AdsLoader::Pause_RestartAds)
        .method("Pause_HomeAds", &AdsLoader::Pause_HomeAds)
        .method("GameOver_HomeAds", &AdsLoader::GameOver_HomeAds)
        .method("GameOver_NextAds", &AdsLoader::GameOver_NextAds)
        .method("GameOver_RestartAds", &AdsLoader::GameOver_RestartAds)
        .method("GameOver_StartScreenAds", &AdsLoader::GameOver_StartScreenAds)
        .method("FreeCash", &AdsLoader::FreeCash)
        .method("ShowRwardedVideoAd", &AdsLoader::ShowRwardedVideoAd)
        .method("DoubleDailyReward", &AdsLoader::DoubleDailyReward)
        .method("ShowBanner_Top", &AdsLoader::ShowBanner_Top)
        .method("ShowBanner_TopLeft", &AdsLoader::ShowBanner_TopLeft)
        .method("ShowBanner_TopRight", &AdsLoader::ShowBanner_TopRight)
        .method("ShowBanner_Bottom", &AdsLoader::ShowBanner_Bottom)
        .method("ShowBanner_BottomLeft", &AdsLoader::ShowBanner_BottomLeft)
        .method("ShowBanner_BottomRight", &AdsLoader::ShowBanner_BottomRight)
        .method("ShowBanner_Center", &AdsLoader::ShowBanner_Center)
        .method("HideBanner", &AdsLoader::HideBanner)
        .method("ShowUnity_VideoAd", &AdsLoader::ShowUnity_VideoAd)
        .method("ShowUnity_RewardedVideo", &AdsLoader::ShowUnity_RewardedVideo)
        .method("ShowAdmob_Onnly", &AdsLoader::ShowAdmob_Onnly)
        .method("ShowAdmob_Rewarded", &AdsLoader::ShowAdmob_Rewarded)
        .method("ShowApplovinInterstitialAd", &AdsLoader::ShowApplovinInterstitialAd)
        .method("ShowApplovinRewarded", &AdsLoader::ShowApplovinRewarded)
        .method("ShowApplovinBannerAd", &AdsLoader::ShowApplovinBannerAd)
        .method("ParseSequences", &AdsLoader::ParseSequences)
        .method("getBools", &AdsLoader::getBools)
        .method("NextAdSkipped", &AdsLoader::NextAdSkipped)
        .method("NextAdFails", &AdsLoader::NextAdFails);
}

} // namespace bl
