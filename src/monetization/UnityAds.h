#pragma once
// Adapter of ad network 2: ads by placement. The interstitial is the network's
// default placement, the rewarded video the placement `myPlacementId`; only that
// placement finishing with Finished pays a reward.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <string>

#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/services/ads/PlacementAds.h"

namespace bl {

class UnityAds : public Component, public ads::placement::Listener {
public:
    static inline Ref<UnityAds> instance;

    std::string gameId;
    std::string myPlacementId = "rewardedVideo";
    bool AdStarted = false;
    bool AdDidError = false;
    bool AdLoaded = false;

    void awake() override;
    void start() override;

    bool ShowInterstitial();
    bool ShowRewarded();
    // The rewarded placement is ready, so ShowRewarded would show it.
    bool RewardedReady() const;
    void TestShowRewarded();

    void OnUnityAdsReady(const std::string& placementId);
    void OnUnityAdsDidError(const std::string& message);
    void OnUnityAdsDidStart(const std::string& placementId);
    void OnUnityAdsDidFinish(const std::string& placmentId, ads::placement::ShowResult result);

    static void reflect(Reflection<UnityAds>& r);

private:
    void onReady(const std::string& placementId) override { OnUnityAdsReady(placementId); }
    void onError(const std::string& message) override { OnUnityAdsDidError(message); }
    void onStart(const std::string& placementId) override { OnUnityAdsDidStart(placementId); }
    void onFinish(const std::string& placementId, ads::placement::ShowResult result) override {
        OnUnityAdsDidFinish(placementId, result);
    }
};

} // namespace bl
