#pragma once
// Adapter of ad network 1: a preloaded interstitial and a rewarded video kept inside
// the network's SDK. The SDK reports by text messages to this object's
// onAppLovinEventReceived; a reward-approved message, while the device is online,
// is handed to OnRewardedComplete and the next rewarded video starts loading.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <string>

#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class ApplovinController : public Component {
public:
    static inline Ref<ApplovinController> instance;

    bool IsPreloadingRewardedVideo = false;

    void start() override;

    bool _ShowInterstitial();
    bool _ShowRewardedInterstitial();
    // A rewarded video is ready, so _ShowRewardedInterstitial would show it.
    bool RewardedReady() const;
    void onAppLovinEventReceived(const std::string& ev);

    // The reward rule of a message: it carries the reward marker, field 1 reads as a
    // decimal number and field 2 exists.
    static bool isApprovedReward(const std::string& ev);

    static void reflect(Reflection<ApplovinController>& r);
};

} // namespace bl
