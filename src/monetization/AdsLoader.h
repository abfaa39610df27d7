#pragma once
// The ad placement sequencer. Each placement of the screen flow (the garage's go-on
// button, the pause menu, the results screen's buttons, the rewarded videos) owns
// four network numbers cut from the remote "AdsSequence" text and a counter that
// picks where its walk starts; the walk asks at most three networks, through their
// adapters, and stops at the first that shows an ad. The sequencer never waits for
// an ad to load: a network without one is passed over.
//
// Screens do not call it directly; they go through RemoteValues. It lives on the
// ad manager object that survives scene loads, so its counters and switches last
// for the whole run; a second AdsLoader destroys its own object.
//
// Placements do nothing unless the device reports itself as a phone
// (--platform android or iphone).
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <functional>
#include <string>
#include <vector>

#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class AdsLoader : public Component {
public:
    static inline Ref<AdsLoader> instance;

    static constexpr const char* kBuiltInSequence =
        "0,1,2,3,1,2,0,3,0,1,2,3,2,0,1,3,2,1,0,3,0,1,2,3,2,0,1,3,0,1,2,3,0,2,1,3";
    static constexpr float kSwitchReadDelay = 0.52f; // s of game time after start

    std::vector<std::string> NotificationStrings = std::vector<std::string>(7);
    bool DebugPackage = false; // scene data: debug lines go to the ad test panel
    bool isTestAds = true;     // scene data: network 2 runs in test mode
    bool SendNotifications = false;
    bool EnableVideoCrossPromotion = false;
    bool EnableFullscreenCrossPromotion = false;
    std::string DefaultAdsSequenceTemplete = kBuiltInSequence;
    std::string RemoteSettingSequence;
    std::vector<int> intSequence;
    std::vector<std::string> splitstr;
    bool AdmobStatus = false;
    bool AppLovinStatus = false;
    bool UnityStatus = false;
    std::vector<int> MainMenuSequence = std::vector<int>(4);
    std::vector<int> PauseMenuSequence = std::vector<int>(4);
    std::vector<int> PauseRestartSequence = std::vector<int>(4);
    std::vector<int> PauseHomeSequence = std::vector<int>(4);
    std::vector<int> GameOverHomeSequence = std::vector<int>(4);
    std::vector<int> GameOverNextSequence = std::vector<int>(4);
    std::vector<int> GameOverRestartSequence = std::vector<int>(4);
    std::vector<int> FreeCashSequence = std::vector<int>(4);
    std::vector<int> GameOverStartSequence = std::vector<int>(4);
    int32_t MainMenu_Ads_Counter = 0;
    int32_t PauseMenuAds_Counter = 0;
    int32_t Pause_RestartAds_Counter = 0;
    int32_t Pause_HomeAds_Counter = 0;
    int32_t GameOver_HomeAds_Counter = 0;
    int32_t GameOver_NextAds_Counter = 0;
    int32_t GameOver_RestartAds_Counter = 0;
    int32_t FreeCash_Counter = 0;
    int32_t GameoverStartScreen_Counter = 0;

    void awake() override;
    void start() override;

    // Placements.
    void MainMenu_Ads();
    void PauseMenuAds();
    void Pause_RestartAds();
    void Pause_HomeAds();
    void GameOver_HomeAds();
    void GameOver_NextAds();
    void GameOver_RestartAds();
    void GameOver_StartScreenAds();
    // Rewarded videos: FreeCash marks a reward as pending ("FreeCash" = 1) first.
    void FreeCash();
    void ShowRwardedVideoAd();
    void DoubleDailyReward();
    // The free-cash sequence's rewarded video for a reward the caller will pay: `aboutToShow` runs
    // just before the first network with a video ready shows it (the caller writes its reward flags
    // there, and nowhere else). False when no network had one ready, or the device shows no ads.
    bool ShowRewardedFor(const std::function<void()>& aboutToShow);

    // Network 0's banner.
    void ShowBanner_Top();
    void ShowBanner_TopLeft();
    void ShowBanner_TopRight();
    void ShowBanner_Bottom();
    void ShowBanner_BottomLeft();
    void ShowBanner_BottomRight();
    void ShowBanner_Center();
    void HideBanner();

    // One network directly (the ad test panel's buttons).
    void ShowUnity_VideoAd();
    void ShowUnity_RewardedVideo();
    void ShowAdmob_Onnly();
    void ShowAdmob_Rewarded();
    void ShowApplovinInterstitialAd();
    void ShowApplovinRewarded();
    void ShowApplovinBannerAd();

    // The core: one request of the placement named `type` on `adsequence`.
    void RequestAdSequence(const std::vector<int>& adsequence, const std::string& type);
    void RunIntertitialSequence(const std::vector<int>& adsequence, int counter);
    void RunVideoAdSequence(const std::vector<int>& adsequence, int counter);
    bool RequestInterstitialAd(int adid);
    bool RequestVideoAd(int adid, const std::function<void()>* aboutToShow = nullptr);
    void ParseSequences();
    void getBools();
    // A debug line for the ad test panel (when DebugPackage is on).
    void Log(const std::string& lg);

    // QA: the next ad shown, by any network, is closed at once / fails to play.
    void NextAdSkipped();
    void NextAdFails();

    static void reflect(Reflection<AdsLoader>& r);

private:
    bool walk(const std::vector<int>& adsequence, int counter, bool video,
              const std::function<void()>* aboutToShow = nullptr);
};

} // namespace bl
