/*
 * Turns the ad and analytics calls of the screens into calls on the running sequencer and on
 * GameAnalytics. The registered instance opens the analytics upload in start and polls it every
 * frame, and a delayed refresh copies the remote settings into the caps here and into the
 * sequencer. A placement request passes through its own cap and counter, while reward and banner
 * requests go straight to the sequencer lookup. Both ways end in manager(), so with no sequencer a
 * request is dropped with a warning.
 */
#include "monetization/RemoteValues.h"

#include "monetization/AdsLoader.h"
#include "monetization/GameAnalytics.h"
#include "platform/log/Log.h"
#include "platform/services/Analytics.h"
#include "platform/services/Application.h"
#include "platform/services/RemoteSettings.h"
#include "platform/time/Time.h"

namespace bl {

// Constructor and destructor are defined here because the header only forward-declares
// AnalyticsUploader, and a unique_ptr needs the complete type to destroy it.
RemoteValues::RemoteValues() = default;
RemoteValues::~RemoteValues() = default;

// The first live copy keeps the role; a later one finds Instance set and does not replace it.
void RemoteValues::awake() {
    if (!Instance) Instance = this;
}

void RemoteValues::start() {
    // Only the registered copy uploads, so a second one does not open another uploader on the same
    // outbox file.
    if (Instance.get() == this) startUpload();
    // The string must match the name registered in reflect. Until the refresh runs the caps are
    // still 0, so each placement request is passed on.
    invoke("UpdateValues", kRefreshDelay);
}

void RemoteValues::update() {
    // Unscaled time keeps the upload interval independent of the game's time scale. uploader_
    // stays null when the upload is off.
    if (uploader_) uploader_->poll(Time::unscaledTime());
}

// Each early return leaves uploader_ null, which update() reads as no upload. It runs once, from
// start(), so a collector address that arrives in the settings later is not picked up by this
// instance.
void RemoteValues::startUpload() {
    UploadSettings s;
    s.url = RemoteSettings::getString("analyticsUploadUrl", "");
    if (s.url.empty()) return;
    // The uploader reads events from the outbox's file, so it needs the analytics service that
    // writes one; with another kind the cast gives null.
    auto* outbox = dynamic_cast<JsonlAnalytics*>(&analytics::get());
    if (!outbox) {
        BL_WARN("analytics upload: the events are not kept in an outbox here; nothing is sent");
        return;
    }
    // The defaults of UploadSettings serve as fallbacks, so a missing key leaves the batch size as
    // it was. The interval is read as whole seconds, which cuts a fractional default.
    s.batchSize = RemoteSettings::getInt("analyticsUploadBatch", s.batchSize);
    s.intervalSeconds = RemoteSettings::getInt("analyticsUploadIntervalSeconds", int(s.intervalSeconds));
    uploader_ = std::make_unique<AnalyticsUploader>(outbox->path(), s);
    if (uploader_->enabled()) BL_INFO("analytics upload on, ", s.batchSize, " events a request");
}

// Copies the current settings and can be called again at any time. The counters are left alone, so
// a refresh does not restart a count under way; if a cap drops to or below its counter, the next
// request passes.
void RemoteValues::UpdateValues() {
    param1 = RemoteSettings::getInt("mainMenuAds", 0);
    param2 = RemoteSettings::getInt("pauseMenuAds", 0);
    param3 = RemoteSettings::getInt("pauseHomeAds", 0);
    param4 = RemoteSettings::getInt("pauseRestartAds", 0);
    param5 = RemoteSettings::getInt("gameOverScreeenAds", 0);
    param6 = RemoteSettings::getInt("gameOverHomeAds", 0);
    param7 = RemoteSettings::getInt("gameOverNextAds", 0);
    param8 = RemoteSettings::getInt("gameOverRestartAds", 0);
    AdsLoader* a = manager();
    // The caps are already stored by now, so without a sequencer only its own settings are left
    // out until the next call.
    if (!a) return;
    // A missing sequence falls back to the sequencer's own template, but a missing status is
    // written as false, over whatever the sequencer held.
    a->RemoteSettingSequence = RemoteSettings::getString("AdsSequence", a->DefaultAdsSequenceTemplete);
    a->AdmobStatus = RemoteSettings::getBool("admobStatus", false);
    a->AppLovinStatus = RemoteSettings::getBool("applovinStatus", false);
    a->UnityStatus = RemoteSettings::getBool("unityStatus", false);
}

void RemoteValues::adBreakThenEvent(void (RemoteValues::*adBreak)(), void (*event)()) {
    // The pointer names one of the member functions below, so a placement asked for this way moves
    // the same counter as a direct call.
    if (RemoteValues* rv = Instance.get()) (rv->*adBreak)();
    event();
}

// Looks the sequencer up anew on each call and stores nothing, so a sequencer that appears later
// is found. The result can be null, and callers must test it.
AdsLoader* RemoteValues::manager() const {
    if (AdsLoader* a = AdManager.get()) return a;
    // The scene left the reference empty (or it pointed at a copy that is gone).
    if (AdsLoader* a = AdsLoader::instance.get()) return a;
    BL_WARN("RemoteValues: no ad sequencer is running");
    return nullptr;
}

// The counter starts at 1 and names the request being made. With a cap of 3, the first request
// moves it to 2 and returns null, the second moves it to 3 and returns null, and the third finds 3
// < 3 false, resets it to 1 and returns the sequencer. The method is const yet changes the
// caller's counter through the reference.
AdsLoader* RemoteValues::capped(int32_t cap, int32_t& counter) const {
    // On desktop the sequencer does nothing anyway; the caps do not count there.
    if (Application::isMobile() && cap > 1) {
        if (counter < cap) {
            ++counter;
            return nullptr;
        }
        // The reset comes before the lookup, so a request whose turn has come uses up its turn
        // even when no sequencer is found.
        counter = 1;
    }
    return manager();
}

// Each placement pairs its own param with its own counter, so requests for one never use up the
// turns of another. The param numbers follow the order of the keys in UpdateValues; keep both in
// step when adding a placement.
void RemoteValues::mainMenuAds() {
    if (AdsLoader* a = capped(param1, mainMenu)) a->MainMenu_Ads();
}
void RemoteValues::pauseMenuAds() {
    if (AdsLoader* a = capped(param2, pause_)) a->PauseMenuAds();
}
void RemoteValues::pauseHomeAds() {
    if (AdsLoader* a = capped(param3, pauseHome)) a->Pause_HomeAds();
}
void RemoteValues::pauseRestartAds() {
    if (AdsLoader* a = capped(param4, pauseRestart)) a->Pause_RestartAds();
}
void RemoteValues::gameOverScreenAds() {
    if (AdsLoader* a = capped(param5, gameOver)) a->GameOver_StartScreenAds();
}
void RemoteValues::gameOverHomeAds() {
    if (AdsLoader* a = capped(param6, gameOverHome)) a->GameOver_HomeAds();
}
void RemoteValues::gameOverNextAds() {
    if (AdsLoader* a = capped(param7, gameOverNext)) a->GameOver_NextAds();
}
void RemoteValues::gameOverRestartAds() {
    if (AdsLoader* a = capped(param8, gameOverRestart)) a->GameOver_RestartAds();
}
// From here to HideBanner no cap applies: each call reaches the sequencer whenever one is running.
void RemoteValues::FreeCash() {
    if (AdsLoader* a = manager()) a->FreeCash();
}
void RemoteValues::ShowRwardedVideo() {
    if (AdsLoader* a = manager()) a->ShowRwardedVideoAd();
}
void RemoteValues::ShowBannerTop() {
    if (AdsLoader* a = manager()) a->ShowBanner_Top();
}
void RemoteValues::ShowBannerTopLeft() {
    if (AdsLoader* a = manager()) a->ShowBanner_TopLeft();
}
void RemoteValues::ShowBannerTopRight() {
    if (AdsLoader* a = manager()) a->ShowBanner_TopRight();
}
void RemoteValues::ShowBannerBottom() {
    if (AdsLoader* a = manager()) a->ShowBanner_Bottom();
}
void RemoteValues::ShowBannerBottomLeft() {
    if (AdsLoader* a = manager()) a->ShowBanner_BottomLeft();
}
void RemoteValues::ShowBannerBottomRight() {
    if (AdsLoader* a = manager()) a->ShowBanner_BottomRight();
}
void RemoteValues::ShowBannerCenter() {
    if (AdsLoader* a = manager()) a->ShowBanner_Center();
}
void RemoteValues::HideBanner() {
    if (AdsLoader* a = manager()) a->HideBanner();
}

// The Log methods hold no state and do not depend on the sequencer or the caps; they give scene
// data and screens an object to call.
void RemoteValues::LogLevelStart(int levelNumber) { GameAnalytics::LogLevelStart(levelNumber); }
void RemoteValues::LogLevelCompleteSuccessful(int levelNumber, float levelScore) {
    GameAnalytics::LogLevelCompleteSuccessful(levelNumber, levelScore);
}
void RemoteValues::LogLevelCompleteFailed(int levelNumber, float levelScore) {
    GameAnalytics::LogLevelCompleteFailed(levelNumber, levelScore);
}
void RemoteValues::LogGarageEvent() { GameAnalytics::LogGarageEvent(); }
void RemoteValues::LogTaskStart(const std::string& taskName) { GameAnalytics::LogTaskStart(taskName); }
void RemoteValues::LogTaskSuccessful(const std::string& taskName, float taskScore) {
    GameAnalytics::LogTaskSuccessful(taskName, taskScore);
}
void RemoteValues::LogTaskFailed(const std::string& taskName, float taskScore) {
    GameAnalytics::LogTaskFailed(taskName, taskScore);
}
void RemoteValues::LogGamePause() { GameAnalytics::LogGamePause(); }
void RemoteValues::LogPauseRestart() { GameAnalytics::LogPauseRestart(); }
void RemoteValues::LogPauseHome() { GameAnalytics::LogPauseHome(); }
void RemoteValues::LogGameOverHome() { GameAnalytics::LogGameOverHome(); }
void RemoteValues::LogGameOverRestart() { GameAnalytics::LogGameOverRestart(); }
void RemoteValues::LogGameOverNext() { GameAnalytics::LogGameOverNext(); }
void RemoteValues::LogShopOpen() { GameAnalytics::LogShopOpen(); }
void RemoteValues::LogShopClose() { GameAnalytics::LogShopClose(); }
void RemoteValues::LogCustomEvent(const std::string& eventName) { GameAnalytics::LogCustomEvent(eventName); }
void RemoteValues::LogResourceEvent(bool isAdd, float Ammount, const std::string& ItemType) {
    GameAnalytics::LogResourceEvent(isAdd, Ammount, ItemType);
}

void RemoteValues::reflect(Reflection<RemoteValues>& r) {
    r.field("AdManager", &RemoteValues::AdManager);
    // Only methods with no argument or one are registered. Those taking two or three, such as
    // LogTaskSuccessful and LogResourceEvent, can be called from code only.
    r.method("UpdateValues", &RemoteValues::UpdateValues)
        .method("mainMenuAds", &RemoteValues::mainMenuAds)
        .method("pauseMenuAds", &RemoteValues::pauseMenuAds)
        .method("pauseHomeAds", &RemoteValues::pauseHomeAds)
        .method("pauseRestartAds", &RemoteValues::pauseRestartAds)
        .method("gameOverScreenAds", &RemoteValues::gameOverScreenAds)
        .method("gameOverHomeAds", &RemoteValues::gameOverHomeAds)
        .method("gameOverNextAds", &RemoteValues::gameOverNextAds)
        .method("gameOverRestartAds", &RemoteValues::gameOverRestartAds)
        .method("FreeCash", &RemoteValues::FreeCash)
        .method("ShowRwardedVideo", &RemoteValues::ShowRwardedVideo)
        .method("ShowBannerTop", &RemoteValues::ShowBannerTop)
        .method("ShowBannerTopLeft", &RemoteValues::ShowBannerTopLeft)
        .method("ShowBannerTopRight", &RemoteValues::ShowBannerTopRight)
        .method("ShowBannerBottom", &RemoteValues::ShowBannerBottom)
        .method("ShowBannerBottomLeft", &RemoteValues::ShowBannerBottomLeft)
        .method("ShowBannerBottomRight", &RemoteValues::ShowBannerBottomRight)
        .method("ShowBannerCenter", &RemoteValues::ShowBannerCenter)
        .method("HideBanner", &RemoteValues::HideBanner)
        .method("LogLevelStart", &RemoteValues::LogLevelStart)
        .method("LogGarageEvent", &RemoteValues::LogGarageEvent)
        .method("LogTaskStart", &RemoteValues::LogTaskStart)
        .method("LogGamePause", &RemoteValues::LogGamePause)
        .method("LogPauseRestart", &RemoteValues::LogPauseRestart)
        .method("LogPauseHome", &RemoteValues::LogPauseHome)
        .method("LogGameOverHome", &RemoteValues::LogGameOverHome)
        .method("LogGameOverRestart", &RemoteValues::LogGameOverRestart)
        .method("LogGameOverNext", &RemoteValues::LogGameOverNext)
        .method("LogShopOpen", &RemoteValues::LogShopOpen)
        .method("LogShopClose", &RemoteValues::LogShopClose)
        .method("LogCustomEvent", &RemoteValues::LogCustomEvent);
}

} // namespace bl
