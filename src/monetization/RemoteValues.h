#pragma once
// The one component through which the screens reach the ad placements and the
// analytics service. It refreshes the ad values of the remote settings into the
// sequencer, forwards every ad request to it, and reports game moments as
// analytics events with fixed names. It sits on the ad manager object that
// survives scene loads; screens call RemoteValues::Instance.
//
// The eight placement values param1..param8 ("mainMenuAds" ... "gameOverRestartAds"
// in the remote settings) cap how often their placement asks for an ad: with a
// value N above 1 only every Nth request is passed on (the Nth, the 2Nth, ...);
// 0, 1 or a negative value pass on every request. The caps count only on a phone,
// where placements show ads at all.
//
// It also runs the analytics upload when the remote settings name a collector:
// "analyticsUploadUrl" (empty: off), "analyticsUploadBatch" (events per request),
// "analyticsUploadIntervalSeconds" (wait after the outbox was emptied).
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <memory>
#include <string>

#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class AdsLoader;
class AnalyticsUploader;

class RemoteValues : public Component {
public:
    static inline Ref<RemoteValues> Instance;
    static constexpr float kRefreshDelay = 0.25f; // s of game time after start

    Ref<AdsLoader> AdManager; // scene data: the surviving sequencer
    int32_t param1 = 0, param2 = 0, param3 = 0, param4 = 0, param5 = 0, param6 = 0, param7 = 0, param8 = 0;
    int32_t mainMenu = 1, pause_ = 1, pauseHome = 1, pauseRestart = 1, gameOver = 1, gameOverHome = 1,
            gameOverNext = 1, gameOverRestart = 1;

    RemoteValues();
    ~RemoteValues() override;

    void awake() override;
    void start() override;
    void update() override;

    void UpdateValues();

    // A button's ad break through the running RemoteValues (which keeps the caps),
    // then the button's analytics event, which is sent whether or not one runs (a
    // scene started on its own has none).
    static void adBreakThenEvent(void (RemoteValues::*adBreak)(), void (*event)());

    // Ad requests, passed to the sequencer.
    void mainMenuAds();
    void pauseMenuAds();
    void pauseHomeAds();
    void pauseRestartAds();
    void gameOverScreenAds();
    void gameOverHomeAds();
    void gameOverNextAds();
    void gameOverRestartAds();
    void FreeCash();
    void ShowRwardedVideo();
    void ShowBannerTop();
    void ShowBannerTopLeft();
    void ShowBannerTopRight();
    void ShowBannerBottom();
    void ShowBannerBottomLeft();
    void ShowBannerBottomRight();
    void ShowBannerCenter();
    void HideBanner();

    // Analytics.
    void LogLevelStart(int levelNumber);
    void LogLevelCompleteSuccessful(int levelNumber, float levelScore);
    void LogLevelCompleteFailed(int levelNumber, float levelScore);
    void LogGarageEvent();
    void LogTaskStart(const std::string& taskName);
    void LogTaskSuccessful(const std::string& taskName, float taskScore);
    void LogTaskFailed(const std::string& taskName, float taskScore);
    void LogGamePause();
    void LogPauseRestart();
    void LogPauseHome();
    void LogGameOverHome();
    void LogGameOverRestart();
    void LogGameOverNext();
    void LogShopOpen();
    void LogShopClose();
    void LogCustomEvent(const std::string& eventName);
    void LogResourceEvent(bool isAdd, float Ammount, const std::string& ItemType);

    AnalyticsUploader* uploader() const { return uploader_.get(); }

    static void reflect(Reflection<RemoteValues>& r);

private:
    AdsLoader* manager() const;
    // Counts a request of a capped placement: the sequencer when it is passed on, else null.
    AdsLoader* capped(int32_t cap, int32_t& counter) const;
    void startUpload();

    std::unique_ptr<AnalyticsUploader> uploader_;
};

} // namespace bl
