#pragma once
// Adapter of ad network 0: one banner, an interstitial object made afresh for every
// ad, and one rewarded video object loaded again and again. Its show operations
// show a loaded ad and answer true, or answer false at once and start a fresh load.
// A reward earned on the rewarded video is handed to OnRewardedComplete.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <memory>
#include <string>

#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/services/ads/ObjectAds.h"

namespace bl {

class AdMobAds : public Component {
public:
    static inline Ref<AdMobAds> instance;

    std::unique_ptr<ads::object::Banner> bannerView;
    std::unique_ptr<ads::object::Interstitial> interstitial;
    std::unique_ptr<ads::object::RewardedVideo> rewardBasedVideo;
    float deltaTime = 0;
    static inline std::string outputMessage;
    ads::object::Request request_reward;
    ads::object::Request request_Inter;
    ads::object::Request request_Banner;

    void start() override;

    void RequestRewardBasedVideo();
    void RequestInterstitial();
    bool ShowInterstitial();
    bool ShowRewardBasedVideo();
    // A rewarded video is loaded, so ShowRewardBasedVideo would show it.
    bool RewardedReady() const;

    void ShowBanner_Top();
    void ShowBanner_TopLeft();
    void ShowBanner_TopRight();
    void ShowBanner_Bottom();
    void ShowBanner_BottomLeft();
    void ShowBanner_BottomRight();
    void ShowBanner_Center();
    void HideBanner();
    void ShowBanner();
    void DestroyBanner();

    void HandleAdLoaded();
    void HandleAdFailedToLoad(const std::string& message);
    void HandleAdOpened();
    void HandleAdClosed();
    void HandleAdLeftApplication();
    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(const std::string& message);
    void HandleInterstitialOpened();
    void HandleInterstitialClosed();
    void HandleInterstitialLeftApplication();
    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(const ads::object::LoadFailure& args);
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoLeftApplication();
    void HandleRewardBasedVideoRewarded(const ads::object::Reward& args);

    static void reflect(Reflection<AdMobAds>& r);

private:
    void placeBanner(ads::object::BannerPosition p);
};

} // namespace bl
